// Soft shadows on large pictures. The blur must cost the same per pixel whatever its radius: compare Smooth 20 with
// Smooth 5 on 3000 x 2000 (radius 200 and 50 pixels; about the same time), and 3000 x 2000 with 1500 x 1000 at
// Smooth 20 (four times the pixels; about four times the time). The pixel rate (items per second) makes the
// comparison direct; the blur of the silhouette alone is timed beside the whole operation.
#include "GR32_ZelShadow.h"
#include "TBitmap32.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// An opaque picture with a transparent margin, so that the silhouette has edges to soften.
TBitmap32 Picture(int AWidth, int AHeight)
{
    TBitmap32 bitmap(AWidth, AHeight, 0);
    const int margin = AWidth / 20;
    for (int y = margin; y < AHeight - margin; ++y) {
        TColor32* line = bitmap.ScanLine(y);
        for (int x = margin; x < AWidth - margin; ++x)
            line[x] = Color32(uint8_t(x), uint8_t(y), uint8_t(x + y));
    }
    return bitmap;
}

// Arguments: width, height, Smooth.
void BM_DrawShadow(benchmark::State& AState)
{
    const int width = int(AState.range(0));
    const int height = int(AState.range(1));
    const float smooth = float(AState.range(2));
    const TBitmap32 original = Picture(width, height);
    TBitmap32 bitmap;
    for (auto _ : AState) {
        AState.PauseTiming();
        bitmap.Assign(original);
        bitmap.Bits(); // detach the shared pixels outside the timing
        AState.ResumeTiming();
        DrawShadow(bitmap, 0xFF000000, 0.5f, -45, smooth, false);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    AState.SetItemsProcessed(AState.iterations() * int64_t(width) * height);
    AState.counters["radius"] = ShadowGeometry(width, height, 0.5f, -45, smooth).Radius;
}

// The blur of a silhouette plane the size of the picture with room for the blur, at the radius of the Smooth.
void BM_BlurShadowAlpha(benchmark::State& AState)
{
    const int width = int(AState.range(0));
    const int height = int(AState.range(1));
    const double radius = ShadowGeometry(width, height, 0.5f, -45, float(AState.range(2))).Radius;
    const int extent = ShadowBlurExtent(radius);
    const int planeW = width + 2 * extent;
    const int planeH = height + 2 * extent;
    std::vector<uint8_t> original(size_t(planeW) * size_t(planeH), 0);
    for (int y = extent; y < extent + height; ++y)
        std::fill_n(original.begin() + ptrdiff_t(y) * planeW + extent, width, uint8_t(255));
    std::vector<uint8_t> plane;
    for (auto _ : AState) {
        AState.PauseTiming();
        plane = original;
        AState.ResumeTiming();
        BlurShadowAlpha(plane, planeW, planeH, radius);
        benchmark::DoNotOptimize(plane.data());
    }
    AState.SetItemsProcessed(AState.iterations() * int64_t(planeW) * planeH);
    AState.counters["radius"] = radius;
}

} // namespace

BENCHMARK(BM_DrawShadow)
    ->Args({3000, 2000, 20})
    ->Args({3000, 2000, 5})
    ->Args({1500, 1000, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurShadowAlpha)
    ->Args({3000, 2000, 20})
    ->Args({3000, 2000, 5})
    ->Args({1500, 1000, 20})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
