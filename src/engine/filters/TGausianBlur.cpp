#include "TGausianBlur.h"

#include "TBitmap32.h"
#include "TGR32_CoreFilter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The lane loops are built plain and for AVX2 (PLIMSOR_LANE_CLONES): every value is a whole number held exactly.

// Lanes of one run of the blur: rows of a band in the horizontal pass, columns of a strip in the vertical one.
// Enough to fill the vector units, few enough that every lane's running sums stay in the first-level cache.
constexpr int RowLanes = 8;
constexpr int ColumnLanes = 64;

// The running sums of N parallel lines, channel by channel: v, i v and i^2 v over the lower half of the kernel
// (centre included) and over the upper half. The sums are whole numbers far below 2^53 (i < 65536, at most 249
// values of 255 in a half), so doubles hold them exactly and every expression below gives the exact integer the
// tap-by-tap sum gives; kept lane by lane in plain arrays, the loops run on vector instructions.
template <size_t N>
class TLaneSums
{
public:
    TLaneSums() : FSums(N * 24) {}

    void Reset() { std::fill(FSums.begin(), FSums.end(), 0.0); }

    // Adds (ASign 1) or removes (-1) the pixels APixels (one per lane) at position AIndex to the lower (AHalf 0)
    // or upper (AHalf 3) sums.
    PLIMSOR_LANE_CLONES void Update(const uint32_t* APixels, int AIndex, int AHalf, double ASign)
    {
        const double i1 = AIndex, i2 = double(AIndex) * AIndex;
        constexpr size_t n = N;
        for (int c = 0; c < 4; ++c) {
            double* s0 = Sum(c, AHalf);
            double* s1 = Sum(c, AHalf + 1);
            double* s2 = Sum(c, AHalf + 2);
            const int shift = 8 * c;
            for (size_t k = 0; k < n; ++k) {
                const double v = ASign * double(int((APixels[k] >> shift) & 0xFF));
                s0[k] += v;
                s1[k] += i1 * v;
                s2[k] += i2 * v;
            }
        }
    }

    // The pixels at position AIndex leave the upper half for the lower one (the centre tap of the next position).
    PLIMSOR_LANE_CLONES void Move(const uint32_t* APixels, int AIndex)
    {
        const double i1 = AIndex, i2 = double(AIndex) * AIndex;
        constexpr size_t n = N;
        for (int c = 0; c < 4; ++c) {
            double *l0 = Sum(c, 0), *l1 = Sum(c, 1), *l2 = Sum(c, 2);
            double *h0 = Sum(c, 3), *h1 = Sum(c, 4), *h2 = Sum(c, 5);
            const int shift = 8 * c;
            for (size_t k = 0; k < n; ++k) {
                const double v = double(int((APixels[k] >> shift) & 0xFF));
                const double v1 = i1 * v, v2 = i2 * v;
                l0[k] += v, l1[k] += v1, l2[k] += v2;
                h0[k] -= v, h1[k] -= v1, h2[k] -= v2;
            }
        }
    }

    // The blurred pixels at position AIndex, kernel halves (r - AIndex + i)^2 and (r + AIndex - i)^2, scaled by
    // AScale and truncated, into AOut (one per lane).
    PLIMSOR_LANE_CLONES void Result(int ARadius, int AIndex, double AScale, uint32_t* AOut, int32_t* AScratch) const
    {
        const double a = ARadius - AIndex, b = ARadius + AIndex;
        constexpr size_t n = N;
        for (int c = 0; c < 4; ++c) {
            const double *l0 = Sum(c, 0), *l1 = Sum(c, 1), *l2 = Sum(c, 2);
            const double *h0 = Sum(c, 3), *h1 = Sum(c, 4), *h2 = Sum(c, 5);
            int32_t* out = AScratch + size_t(c) * n;
            for (size_t k = 0; k < n; ++k)
                out[k] = int32_t((a * a * l0[k] + 2 * a * l1[k] + l2[k] + b * b * h0[k] - 2 * b * h1[k] + h2[k]) *
                                 AScale);
        }
        // The weighted means lie in 0..255 (the scale is 1 / weights rounded to a single, far too close to exceed
        // 256); the clamp only guards.
        const int32_t *c0 = AScratch, *c1 = AScratch + n, *c2 = AScratch + 2 * n, *c3 = AScratch + 3 * n;
        for (size_t k = 0; k < n; ++k)
            AOut[k] = uint32_t(std::clamp(c0[k], 0, 255)) | uint32_t(std::clamp(c1[k], 0, 255)) << 8 |
                      uint32_t(std::clamp(c2[k], 0, 255)) << 16 | uint32_t(std::clamp(c3[k], 0, 255)) << 24;
    }

private:
    double* Sum(int AChannel, int ASum) { return FSums.data() + (size_t(AChannel) * 6 + size_t(ASum)) * N; }
    const double* Sum(int AChannel, int ASum) const { return FSums.data() + (size_t(AChannel) * 6 + size_t(ASum)) * N; }

