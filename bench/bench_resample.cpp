// Stretched draws of a photo-sized bitmap through the resamplers, single-threaded: a cubic (Catmull-Rom) reduction
// of 6000 x 4000 to 3000 x 2000 (the figure bench/resample_vs_magick.sh compares with ImageMagick), the same with
// the linear and draft resamplers, a 3000 x 2000 to 1500 x 1000 reduction, and an enlargement.
#include "BenchPhoto.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Each size is generated once and kept in the static map for the rest of the run; the unique_ptr
// keeps the returned reference valid as the map grows.
const TBitmap32& Photo(int AWidth, int AHeight)
{
    static std::map<std::pair<int, int>, std::unique_ptr<TBitmap32>> cache;
    auto& slot = cache[{AWidth, AHeight}];
    if (!slot)
        slot = std::make_unique<TBitmap32>(MakePhoto(AWidth, AHeight));
    return *slot;
}

// A kernel name must come with a kernel resampler's name, since the static_cast does not check the
// type that CreateByName returned.
std::unique_ptr<TCustomResampler> MakeResampler(const char* AName, const char* AKernel)
{
    auto resampler = TCustomResampler::CreateByName(QString::fromLatin1(AName));
    if (AKernel)
        static_cast<TKernelResampler&>(*resampler).SetKernel(TCustomKernel::CreateByName(QString::fromLatin1(AKernel)));
    return resampler;
}

void Stretch(benchmark::State& AState, const char* AName, const char* AKernel, int ASrcW, int ASrcH, int ADstW,
             int ADstH)
{
    // The benchmark draws from a copy, so setting its resampler leaves the cached photo as it was.
    TBitmap32 source(Photo(ASrcW, ASrcH));
    source.SetResampler(MakeResampler(AName, AKernel));
    TBitmap32 dest(ADstW, ADstH);
    for (auto _ : AState) {
        // Every iteration stretches the whole source over the whole destination, so the source and
        // destination sizes alone fix the scale factor.
        dest.Draw(dest.BoundsRect(), source);
        benchmark::DoNotOptimize(dest.Bits());
    }
    // The rate counts source pixels, not destination pixels: 6000 x 4000 is 24 megapixels an
    // iteration, so ten iterations a second report 240 MPix/s whether the draw reduces or
    // enlarges.
    AState.counters["MPix/s"] =
        benchmark::Counter(double(ASrcW) * ASrcH * 1e-6 * double(AState.iterations()), benchmark::Counter::kIsRate);
}

void BM_Cubic_6000x4000_to_3000x2000(benchmark::State& AState)
{
    Stretch(AState, "TKernelResampler", "TCubicKernel", 6000, 4000, 3000, 2000);
}
void BM_Lanczos_6000x4000_to_3000x2000(benchmark::State& AState)
{
    Stretch(AState, "TKernelResampler", "TLanczosKernel", 6000, 4000, 3000, 2000);
}
void BM_Linear_6000x4000_to_3000x2000(benchmark::State& AState)
{
    Stretch(AState, "TLinearResampler", nullptr, 6000, 4000, 3000, 2000);
}
void BM_Draft_6000x4000_to_3000x2000(benchmark::State& AState)
{
    Stretch(AState, "TDraftResampler", nullptr, 6000, 4000, 3000, 2000);
}
void BM_Nearest_6000x4000_to_3000x2000(benchmark::State& AState)
{
    Stretch(AState, "TNearestResampler", nullptr, 6000, 4000, 3000, 2000);
}
void BM_Cubic_3000x2000_to_1500x1000(benchmark::State& AState)
{
    Stretch(AState, "TKernelResampler", "TCubicKernel", 3000, 2000, 1500, 1000);
}
void BM_Draft_3000x2000_to_1500x1000(benchmark::State& AState)
{
    Stretch(AState, "TDraftResampler", nullptr, 3000, 2000, 1500, 1000);
}
void BM_Cubic_3000x2000_to_6000x4000(benchmark::State& AState)
{
    Stretch(AState, "TKernelResampler", "TCubicKernel", 3000, 2000, 6000, 4000);
}

} // namespace

// Every benchmark reports in milliseconds, and each runs once per registration here, in this order
// unless a filter is given.
BENCHMARK(BM_Cubic_6000x4000_to_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lanczos_6000x4000_to_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Linear_6000x4000_to_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draft_6000x4000_to_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nearest_6000x4000_to_3000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cubic_3000x2000_to_1500x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draft_3000x2000_to_1500x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cubic_3000x2000_to_6000x4000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The Qt core application object exists before any benchmark runs and lives until main
    // returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
