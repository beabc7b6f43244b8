// Project files at scale, timed against zip/unzip by bench/project_vs_zip.sh:
//   bench_project_tool photos DIR COUNT MB     writes COUNT photo files of about MB megabytes (sizes all differ)
//   bench_project_tool save DIR OUT.zpj        a 40-page A4 project holding every photo of DIR, saved (Save)
//   bench_project_tool load IN.zpj             the project loaded (Load)
// The photo files are random bytes: saving stores them and loading unpacks them, neither decodes them.

#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TManagerFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

int MakePhotos(const QString& AFolder, int ACount, int AMb)
{
    QDir().mkpath(AFolder);
    std::mt19937_64 random(42);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < ACount; ++i) {
        // Each name pads the index to three digits (7 gives photo007.jpg), so the name sort in
        // MakeProject follows the index up to 999.
        QFile file(QDir(AFolder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        // Each file is 997 bytes shorter than the one before, so no two sizes match: with AMb 8,
        // file 0 holds 8388608 bytes and file 2 holds 8386614.
        const qint64 size = qint64(AMb) * (1 << 20) - i * 997;
        for (qint64 written = 0; written < size;) {
            // The whole 1 MiB block is refilled with fresh 64-bit words from the fixed-seed
            // generator on every pass, so blocks never repeat within a run and every run writes
            // the same bytes.
            for (qsizetype k = 0; k + 8 <= block.size(); k += 8) {
                const uint64_t v = random();
                std::memcpy(block.data() + k, &v, 8);
            }
            // The last write of a file is cut to what is left of its size.
            const qint64 n = std::min<qint64>(block.size(), size - written);
            file.write(block.constData(), n);
            written += n;
        }
    }
    return 0;
}

void MakeProject(TGR32_CoreProject& AProject, const QString& AFolder)
{
    const QStringList photos = QDir(AFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    // perPage rounds up: 100 photos over 40 pages give 3 a page, so pages 0 to 32 hold three, page
    // 33 holds one and pages 34 to 39 stay empty; with no photos perPage is 0 and every page is
    // empty.
    const int pages = 40, perPage = int((photos.size() + pages - 1) / pages);
    for (int p = 0; p < pages; ++p) {
        auto* page = new TGR32_CorePage(&AProject.Pages());
        {
            // The format is set while this TGR32_HistoryPause on the project's history is alive;
            // it ends at the closing brace, before any layer is added.
            TGR32_HistoryPause pause(&AProject.History());
            page->PageFormat().SetUnits(pfuMm);
            page->PageFormat().SetWidth(297);
            page->PageFormat().SetHeight(210);
            page->PageFormat().SetQuality(300);
            page->PageFormat().SetOrientation(pfoPortrait);
        }
        if (p == 0)
            AProject.SetActivePage(page);
        // The page's width and height are read only after the format is set, so the slots below
        // use the A4 design size.
        const float w = float(page->Width()), h = float(page->Height());
        for (int k = 0; k < perPage && p * perPage + k < photos.size(); ++k) {
            auto* layer = new TGR32_PictureLayer(&page->Layers());
            // Slots are stacked top to bottom, each a band of h / perPage with 4 units left above
            // and below, spanning 10% to 90% of the width.
            const float top = h * k / perPage;
            layer->SetLocation({w * 0.1f, top + 4, w * 0.9f, top + h / perPage - 4});
            // Only the file name is recorded; nothing here opens or decodes the photo.
            layer->Picture().SetName(QDir(AFolder).filePath(photos[p * perPage + k]));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TManagerFolder::Global().SetDefaultRoots();
    const QStringList args = app.arguments().mid(1);
    // The photos command returns before any project is made.
    if (args.size() >= 4 && args[0] == QLatin1String("photos"))
        return MakePhotos(args[1], args[2].toInt(), args[3].toInt());
    TGR32_CoreProject project;
    project.SetCompanyName(QStringLiteral("Vorlane"));
    project.SetProgramName(QStringLiteral("PlimsorBench"));
    QElapsedTimer timer;
    if (args.size() >= 3 && args[0] == QLatin1String("save")) {
        timer.start();
        MakeProject(project, args[1]);
        std::fprintf(stderr, "make: %lld ms\n", static_cast<long long>(timer.elapsed()));
        // The timer is restarted so the save is timed apart from building the project.
        timer.start();
        const bool ok = project.Save(args[2], pstNormal, -1, true);
        std::fprintf(stderr, "save: %lld ms\n", static_cast<long long>(timer.elapsed()));
        return ok ? 0 : 3;
    }
    if (args.size() >= 2 && args[0] == QLatin1String("load")) {
        timer.start();
        // A failed load exits with 2, a failed save with 3, and a bad command line with 1.
        const bool ok = project.Load(args[1], true);
        std::fprintf(stderr, "load: %lld ms, %d pages\n", static_cast<long long>(timer.elapsed()),
                     project.Pages().Count());
        return ok ? 0 : 2;
    }
    std::fprintf(stderr, "usage: bench_project_tool photos DIR COUNT MB | save DIR OUT.zpj | load IN.zpj\n");
    return 1;
}
