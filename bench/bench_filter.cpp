// Every filter class over a 20-megapixel photo (5472 x 3648): items per second are pixels per second, so the
// "items_per_second" column reads as megapixels per second after dividing by a million. The blur is also timed at
// several radii on the same picture (its time must not grow with the radius), and a list of five point filters is
// timed against the sum of its parts (the list paints in place, without copies of the picture).
#include "TBitmap32.h"
#include "TGR32_CoreFilter.h"
#include "TGR32_DisturbanceFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGausianBlur.h"
#include "TManagerFolder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int PhotoWidth = 5472;
constexpr int PhotoHeight = 3648;

const TBitmap32& Photo()
{
    static const TBitmap32 photo = [] {
        TBitmap32 b(PhotoWidth, PhotoHeight);
        for (int y = 0; y < PhotoHeight; ++y) {
            TColor32* line = b.ScanLine(y);
            for (int x = 0; x < PhotoWidth; ++x)
                line[x] = Color32(uint8_t(x / 21 + y / 37), uint8_t((x ^ y) >> 4), uint8_t(y / 15), 255);
        }
        return b;
    }();
    return photo;
}

void Run(benchmark::State& AState, TGR32_FilterCollection& AList)
{
    TBitmap32 bitmap;
    for (auto _ : AState) {
        AState.PauseTiming();
        bitmap.Assign(Photo());
        bitmap.Bits(); // detach outside the timing
        AState.ResumeTiming();
        AList.DoPaint(bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    AState.SetItemsProcessed(AState.iterations() * int64_t(PhotoWidth) * PhotoHeight);
}

// Argument: the index of the class in the registry.
void BM_Filter(benchmark::State& AState)
{
    const QString name = TGR32_CoreFilter::FilterClasses()[int(AState.range(0))];
    AState.SetLabel(name.toStdString());
    TGR32_FilterCollection list;
    TGR32_CoreFilter* filter = TGR32_CoreFilter::CreateByName(name, &list);
    if (auto* disturbance = dynamic_cast<TGR32_DisturbanceFilter*>(filter))
        disturbance->SetRandomSeed(1);
    Run(AState, list);
}

// Argument: the blur radius in pixels.
void BM_BlurRadius(benchmark::State& AState)
{
    TBitmap32 bitmap;
    const TGausianBlur blur(int(AState.range(0)));
    for (auto _ : AState) {
        AState.PauseTiming();
        bitmap.Assign(Photo());
        bitmap.Bits();
        AState.ResumeTiming();
        blur.Execute(bitmap, 0, 0, PhotoWidth, PhotoHeight);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    AState.SetItemsProcessed(AState.iterations() * int64_t(PhotoWidth) * PhotoHeight);
}

void BM_FiveFilterList(benchmark::State& AState)
{
    TGR32_FilterCollection list;
    for (const char* name : {"TGR32_LightnessFilter", "TGR32_ContrastFilter", "TGR32_GrayScaleFilter",
                             "TGR32_BCSCorrectFilter", "TGR32_HSLCorrectFilter"})
        TGR32_CoreFilter::CreateByName(QString::fromLatin1(name), &list);
    Run(AState, list);
}

void BM_CopyPicture(benchmark::State& AState)
{
    TBitmap32 bitmap;
    for (auto _ : AState) {
        bitmap.Assign(Photo());
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    AState.SetItemsProcessed(AState.iterations() * int64_t(PhotoWidth) * PhotoHeight);
}

} // namespace

BENCHMARK(BM_Filter)->DenseRange(0, 18)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurRadius)->Arg(8)->Arg(25)->Arg(100)->Arg(248)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiveFilterList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The old photo finds its papers in the built "Data" folder beside the program.
    TManagerFolder::Global().SetDefaultRoots();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
