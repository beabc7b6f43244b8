// The page-size dialog's OK: a new format applied to every page of a 20-page project of 12 photo slots a page (240
// layers re-placed and recorded as one step), and the undo of that step. Photos are named but never decoded: the
// work measured is the re-placing and its history, not the render.

#include "BenchPage.h"
#include "TGR32_History.h"
#include "TWPageSize.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Pages = 20;

struct TProject {
    TGR32_CoreProject Project;
    TProject()
    {
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("/nonexistent/photo%1.jpg").arg(i);
        for (int i = 0; i < Pages; ++i)
            BenchPageMake(Project, names);
        Project.History().SetEnable(true);
    }
};

TWPageSize::TValues Size(bool AWide)
{
    TWPageSize::TValues values;
    values.Units = pfuMm;
    values.Quality = 300;
    // A square against A4: another shape, so that every layer moves (a mere scale of the same shape can leave
    // the page's design size as it was).
    values.Width = AWide ? 300 : 297;
    values.Height = AWide ? 300 : 210;
    values.Orientation = pfoPortrait;
    return values;
}

void BM_PageSizeApply(benchmark::State& AState)
{
    TProject sample;
    bool wide = true;
    for (auto _ : AState) {
        TWPageSize::ApplyFormat(sample.Project, Size(wide));
        wide = !wide;
    }
    AState.counters["layers"] = double(Pages * 12);
}
BENCHMARK(BM_PageSizeApply)->Unit(benchmark::kMillisecond);

void BM_PageSizeUndo(benchmark::State& AState)
{
    TProject sample;
    for (auto _ : AState) {
        AState.PauseTiming();
        TWPageSize::ApplyFormat(sample.Project, Size(true));
        AState.ResumeTiming();
        sample.Project.History().Undo();
    }
}
BENCHMARK(BM_PageSizeUndo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
