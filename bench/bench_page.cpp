// Screen rendering of a page of 30 layers on a 1920 x 1080 canvas after a pure move of one layer: the cached
// bitmaps of the layers stay, so a frame costs the background and 30 unscaled draws.

#include "BenchPage.h"
#include "TManagerFolder.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

QString PhotoFolder()
{
    QString cache = qEnvironmentVariable("PLIMSOR_BENCH_CACHE");
    if (cache.isEmpty())
        cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/plimsor-bench");
    return cache + QStringLiteral("/page");
}

void BM_ScreenRenderAfterMove(benchmark::State& AState)
{
    TManagerFolder::Global().SetDefaultRoots();
    QStringList photos = BenchPagePhotos(PhotoFolder());
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << photos[i % photos.size()];
    TGR32_CoreProject project;
    project.SetCanvasSize({1920, 1080});
    TGR32_CorePage* page = BenchPageMake(project, thirty);
    project.AdjustPageSize(-1);
    project.BeginUpdate();
    project.EndUpdate(false); // first frame: every layer renders its cached bitmap
    TGR32_CoreLayer* moved = page->Layers().Items(7);
    float step = 1;
    for (auto _ : AState) {
        const TFloatRect r = moved->Location();
        moved->SetLocation({r.Left + step, r.Top, r.Right + step, r.Bottom});
        step = -step;
        project.BeginUpdate();
        project.EndUpdate(false);
    }
    AState.counters["layers"] = page->Layers().Count();
}
BENCHMARK(BM_ScreenRenderAfterMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
