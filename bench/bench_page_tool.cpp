// The page benchmark as a command, timed against libvips by bench/page_vs_vips.sh:
//   bench_page_tool photos DIR                         writes the twelve sample photos (once) and lists them
//   bench_page_tool render DIR OUT.jpg [--pool on|off] [--bands on|off]
//                                                      exports the A4 page as JPEG: painted in bands straight into the
//                                                      encoder (as the export does), or with --bands off painted whole
//                                                      first and then written
//   bench_page_tool slots DIR                           the output size of each slot, "WxH" per line

#include "BenchPage.h"
#include "TGR32_PageExport.h"
#include "TManagerFolder.h"
#include "TThreadLoader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bench_page_tool photos|render|slots DIR [OUT.jpg] [--pool on|off] [--bands on|off]\n");
        return 1;
    }
    TManagerFolder::Global().SetDefaultRoots();
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QStringList photos = BenchPagePhotos(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("photos")) {
        for (const QString& photo : photos)
            std::printf("%s\n", qPrintable(photo));
        return 0;
    }
    TGR32_CoreProject project;
    TGR32_CorePage* page = BenchPageMake(project, photos);
    int w = 0, h = 0;
    page->PageFormat().OriginalSize(w, h);
    if (command == QLatin1String("slots")) {
        const double sx = double(w) / page->Width(), sy = double(h) / page->Height();
        for (int i = 0; i < page->Layers().Count(); ++i) {
            const TFloatRect r = page->Layers().Items(i)->Location();
            std::printf("%dx%d\n", int(std::lround(r.Width() * sx)), int(std::lround(r.Height() * sy)));
        }
        return 0;
    }
    if (command != QLatin1String("render") || argc < 4)
        return 1;
    bool pool = true, bands = true;
    for (int i = 4; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pool") == 0)
            pool = std::strcmp(argv[i + 1], "off") != 0;
        else if (std::strcmp(argv[i], "--bands") == 0)
            bands = std::strcmp(argv[i + 1], "off") != 0;
    }
    TThreadLoader::Instance().SetActive(pool);
    QElapsedTimer timer;
    timer.start();
    if (bands) {
        TGR32_ExportOptions options;
        options.Save.JPEG.Compress = 90;
        const TGR32_PageExport::TResult result =
            TGR32_PageExport::ExportPage(*page, QSize(w, h), QString::fromLocal8Bit(argv[3]), options);
        std::fprintf(stderr, "paint and write %lld ms\n", static_cast<long long>(timer.elapsed()));
        if (result.Status != TGR32_PageExport::pesDone)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(result.Error));
        return result.Status == TGR32_PageExport::pesDone ? 0 : 3;
    }
    TGR32_Bitmap out;
    if (!out.SetSize(w, h))
        return 2;
    if (!page->PaintTo(out, out.BoundsRect()))
        return 2;
    const qint64 paint = timer.restart();
    TGR32_ImageEnSaveProp prop;
    prop.JPEG.Compress = 90;
    const bool written = out.SaveImageEn(QString::fromLocal8Bit(argv[3]), &prop);
    std::fprintf(stderr, "paint %lld ms, write %lld ms\n", static_cast<long long>(paint),
                 static_cast<long long>(timer.elapsed()));
    return written ? 0 : 3;
}
