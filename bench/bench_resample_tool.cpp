// bench_resample_tool gen OUT WIDTH HEIGHT
//     writes a photo-like opaque test picture (smooth colour fields, fine texture, a little noise)
// bench_resample_tool resize IN OUT WIDTH HEIGHT [RESAMPLER [KERNEL]]
//     loads IN, draws it stretched to WIDTH x HEIGHT through the resampler (default TKernelResampler with
//     TCubicKernel) and writes OUT; OUT "-" writes nothing
// bench_resample_tool decode IN
//     only loads IN: the floor under "resize" when comparing
// With PLIMSOR_BENCH_TIMES set, the time of each step goes to stderr. Single-threaded, like the engine's resamplers.
// Used by bench/resample_vs_magick.sh to time the resamplers against ImageMagick on the same files.
#include "BenchPhoto.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Opaque pixels are written as RGB, as an image tool writes an opaque picture.
bool Save(const TBitmap32& ABitmap, const QString& AName)
{
    bool opaque = true;
    for (int y = 0; y < ABitmap.Height() && opaque; ++y)
        for (int x = 0; x < ABitmap.Width() && opaque; ++x)
            opaque = AlphaComponent(ABitmap.Pixel(x, y)) == 255;
    QImage image = ABitmap.Image();
    if (opaque)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image.save(AName);
}

void Report(const char* AStep, QElapsedTimer& ATimer)
{
    if (qEnvironmentVariableIsSet("PLIMSOR_BENCH_TIMES"))
        std::fprintf(stderr, "%s: %lld ms\n", AStep, ATimer.restart());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    QElapsedTimer timer;
    timer.start();
    if (command == QLatin1String("gen") && args.size() == 5) {
        if (!Save(MakePhoto(args[3].toInt(), args[4].toInt()), args[2])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
            return 3;
        }
        return 0;
    }
    if (command == QLatin1String("decode") && args.size() == 3) {
        TBitmap32 source;
        source.SetImage(QImage(args[2]));
        Report("decode", timer);
        return source.Empty() ? 2 : 0;
    }
    if (command == QLatin1String("resize") && args.size() >= 6 && args.size() <= 8) {
        TBitmap32 source;
        source.SetImage(QImage(args[2]));
        if (source.Empty()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[2]));
            return 2;
        }
        Report("decode", timer);
        auto resampler = TCustomResampler::CreateByName(args.value(6, QStringLiteral("TKernelResampler")));
        if (!resampler) {
            std::fprintf(stderr, "unknown resampler %s\n", qPrintable(args[6]));
            return 1;
        }
        if (auto* kernelResampler = dynamic_cast<TKernelResampler*>(resampler.get())) {
            auto kernel = TCustomKernel::CreateByName(args.value(7, QStringLiteral("TCubicKernel")));
            if (!kernel) {
                std::fprintf(stderr, "unknown kernel %s\n", qPrintable(args[7]));
                return 1;
            }
            kernelResampler->SetKernel(std::move(kernel));
        }
        source.SetResampler(std::move(resampler));
        TBitmap32 dest(args[4].toInt(), args[5].toInt());
        if (dest.Empty()) {
            std::fprintf(stderr, "bad size %sx%s\n", qPrintable(args[4]), qPrintable(args[5]));
            return 1;
        }
        dest.Draw(dest.BoundsRect(), source);
        Report("resample", timer);
        if (args[3] != QLatin1String("-")) {
            if (!Save(dest, args[3])) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
                return 3;
            }
            Report("encode", timer);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: bench_resample_tool gen OUT WIDTH HEIGHT\n"
                         "       bench_resample_tool resize IN OUT|- WIDTH HEIGHT [RESAMPLER [KERNEL]]\n"
                         "       bench_resample_tool decode IN\n");
    return 1;
}
