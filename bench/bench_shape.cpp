// Shapes on large masks and hand-cut snapshots. An oval with a double contour built and filled into a
// 3000 x 3000 mask (the fill dominates; the build alone is timed beside it), and the snapshot of 100,000 hand-cut
// points written and read back, which must take well under 50 ms.
#include "TBitmap32.h"
#include "TGR32_MultiShape.h"
#include "TGR32_Shape.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_OvalDoubleContourBuild(benchmark::State& AState)
{
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    shape.SetContureType(sctDouble);
    const TFloatRect rect{0, 0, 3000, 3000};
    for (auto _ : AState) {
        shape.Build(rect);
        benchmark::DoNotOptimize(shape.Conture());
    }
}
BENCHMARK(BM_OvalDoubleContourBuild)->Unit(benchmark::kMicrosecond);

void BM_OvalDoubleContourBuildAndFill(benchmark::State& AState)
{
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    shape.SetContureType(sctDouble);
    const TFloatRect rect{0, 0, 3000, 3000};
    TBitmap32 mask(3000, 3000, 0);
    for (auto _ : AState) {
        mask.Clear(0);
        shape.Build(rect);
        shape.Draw(mask, rect);
        benchmark::DoNotOptimize(mask.Bits());
    }
    AState.SetItemsProcessed(AState.iterations() * 3000 * 3000);
}
BENCHMARK(BM_OvalDoubleContourBuildAndFill)->Unit(benchmark::kMillisecond);

// 100,000 points in 10 polygons of 10 outlines each.
void BM_HandCutSnapshotRoundTrip(benchmark::State& AState)
{
    TGR32_MultiShape shape;
    TGR32_MultiShape::TPolygonList polygons;
    for (int p = 0; p < 10; ++p) {
        auto polygon = std::make_unique<TPolygon32>();
        for (int o = 0; o < 10; ++o) {
            if (o > 0)
                polygon->NewLine();
            for (int i = 0; i < 1000; ++i)
                polygon->AddFloat(1000 + 900 * std::sin(i * 0.00628), 1000 + 900 * std::cos(i * 0.00628) + o);
        }
        polygons.push_back(std::move(polygon));
    }
    shape.ReplacePolygons(std::move(polygons));
    TGR32_MultiShape copy;
    for (auto _ : AState) {
        const QByteArray bytes = shape.SaveToBytes();
        copy.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(copy.Polygons().data());
    }
}
BENCHMARK(BM_HandCutSnapshotRoundTrip)->Unit(benchmark::kMillisecond);

// The same through the hexadecimal text of the tags.
void BM_HandCutTextRoundTrip(benchmark::State& AState)
{
    TGR32_MultiShape shape;
    TGR32_MultiShape::TPolygonList polygons;
    auto polygon = std::make_unique<TPolygon32>();
    for (int i = 0; i < 100000; ++i)
        polygon->AddFloat(i % 3000, i / 3000);
    polygons.push_back(std::move(polygon));
    shape.ReplacePolygons(std::move(polygons));
    TGR32_MultiShape copy;
    for (auto _ : AState) {
        QString text;
        shape.SaveToStringStream(text);
        copy.LoadFromStringStream(text);
        benchmark::DoNotOptimize(copy.Polygons().data());
    }
}
BENCHMARK(BM_HandCutTextRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
