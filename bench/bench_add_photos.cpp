// Adding many large photos at once, as a drop or the add-photo dialog does (offscreen main window, the real command
// path TWPlimsorMain::AddPhotos):
// - BM_AddHundredPhotos: 100 JPEGs of 12 megapixels (4000 x 3000) added to an empty A4 page, until the page with
//   all of them is painted. The target is 3 s.
// - BM_AddOnePhoto: one of them, for the share of a single photo.
// The counter "stall_ms" is the longest time the window's thread went without handling events during an add.
// Photos are made once into $PLIMSOR_BENCH_CACHE (or the user's cache folder) and kept.

#include "BenchPhoto.h"
#include "BenchWidgets.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_ZelProjectView.h"
#include "TWPlimsorMain.h"
#include "TZelImageCodec.h"
#include "TZelMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

QStringList Photos(int ACount)
{
    const QDir folder(BenchCacheFolder() + QStringLiteral("/add-photos"));
    QDir().mkpath(folder.path());
    const QString first = folder.filePath(QStringLiteral("photo000.jpg"));
    if (!QFileInfo::exists(first)) {
        const TBitmap32 photo = MakePhoto(4000, 3000);
        TZelImageCodec::Encode(photo.Image(), false, first, TZelJpegProps{90, 0, true});
    }
    // The same pixels under other names: every file is decoded on its own.
    QStringList files{first};
    for (int i = 1; i < ACount; ++i) {
        const QString name = folder.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(name))
            QFile::copy(first, name);
        files << name;
    }
    return files;
}

struct TWindow {
    TWindow()
    {
        TZelMessageBox::Answerer() = [](const TZelMessageBox::TRequest&) { return TZelMessageBox::idNo; };
        Main = std::make_unique<TWPlimsorMain>();
        Main->resize(1280, 800);
        Main->show();
        BenchSettle(300);
    }
    ~TWindow() { TZelMessageBox::Answerer() = nullptr; }
    std::unique_ptr<TWPlimsorMain> Main;
};

void AddPhotos(benchmark::State& AState, int ACount)
{
    const QStringList files = Photos(ACount);
    TWindow window;
    double stall = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        window.Main->DoCreateProject(ptNormal);
        BenchSettle(200);
        // A timer of 5 ms: the longest gap between its ticks is how long the window did not answer.
        QElapsedTimer since;
        double longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, double(since.restart()));
        });
        AState.ResumeTiming();
        since.start();
        tick.start();
        window.Main->AddPhotos(files);
        window.Main->ProjectView().RebuildNow();
        window.Main->ProjectView().viewport()->repaint();
        QApplication::processEvents();
        longest = std::max(longest, double(since.elapsed()));
        AState.PauseTiming();
        tick.stop();
        stall = std::max(stall, longest);
        if (window.Main->Project().ActivePage()->Layers().Count() != ACount)
            AState.SkipWithError("not every photo was added");
        AState.ResumeTiming();
    }
    AState.counters["stall_ms"] = stall;
}

void BM_AddHundredPhotos(benchmark::State& AState)
{
    AddPhotos(AState, 100);
}
BENCHMARK(BM_AddHundredPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddOnePhoto(benchmark::State& AState)
{
    AddPhotos(AState, 1);
}
BENCHMARK(BM_AddOnePhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}
