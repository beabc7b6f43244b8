/*
 * Two helpers for the distortion filters. The first is a reverse-mapping draw that fills each
 * destination pixel from a resampled point of the source, with bands of rows spread over threads.
 * The second is a stateless random number built only from its three arguments.
 */
#include "GR32_ZelFilterSampler.h"

#include "GR32_Resamplers.h"
#include "TBitmap32.h"
#include "TGR32_CoreFilter.h"

#include <algorithm>
#include <cmath>

void FilterReverseMap(TBitmap32& ADest, const TBitmap32& ASource, const TFilterReverseMap& AMap)
{
    if (ADest.Empty() || ASource.Empty())
        return;
    const int w = std::min(ADest.Width(), ASource.Width()), h = std::min(ADest.Height(), ASource.Height());
    const TCustomResampler* resampler = ASource.Resampler();
    // With pamWrap the resampler finds a sample for any point, so the bounds test below is
    // skipped.
    const bool everywhere = resampler->PixelAccessMode() == pamWrap;
    const double sw = ASource.Width(), sh = ASource.Height();
    uint32_t* bits = ADest.Bits();
    const qsizetype stride = ADest.Image().bytesPerLine() / 4;
    // The work estimate is w * h * 16, sixteen times the per-pixel figure that ForEachLine passes
    // for a plain pass.
    TGR32_CoreFilter::ParallelFor(h, int64_t(w) * h * 16, [&](int AFirst, int ALast) {
        for (int y = AFirst; y <= ALast; ++y) {
            uint32_t* line = bits + stride * y;
            for (int x = 0; x < w; ++x) {
                double sx = 0, sy = 0;
                AMap(x + 0.5, y + 0.5, sx, sy);
                // A guard: points that are no finite number, or too far out for the wrap-around to handle, are
                // gaps like any point outside.
                if (!(std::fabs(sx) < 1e9 && std::fabs(sy) < 1e9))
                    continue;
                if (!everywhere && !(sx >= 0 && sx < sw && sy >= 0 && sy < sh))
                    continue;
                line[x] = resampler->GetSampleFloat(ASource, sx, sy);
            }
        }
    });
}

double FilterRandom(uint64_t ASeed, uint64_t AIndex, uint32_t AStream)
{
    // splitmix64 of the three, mixed twice.
    uint64_t z = ASeed ^ (AIndex * 0x9E3779B97F4A7C15ull) ^ (uint64_t(AStream) << 56);
    for (int i = 0; i < 2; ++i) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
    }
    // The top 53 bits divided by 2^53 give a double in [0, 1): the largest result is (2^53 - 1) /
    // 2^53, never 1.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}