    std::vector<double> FSums;
};

// 1 / the weights of the taps of position AIndex that lie inside a line of ALength, rounded to a single.
double ScaleAt(const std::vector<int64_t>& APrefix, int ARadius, int AIndex, int ALength)
{
    const int lowTaps = AIndex - std::max(0, AIndex - ARadius) + 1;
    const int highTaps = std::min(ALength - 1, AIndex + ARadius) - AIndex;
    const int64_t weights = APrefix[size_t(lowTaps)] + APrefix[size_t(highTaps + 1)] - APrefix[1];
    return double(float(1.0 / double(weights)));
}

// One pass over parallel lines of ALength positions, in two steps: StartLines before position 0, then StepLines for
// every position in order. AIn(i) gives the pixels of every lane at position i; it is asked for in increasing order
// of first use, and again while i is in the window.
template <class TSums, class TIn>
void StartLines(TSums& ASums, int ARadius, int ALength, TIn&& AIn)
{
    ASums.Reset();
    for (int i = 1; i <= std::min(ARadius, ALength - 1); ++i)
        ASums.Update(AIn(i), i, 3, 1);
}

// The results of position AIndex into AResult (one per lane).
template <class TSums, class TIn>
void StepLines(TSums& ASums, int ARadius, int ALength, int AIndex, double AScale, TIn&& AIn, uint32_t* AResult,
               int32_t* AScratch)
{
    const int i = AIndex, r = ARadius;
    if (i > 0)
        ASums.Move(AIn(i), i);
    else
        ASums.Update(AIn(i), i, 0, 1);
    if (i - r - 1 >= 0)
        ASums.Update(AIn(i - r - 1), i - r - 1, 0, -1);
    if (i > 0 && i + r < ALength)
        ASums.Update(AIn(i + r), i + r, 3, 1);
    ASums.Result(r, i, AScale, AResult, AScratch);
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

void TGausianBlur::HorizontalRows(int ALeft, int AWidth, int AFrom, int ATo,
                                  const std::function<uint32_t*(int)>& ARow) const
{
    const int w = AWidth, r = FRadius;
    if (w <= 0 || ATo <= AFrom)
        return;
    // A band of RowLanes rows is copied into a block that holds it column by column (so the rows are the vector
    // lanes), and the results go straight back into the rows.
    const int bands = (ATo - AFrom + RowLanes - 1) / RowLanes;
    TGR32_CoreFilter::ParallelFor(bands, int64_t(w) * (ATo - AFrom) * 8, [&](int AFirst, int ALast) {
        std::vector<uint32_t> block(size_t(w) * RowLanes), result(RowLanes);
        std::vector<int32_t> scratch(RowLanes * 4);
        uint32_t* rows[RowLanes];
        TLaneSums<size_t(RowLanes)> sums;
        for (int band = AFirst; band <= ALast; ++band) {
            const int y0 = AFrom + band * RowLanes, lanes = std::min(RowLanes, ATo - y0);
            // Lanes past the last row repeat it; their results are dropped.
            for (int k = 0; k < RowLanes; ++k) {
                rows[k] = ARow(y0 + std::min(k, lanes - 1)) + ALeft;
                const uint32_t* line = rows[k];
                for (int x = 0; x < w; ++x)
                    block[size_t(x) * RowLanes + size_t(k)] = line[x];
            }
            auto in = [&](int AI) { return static_cast<const uint32_t*>(block.data() + size_t(AI) * RowLanes); };
            StartLines(sums, r, w, in);
            for (int i = 0; i < w; ++i) {
                StepLines(sums, r, w, i, ScaleAt(FWeightPrefix, r, i, w), in, result.data(), scratch.data());
                for (int k = 0; k < lanes; ++k)
                    rows[k][i] = result[size_t(k)];
            }
        }
    });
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
    uint32_t* bits = ABitmap.Bits();
    const qsizetype stride = ABitmap.Image().bytesPerLine() / 4;
    const int64_t work = int64_t(w) * h * 8;

    // Pass 1, along the rows, in place.
    HorizontalRows(left, w, top, bottom, [bits, stride](int AY) { return bits + stride * AY; });

    // Pass 2, along the columns, in place: strips of ColumnLanes columns walk down. A row of the strip is copied
    // into a ring when the window first reaches it and read from there until the window has left it (2 r + 2
    // rows), so the results can go straight into the bitmap.
    const int strips = (w + ColumnLanes - 1) / ColumnLanes;
    const int ringRows = 2 * r + 2;
    TGR32_CoreFilter::ParallelFor(strips, work, [&](int AFirst, int ALast) {
        std::vector<uint32_t> ring(size_t(ringRows) * ColumnLanes, 0u), result(ColumnLanes);
        std::vector<int32_t> scratch(ColumnLanes * 4);
        TLaneSums<size_t(ColumnLanes)> sums;
        for (int strip = AFirst; strip <= ALast; ++strip) {
            const int x0 = left + strip * ColumnLanes, lanes = std::min(ColumnLanes, right - x0);
            int fetched = -1; // the last row copied into the ring
            auto in = [&](int AI) {
                while (fetched < AI) {
                    ++fetched;
                    // Rows lie a page or more apart: asked for ahead, they are there when the window reaches them.
                    if (fetched + 8 < h) {
                        const uint32_t* ahead = bits + stride * (top + fetched + 8) + x0;
                        for (int k = 0; k < lanes; k += 16)
                            __builtin_prefetch(ahead + k);
                    }
                    std::memcpy(ring.data() + size_t(fetched % ringRows) * ColumnLanes,
                                bits + stride * (top + fetched) + x0, size_t(lanes) * 4);
                }
                return static_cast<const uint32_t*>(ring.data() + size_t(AI % ringRows) * ColumnLanes);
            };
            StartLines(sums, r, h, in);
            for (int i = 0; i < h; ++i) {
                StepLines(sums, r, h, i, ScaleAt(FWeightPrefix, r, i, h), in, result.data(), scratch.data());
                std::memcpy(bits + stride * (top + i) + x0, result.data(), size_t(lanes) * 4);
            }
        }
    });
}

struct TGausianBlurRows::TState {
    std::vector<TLaneSums<size_t(ColumnLanes)>> Sums; // one per strip of ColumnLanes columns
};

TGausianBlurRows::TGausianBlurRows(const TGausianBlur& ABlur, int AWidth, int AHeight)
    : FBlur(ABlur), FWidth(std::max(0, AWidth)), FHeight(std::max(0, AHeight)), FState(std::make_unique<TState>())
{
    FState->Sums.resize(size_t((FWidth + ColumnLanes - 1) / ColumnLanes));
}

TGausianBlurRows::~TGausianBlurRows() = default;

void TGausianBlurRows::Horizontal(int AFrom, int ATo, const TRowOf& ARows) const
{
    FBlur.HorizontalRows(0, FWidth, std::max(0, AFrom), std::min(FHeight, ATo), ARows);
}

int TGausianBlurRows::InputFor(int ATo) const
{
    return std::clamp(ATo + FBlur.Radius(), 0, FHeight);
}

int TGausianBlurRows::FirstNeeded() const
{
    return std::max(0, FDone - FBlur.Radius() - 1);
}

void TGausianBlurRows::Vertical(int ATo, const TRowOf& AIn, const TRowOf& AOut)
{
    ATo = std::min(ATo, FHeight);
    if (ATo <= FDone || FWidth == 0)
        return;
    const int r = FBlur.Radius(), h = FHeight, from = FDone;
    const int strips = int(FState->Sums.size());
    TGR32_CoreFilter::ParallelFor(strips, int64_t(FWidth) * (ATo - from) * 8, [&](int AFirst, int ALast) {
        std::vector<uint32_t> result(ColumnLanes), pad(ColumnLanes, 0u);
        std::vector<int32_t> scratch(ColumnLanes * 4);
        for (int strip = AFirst; strip <= ALast; ++strip) {
            TLaneSums<size_t(ColumnLanes)>& sums = FState->Sums[size_t(strip)];
            const int x0 = strip * ColumnLanes, lanes = std::min(ColumnLanes, FWidth - x0);
            // A narrower last strip is read through a buffer of full width: the lanes past the picture are dropped.
            auto in = [&](int AI) {
                const uint32_t* row = AIn(AI) + x0;
                if (lanes == ColumnLanes)
                    return row;
                std::memcpy(pad.data(), row, size_t(lanes) * 4);
                return static_cast<const uint32_t*>(pad.data());
            };
            if (from == 0)
                StartLines(sums, r, h, in);
            for (int i = from; i < ATo; ++i) {
                StepLines(sums, r, h, i, ScaleAt(FBlur.FWeightPrefix, r, i, h), in, result.data(), scratch.data());
                std::memcpy(AOut(i) + x0, result.data(), size_t(lanes) * 4);
            }
        }
    });
    FDone = ATo;
}
