// The project of the export benchmark (bench/export_vs_img2pdf.sh):
//   bench_export_tool make DIR OUT.zpj [PAGES]
// writes PAGES (default 40) photo-like JPEG files of 3000 x 2000 pixels into DIR and saves a project of as many A4
// portrait pages at 300 dpi, each with one of the photos over most of the page and a margin of the page's colour.

#include "BenchPage.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TManagerFolder.h"
#include "TZelImageCodec.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TManagerFolder::Global().SetDefaultRoots();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args[0] != QLatin1String("make")) {
        std::fprintf(stderr, "usage: bench_export_tool make DIR OUT.zpj [PAGES]\n");
        return 1;
    }
    const int pages = args.size() > 3 ? args[3].toInt() : 40;
    QDir().mkpath(args[1]);
    TGR32_CoreProject project;
    project.SetCompanyName(QStringLiteral("Vorlane"));
    project.SetProgramName(QStringLiteral("PlimsorBench"));
    for (int p = 0; p < pages; ++p) {
        // Photos of slightly different sizes, so that no two pages are the same.
        const QString photo = QDir(args[1]).filePath(QStringLiteral("photo%1.jpg").arg(p, 3, 10, QLatin1Char('0')));
        if (!TZelImageCodec::Encode(MakePhoto(3000 + 8 * p, 2000).Image(), false, photo, TZelJpegProps{90, 0, true}))
            return 3;
        TGR32_CorePage* page = BenchA4Page(project);
        page->SetFillSolidColor(0xFFF4EEE0);
        if (p == 0)
            project.SetActivePage(page);
        const float w = float(page->Width()), h = float(page->Height());
        auto* layer = new TGR32_PictureLayer(&page->Layers());
        layer->SetLocation({w * 0.05f, h * 0.05f, w * 0.95f, h * 0.95f});
        layer->Picture().SetName(photo);
    }
    return project.Save(args[2], pstNormal, -1, true) ? 0 : 3;
}
