#include "TGausianBlur.h"

#include "TBitmap32.h"
#include "TGR32_CoreFilter.h"
#include "ZR_DistributedIntegerArray.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int PlanePortion = 65536;

// Running sums of v, i v and i^2 v of one channel over one half of the kernel.
struct TSums {
    int64_t S0 = 0, S1 = 0, S2 = 0;
    void Add(int64_t AIndex, int64_t AValue)
    {
        S0 += AValue;
        S1 += AIndex * AValue;
        S2 += AIndex * AIndex * AValue;
    }
    void Remove(int64_t AIndex, int64_t AValue)
    {
        S0 -= AValue;
        S1 -= AIndex * AValue;
        S2 -= AIndex * AIndex * AValue;
    }
};

// The runs of a plane between chunk boundaries, copied out and in.
void ReadRun(const ZR_DistributedIntegerArray& APlane, int64_t AStart, int ACount, int32_t* AOut)
{
    while (ACount > 0) {
        const int n = int(std::min<int64_t>(ACount, APlane.PerChunk() - AStart % APlane.PerChunk()));
        std::copy_n(APlane.Address(AStart), n, AOut);
        AStart += n, AOut += n, ACount -= n;
    }
}

void WriteRun(ZR_DistributedIntegerArray& APlane, int64_t AStart, int ACount, const int32_t* AIn)
{
    while (ACount > 0) {
        const int n = int(std::min<int64_t>(ACount, APlane.PerChunk() - AStart % APlane.PerChunk()));
        std::copy_n(AIn, n, APlane.Address(AStart));
        AStart += n, AIn += n, ACount -= n;
    }
}

} // namespace

TGausianBlur::TGausianBlur(int ARadius)
{
    SetRadius(ARadius);
}

void TGausianBlur::SetRadius(int ARadius)
{
    ARadius = std::clamp(ARadius, 1, MaxRadius);
    if (ARadius == FRadius)
        return;
    FRadius = ARadius;
    FKernelSize = 2 * ARadius + 1;
    FKernel.assign(size_t(FKernelSize), 0);
    FMult.assign(size_t(FKernelSize), {});
    for (int k = 0; k < FKernelSize; ++k) {
        const int d = ARadius - std::abs(k - ARadius);
        FKernel[size_t(k)] = d * d;
        for (int j = 0; j < 256; ++j)
            FMult[size_t(k)][size_t(j)] = j * d * d;
    }
    FWeightPrefix.assign(size_t(ARadius + 2), 0);
    for (int n = 1; n <= ARadius + 1; ++n)
        FWeightPrefix[size_t(n)] = FWeightPrefix[size_t(n - 1)] + int64_t(ARadius - (n - 1)) * (ARadius - (n - 1));
}

void TGausianBlur::Execute(TBitmap32& ABitmap, int ALeft, int ATop, int AWidth, int AHeight) const
{
    const int bw = ABitmap.Width(), bh = ABitmap.Height();
    const int left = std::max(0, ALeft), top = std::max(0, ATop);
    const int right = int(std::min<int64_t>(bw, int64_t(ALeft) + std::max(0, AWidth)));
    const int bottom = int(std::min<int64_t>(bh, int64_t(ATop) + std::max(0, AHeight)));
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || ABitmap.Empty())
        return;
    const int r = FRadius;
    const std::vector<int64_t>& prefix = FWeightPrefix;
    // The scale of a window of ALeftTaps taps up to the centre (centre included) and ARightTaps beyond it.
    auto scale = [&prefix](int ALeftTaps, int ARightTaps) {
        const int64_t weights = prefix[size_t(ALeftTaps)] + prefix[size_t(ARightTaps + 1)] - prefix[1];
        return double(float(1.0 / double(weights)));
    };
    // The two kernel halves at position AX of a line of ACount values: (r - AX + i)^2 up to the centre,
    // (r + AX - i)^2 beyond.
    auto combine = [r](const TSums& ALeftSums, const TSums& ARightSums, int64_t AX, double AScale) {
        const int64_t a = r - AX, b = r + AX;
        const int64_t sum = a * a * ALeftSums.S0 + 2 * a * ALeftSums.S1 + ALeftSums.S2 + b * b * ARightSums.S0 -
                            2 * b * ARightSums.S1 + ARightSums.S2;
        return int32_t(double(sum) * AScale);
    };

    std::vector<std::unique_ptr<ZR_DistributedIntegerArray>> planeList;
    for (int c = 0; c < 4; ++c)
        planeList.push_back(std::make_unique<ZR_DistributedIntegerArray>(int64_t(bw) * bh, PlanePortion));
    ZR_DistributedIntegerArray* planes[4] = {planeList[0].get(), planeList[1].get(), planeList[2].get(),
                                             planeList[3].get()};

    uint32_t* bits = ABitmap.Bits();
    const qsizetype stride = ABitmap.Image().bytesPerLine() / 4;
    const int64_t work = int64_t(w) * h * 8;

    // Pass 1, along the rows, into the planes (channel c is bits 8c..8c + 7: B, G, R, A).
    TGR32_CoreFilter::ParallelFor(h, work, [&](int AFirst, int ALast) {
        std::vector<int32_t> out(size_t(w) * 4);
        for (int y = top + AFirst; y <= top + ALast; ++y) {
            const uint32_t* line = bits + stride * y + left;
            auto value = [line](int AI, int AC) { return int64_t((line[AI] >> (8 * AC)) & 0xFF); };
            TSums lo[4], hi[4];
            for (int i = 1; i <= std::min(r, w - 1); ++i)
                for (int c = 0; c < 4; ++c)
                    hi[c].Add(i, value(i, c));
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    lo[c].Add(x, value(x, c));
                    if (x - r - 1 >= 0)
                        lo[c].Remove(x - r - 1, value(x - r - 1, c));
                    if (x > 0) {
                        hi[c].Remove(x, value(x, c));
                        if (x + r < w)
                            hi[c].Add(x + r, value(x + r, c));
                    }
                }
                const double k = scale(x - std::max(0, x - r) + 1, std::min(w - 1, x + r) - x);
                for (int c = 0; c < 4; ++c)
                    out[size_t(c) * w + x] = combine(lo[c], hi[c], x, k);
            }
            for (int c = 0; c < 4; ++c)
                WriteRun(*planes[c], int64_t(y) * bw + left, w, out.data() + size_t(c) * w);
        }
    });

    // Pass 2, along the columns: every slice of columns keeps the running sums of its columns and walks down.
    // The sums are whole numbers far below 2^53, so doubles hold them exactly; kept channel by channel and sum by
    // sum, the column loops run on vector instructions.
    TGR32_CoreFilter::ParallelFor(w, work, [&](int AFirst, int ALast) {
        const size_t n = size_t(ALast - AFirst + 1);
        // Per channel: lo S0, S1, S2, hi S0, S1, S2, each n columns.
        std::vector<double> sums(n * 24, 0.0);
        std::vector<int32_t> row(n);
        std::vector<double> result(n * 4);
        auto plane = [&](int AChannel, int ASum) { return sums.data() + (size_t(AChannel) * 6 + size_t(ASum)) * n; };
        // Adds (ASign 1) or removes (-1) row AY of every channel to the lo (AHalf 0) or hi (AHalf 3) sums.
        auto update = [&](int AY, int AHalf, double ASign) {
            const double y = AY, y2 = double(AY) * AY;
            for (int c = 0; c < 4; ++c) {
                ReadRun(*planes[c], int64_t(top + AY) * bw + left + AFirst, int(n), row.data());
                double* s0 = plane(c, AHalf);
                double* s1 = plane(c, AHalf + 1);
                double* s2 = plane(c, AHalf + 2);
                for (size_t i = 0; i < n; ++i) {
                    const double v = ASign * row[i];
                    s0[i] += v;
                    s1[i] += y * v;
                    s2[i] += y2 * v;
                }
            }
        };
        for (int y = 1; y <= std::min(r, h - 1); ++y)
            update(y, 3, 1);
        for (int y = 0; y < h; ++y) {
            update(y, 0, 1);
            if (y - r - 1 >= 0)
                update(y - r - 1, 0, -1);
            if (y > 0) {
                update(y, 3, -1);
                if (y + r < h)
                    update(y + r, 3, 1);
            }
            const double k = scale(y - std::max(0, y - r) + 1, std::min(h - 1, y + r) - y);
            const double a = r - y, b = r + y;
            for (int c = 0; c < 4; ++c) {
                const double *l0 = plane(c, 0), *l1 = plane(c, 1), *l2 = plane(c, 2);
                const double *h0 = plane(c, 3), *h1 = plane(c, 4), *h2 = plane(c, 5);
                double* out = result.data() + size_t(c) * n;
                for (size_t i = 0; i < n; ++i)
                    out[i] = (a * a * l0[i] + 2 * a * l1[i] + l2[i] + b * b * h0[i] - 2 * b * h1[i] + h2[i]) * k;
            }
            uint32_t* line = bits + stride * (top + y) + left + AFirst;
            for (size_t i = 0; i < n; ++i) {
                uint32_t p = 0;
                for (int c = 0; c < 4; ++c)
                    p |= uint32_t(std::clamp(int(result[size_t(c) * n + i]), 0, 255)) << (8 * c);
                line[i] = p;
            }
        }
    });
}
