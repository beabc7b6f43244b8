#include "GR32_ResampleCore.h"

#include "GR32_Blend.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define GR32_RESAMPLE_SSE2 1
// GCC on x86-64 Linux builds an AVX2 variant of the vertical pass beside the plain one, chosen at run time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#include <immintrin.h>
#define GR32_RESAMPLE_AVX2 1
#endif
#endif

namespace GR32Resample {

qint64 MulDivFloor(qint64 A, qint64 B, qint64 C)
{
    constexpr qint64 KLimit = qint64(1) << 31;
    if (A < KLimit && B < KLimit)
        return A * B / C;
    return qint64(std::floor(static_cast<long double>(A) * static_cast<long double>(B) / static_cast<long double>(C)));
}

// ---------------------------------------------------------------------------------------------------------------
// Weight tables.
//
// Destination pixel d of an axis ADstLen long, centre d + 0.5, shows the source position
//     u = ASrcPos + (d + 0.5) s,   s = ASrcLen / ADstLen  (source pixels per destination pixel).
// When enlarging (s <= 1) the kernel K interpolates around u as it is. When shrinking (s > 1) it is widened by
// f = s, so that its support covers every source pixel under the destination pixel and a large reduction averages
// instead of aliasing. With f = max(s, 1) and the radius R = K.Width() * f, the source pixels j whose centres lie in
// (u - R, u + R) get
//     k_j = K((j + 0.5 - u) / f),   w_j = k_j / sum_i k_i,
// so the weights of every destination pixel add up to 1 (a constant image stays constant whatever the kernel). Zero
// weights at either end are dropped. The 2-D filter is the product of the two axes' filters, applied as a
// horizontal pass over the source rows and a vertical pass over their results (see SeparableResample).
TAxisWeights BuildKernelWeights(const TCustomKernel& AKernel, qint64 ADstLen, qint64 AClipFirst, int AClipCount,
                                qint64 ASrcPos, qint64 ASrcLen)
{
    TAxisWeights result;
    if (ADstLen <= 0 || ASrcLen <= 0 || AClipCount <= 0)
        return result;
    const double s = double(ASrcLen) / double(ADstLen);
    const double f = std::max(s, 1.0);
    const double radius = AKernel.Width() * f;
    const double tapsEach = 2 * radius + 2;
    if (tapsEach > double(KMaxSpan) || tapsEach * AClipCount > double(KMaxSpan) * 16)
        return result;

    result.Start.resize(size_t(AClipCount));
    result.Taps.resize(size_t(AClipCount));
    result.Offset.resize(size_t(AClipCount));
    result.Weights.reserve(size_t(tapsEach * AClipCount));
    std::vector<qint64> first(static_cast<size_t>(AClipCount));
    std::vector<double> k;
    qint64 lo = LLONG_MAX, hi = LLONG_MIN;
    for (int c = 0; c < AClipCount; ++c) {
        const double u = double(ASrcPos) + (double(AClipFirst + c) + 0.5) * s;
        qint64 j0 = qint64(std::ceil(u - radius - 0.5));
        const qint64 j1 = qint64(std::floor(u + radius - 0.5));
        k.clear();
        double sum = 0;
        for (qint64 j = j0; j <= j1; ++j) {
            const double v = AKernel.Filter((double(j) + 0.5 - u) / f);
            k.push_back(v);
            sum += v;
        }
        size_t b = 0, e = k.size();
        while (b < e && k[b] == 0)
            ++b;
        while (e > b && k[e - 1] == 0)
            --e;
        if (b == e || std::abs(sum) < 1e-12) {
            // Nothing to weigh (a degenerate kernel): the pixel under the centre.
            j0 = qint64(std::floor(u));
            k.assign(1, 1.0);
            b = 0;
            e = 1;
            sum = 1;
        }
        first[size_t(c)] = j0 + qint64(b);
        result.Offset[size_t(c)] = int(result.Weights.size());
        result.Taps[size_t(c)] = int(e - b);
        for (size_t i = b; i < e; ++i)
            result.Weights.push_back(float(k[i] / sum));
        lo = std::min(lo, first[size_t(c)]);
        hi = std::max(hi, first[size_t(c)] + qint64(e - b));
        result.MaxTaps = std::max(result.MaxTaps, int(e - b));
    }
    if (hi - lo > KMaxSpan)
        return TAxisWeights{};
    result.First = lo;
    result.Span = int(hi - lo);
    for (int c = 0; c < AClipCount; ++c)
        result.Start[size_t(c)] = int(first[size_t(c)] - lo);
    return result;
}

TAxisWeights BuildBlockWeights(qint64 ADstLen, qint64 AClipFirst, int AClipCount, qint64 ASrcPos, qint64 ASrcLen)
{
    TAxisWeights result;
    if (ADstLen <= 0 || ASrcLen <= 0 || AClipCount <= 0)
        return result;
    const qint64 blockMax = ASrcLen / ADstLen + 1;
    if (blockMax > KMaxSpan || double(blockMax) * AClipCount > double(KMaxSpan) * 16)
        return result;
    result.Start.resize(size_t(AClipCount));
    result.Taps.resize(size_t(AClipCount));
    result.Offset.resize(size_t(AClipCount));
    std::vector<qint64> first(static_cast<size_t>(AClipCount));
    for (int c = 0; c < AClipCount; ++c) {
        const qint64 d = AClipFirst + c;
        const qint64 a = MulDivFloor(d, ASrcLen, ADstLen);
        const qint64 b = std::max(MulDivFloor(d + 1, ASrcLen, ADstLen), a + 1);
        const int n = int(b - a);
        first[size_t(c)] = ASrcPos + a;
        result.Offset[size_t(c)] = int(result.Weights.size());
        result.Taps[size_t(c)] = n;
        result.Weights.insert(result.Weights.end(), size_t(n), float(1.0 / n));
        result.MaxTaps = std::max(result.MaxTaps, n);
    }
    const qint64 lo = first.front(), hi = first.back() + result.Taps.back();
    if (hi - lo > KMaxSpan)
        return TAxisWeights{};
    result.First = lo;
    result.Span = int(hi - lo);
    for (int c = 0; c < AClipCount; ++c)
        result.Start[size_t(c)] = int(first[size_t(c)] - lo);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// The separable filter.
//
// Pixels are filtered alpha-weighted. A pixel (B, G, R, A) (the order of the 32-bit word in memory) becomes the
// premultiplied vector (B A/255, G A/255, R A/255, A) in floats (an opaque pixel is just its channels); every pass
// forms weighted sums of such vectors; the result (b, g, r, a) goes back to a pixel as A = round(a),
// C = round(255 c / a), clamped to 0..255 (negative lobes may overshoot), or transparent black when A rounds to 0.
// A transparent pixel therefore adds nothing, whatever its colour, while still taking its share of the weight, which
// is how pamTransparentEdge fades the edges.
//
// Horizontal pass: each source row the vertical filter needs is converted once into premultiplied floats over the
// virtual columns the horizontal taps reach (edge handling by the column map), and filtered to the destination's
// columns: H[y][x] = sum_j wx_j P[y][j]. The results, 32-bit floats per channel, wait in a ring of MaxTaps rows.
// Vertical pass: D[y][x] = sum_i wy_i H[i][x], then back to pixels and combined into the destination row. Very wide
// destinations with very many vertical taps run in strips of columns so that the ring stays bounded.

namespace {

#if defined(GR32_RESAMPLE_SSE2)

inline __m128 Premultiplied(__m128 AValue)
{
    const __m128 mask012 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 one3 = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const __m128 a = _mm_mul_ps(_mm_shuffle_ps(AValue, AValue, 0xFF), _mm_set1_ps(1.0f / 255.0f));
    return _mm_mul_ps(AValue, _mm_or_ps(_mm_and_ps(a, mask012), one3));
}

inline __m128 PremultipliedPixel(TColor32 APixel)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(APixel)), z), z);
    return Premultiplied(_mm_cvtepi32_ps(p));
}

inline TColor32 PixelFromPremultiplied(__m128 AValue)
{
    const __m128 mask012 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 a = _mm_shuffle_ps(AValue, AValue, 0xFF);
    const __m128 safeA = _mm_max_ps(a, _mm_set1_ps(1e-6f));
    __m128 c = _mm_mul_ps(AValue, _mm_div_ps(_mm_set1_ps(255.0f), safeA));
    c = _mm_or_ps(_mm_and_ps(c, mask012), _mm_andnot_ps(mask012, a));
    c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    __m128i i = _mm_cvtps_epi32(c);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    const TColor32 result = TColor32(_mm_cvtsi128_si32(i));
    return result >> 24 ? result : 0;
}

// PixelFromPremultiplied of four sums at once, the same arithmetic lane by lane: one division serves four pixels.
inline void PixelsFromPremultiplied(const __m128 (&AValue)[4], TColor32* AOut)
{
    const __m128 mask012 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 a01 = _mm_shuffle_ps(AValue[0], AValue[1], 0xFF), a23 = _mm_shuffle_ps(AValue[2], AValue[3], 0xFF);
    const __m128 alphas = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 scales = _mm_div_ps(_mm_set1_ps(255.0f), _mm_max_ps(alphas, _mm_set1_ps(1e-6f)));
    const auto channels = [&](__m128 AValue1, __m128 AScale) {
        const __m128 a = _mm_shuffle_ps(AValue1, AValue1, 0xFF);
        __m128 c = _mm_mul_ps(AValue1, AScale);
        c = _mm_or_ps(_mm_and_ps(c, mask012), _mm_andnot_ps(mask012, a));
        c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(255.0f));
        return _mm_cvtps_epi32(c);
    };
    const __m128i i0 = channels(AValue[0], _mm_shuffle_ps(scales, scales, 0x00));
    const __m128i i1 = channels(AValue[1], _mm_shuffle_ps(scales, scales, 0x55));
    const __m128i i2 = channels(AValue[2], _mm_shuffle_ps(scales, scales, 0xAA));
    const __m128i i3 = channels(AValue[3], _mm_shuffle_ps(scales, scales, 0xFF));
    const __m128i px = _mm_packus_epi16(_mm_packs_epi32(i0, i1), _mm_packs_epi32(i2, i3));
    // A pixel whose alpha rounds to 0 is transparent black.
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(px, 24), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut), _mm_andnot_si128(clear, px));
}

void ConvertContiguous(const TColor32* ASource, int ACount, float* AOut)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    int k = 0;
    for (; k + 4 <= ACount; k += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASource + k));
        const __m128i lo = _mm_unpacklo_epi8(px, z), hi = _mm_unpackhi_epi8(px, z);
        const __m128 p0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z)), p1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z));
        const __m128 p2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z)), p3 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(px, ones)) & 0x8888) == 0x8888) {
            // Four opaque pixels: premultiplying changes nothing.
            _mm_storeu_ps(AOut + 4 * k, p0);
            _mm_storeu_ps(AOut + 4 * k + 4, p1);
            _mm_storeu_ps(AOut + 4 * k + 8, p2);
            _mm_storeu_ps(AOut + 4 * k + 12, p3);
        } else {
            _mm_storeu_ps(AOut + 4 * k, Premultiplied(p0));
            _mm_storeu_ps(AOut + 4 * k + 4, Premultiplied(p1));
            _mm_storeu_ps(AOut + 4 * k + 8, Premultiplied(p2));
            _mm_storeu_ps(AOut + 4 * k + 12, Premultiplied(p3));
        }
    }
    for (; k < ACount; ++k)
        _mm_storeu_ps(AOut + 4 * k, PremultipliedPixel(ASource[k]));
}

void ConvertGather(const TColor32* ARow, const int* AColMap, int ACount, float* AOut)
{
    for (int k = 0; k < ACount; ++k) {
        const int x = AColMap[k];
        _mm_storeu_ps(AOut + 4 * k, x < 0 ? _mm_setzero_ps() : PremultipliedPixel(ARow[x]));
    }
}

// The weights of a table each repeated in four lanes, so that a tap loads its weight as a vector rather than
// spreading a single over the lanes anew for every pixel.
struct alignas(16) TSpreadWeight {
    float Lanes[4];
    __m128 Vector() const { return _mm_load_ps(Lanes); }
};

std::vector<TSpreadWeight> SpreadWeights(const std::vector<float>& AWeights)
{
    std::vector<TSpreadWeight> spread(AWeights.size());
    for (size_t i = 0; i < AWeights.size(); ++i)
        spread[i] = {{AWeights[i], AWeights[i], AWeights[i], AWeights[i]}};
    return spread;
}

// AW: the table's weights spread (SpreadWeights).
void HorizontalPass(const float* ALine, const TAxisWeights& AX, const TSpreadWeight* AW, int AC0, int AC1, int AKLo,
                    float* AOut)
{
    for (int c = AC0; c < AC1; ++c) {
        const float* p = ALine + size_t(AX.Start[size_t(c)] - AKLo) * 4;
        const TSpreadWeight* w = AW + AX.Offset[size_t(c)];
        const int n = AX.Taps[size_t(c)];
        // Two sums so consecutive taps do not wait for each other.
        __m128 acc0 = _mm_mul_ps(_mm_loadu_ps(p), w[0].Vector());
        __m128 acc1 = _mm_setzero_ps();
        int t = 1;
        for (; t + 2 <= n; t += 2) {
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_loadu_ps(p + 4 * t), w[t].Vector()));
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(p + 4 * t + 4), w[t + 1].Vector()));
        }
        if (t < n)
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_loadu_ps(p + 4 * t), w[t].Vector()));
        _mm_storeu_ps(AOut + size_t(c - AC0) * 4, _mm_add_ps(acc0, acc1));
    }
}

#if defined(GR32_RESAMPLE_AVX2)
__attribute__((target("avx2"), always_inline)) inline __m256 SpreadWeight8(const TSpreadWeight& AWeight)
{
    return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(AWeight.Lanes));
}

// VerticalPass's sums two pixels to a register: every lane adds the same products in the same order as the
// four-lane code (AVX2 brings no fused multiply-add), so both give the same pixels. Groups of four pixels; returns
// how many were done.
__attribute__((target("avx2"))) int VerticalPassAvx2(const float* const* ARows, const TSpreadWeight* AWeights,
                                                     int ATaps, int ACount, TColor32* AOut)
{
    int x = 0;
    for (; x + 4 <= ACount; x += 4) {
        const size_t o = size_t(x) * 4;
        const __m256 w0 = SpreadWeight8(AWeights[0]), w1 = SpreadWeight8(AWeights[1]);
        __m256 a0 = _mm256_mul_ps(_mm256_loadu_ps(ARows[0] + o), w0);
        __m256 b0 = _mm256_mul_ps(_mm256_loadu_ps(ARows[0] + o + 8), w0);
        __m256 a1 = _mm256_mul_ps(_mm256_loadu_ps(ARows[1] + o), w1);
        __m256 b1 = _mm256_mul_ps(_mm256_loadu_ps(ARows[1] + o + 8), w1);
        int t = 2;
        for (; t + 2 <= ATaps; t += 2) {
            const __m256 wt = SpreadWeight8(AWeights[t]), wu = SpreadWeight8(AWeights[t + 1]);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(ARows[t] + o), wt));
            b0 = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_loadu_ps(ARows[t] + o + 8), wt));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(ARows[t + 1] + o), wu));
            b1 = _mm256_add_ps(b1, _mm256_mul_ps(_mm256_loadu_ps(ARows[t + 1] + o + 8), wu));
        }
        if (t < ATaps) {
            const __m256 wt = SpreadWeight8(AWeights[t]);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(ARows[t] + o), wt));
            b0 = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_loadu_ps(ARows[t] + o + 8), wt));
        }
        const __m256 a = _mm256_add_ps(a0, a1), b = _mm256_add_ps(b0, b1);
        const __m128 sums[4] = {_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1), _mm256_castps256_ps128(b),
                                _mm256_extractf128_ps(b, 1)};
        PixelsFromPremultiplied(sums, AOut + x);
    }
    return x;
}

bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// AWeights: the row's weights spread (SpreadWeights).
void VerticalPass(const float* const* ARows, const TSpreadWeight* AWeights, int ATaps, int ACount, TColor32* AOut)
{
    if (ATaps == 1) {
        const __m128 w = AWeights[0].Vector();
        for (int x = 0; x < ACount; ++x)
            AOut[x] = PixelFromPremultiplied(_mm_mul_ps(_mm_loadu_ps(ARows[0] + 4 * x), w));
        return;
    }
    const auto sum = [&](int AX) {
        const size_t o = size_t(AX) * 4;
        __m128 acc0 = _mm_mul_ps(_mm_loadu_ps(ARows[0] + o), AWeights[0].Vector());
        __m128 acc1 = _mm_mul_ps(_mm_loadu_ps(ARows[1] + o), AWeights[1].Vector());
        int t = 2;
        for (; t + 2 <= ATaps; t += 2) {
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(ARows[t] + o), AWeights[t].Vector()));
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_loadu_ps(ARows[t + 1] + o), AWeights[t + 1].Vector()));
        }
        if (t < ATaps)
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(ARows[t] + o), AWeights[t].Vector()));
        return _mm_add_ps(acc0, acc1);
    };
    int x = 0;
#if defined(GR32_RESAMPLE_AVX2)
    if (HasAvx2())
        x = VerticalPassAvx2(ARows, AWeights, ATaps, ACount, AOut);
#endif
    for (; x + 4 <= ACount; x += 4) {
        const __m128 sums[4] = {sum(x), sum(x + 1), sum(x + 2), sum(x + 3)};
        PixelsFromPremultiplied(sums, AOut + x);
    }
    for (; x < ACount; ++x)
        AOut[x] = PixelFromPremultiplied(sum(x));
}

#else // portable version of the same

inline void PremultipliedPixel(TColor32 APixel, float* AOut)
{
    const float a = float(APixel >> 24), k = a * (1.0f / 255.0f);
    AOut[0] = float(APixel & 0xFF) * k;
    AOut[1] = float((APixel >> 8) & 0xFF) * k;
    AOut[2] = float((APixel >> 16) & 0xFF) * k;
    AOut[3] = a;
}

inline TColor32 PixelFromPremultiplied(const float* AValue)
{
    const auto channel = [](float v) { return uint32_t(std::lrint(std::clamp(v, 0.0f, 255.0f))); };
    const uint32_t a = channel(AValue[3]);
    if (a == 0)
        return 0;
    const float inv = 255.0f / std::max(AValue[3], 1e-6f);
    return a << 24 | channel(AValue[2] * inv) << 16 | channel(AValue[1] * inv) << 8 | channel(AValue[0] * inv);
}

void ConvertContiguous(const TColor32* ASource, int ACount, float* AOut)
{
    for (int k = 0; k < ACount; ++k)
        PremultipliedPixel(ASource[k], AOut + 4 * k);
}

void ConvertGather(const TColor32* ARow, const int* AColMap, int ACount, float* AOut)
{
    for (int k = 0; k < ACount; ++k) {
        const int x = AColMap[k];
        if (x < 0)
            std::fill(AOut + 4 * k, AOut + 4 * k + 4, 0.0f);
        else
            PremultipliedPixel(ARow[x], AOut + 4 * k);
    }
}

// The portable passes read the weights as they are.
const std::vector<float>& SpreadWeights(const std::vector<float>& AWeights)
{
    return AWeights;
}

void HorizontalPass(const float* ALine, const TAxisWeights& AX, const float*, int AC0, int AC1, int AKLo, float* AOut)
{
    for (int c = AC0; c < AC1; ++c) {
        const float* p = ALine + size_t(AX.Start[size_t(c)] - AKLo) * 4;
        const float* w = AX.Weights.data() + AX.Offset[size_t(c)];
        float acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < AX.Taps[size_t(c)]; ++t)
            for (int ch = 0; ch < 4; ++ch)
                acc[ch] += w[t] * p[4 * t + ch];
        std::copy(acc, acc + 4, AOut + size_t(c - AC0) * 4);
    }
}

void VerticalPass(const float* const* ARows, const float* AWeights, int ATaps, int ACount, TColor32* AOut)
{
    for (int x = 0; x < ACount; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < ATaps; ++t)
            for (int ch = 0; ch < 4; ++ch)
                acc[ch] += AWeights[t] * ARows[t][size_t(x) * 4 + ch];
        AOut[x] = PixelFromPremultiplied(acc);
    }
}

#endif

} // namespace

namespace {

// A bitmap read as rows.
class TBitmapRows : public TResampleRows
{
public:
    explicit TBitmapRows(const TBitmap32& ABitmap) : FBitmap(ABitmap) {}
    int Width() const override { return FBitmap.Width(); }
    int Height() const override { return FBitmap.Height(); }
    void ReadColumns(int, int) override {}
    const TColor32* Row(int AY) override { return FBitmap.ScanLine(AY); }

private:
    const TBitmap32& FBitmap;
};

} // namespace

void SeparableResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource,
                       const TAxisWeights& AX, const TAxisWeights& AY, TPixelAccessMode AMode)
{
    if (ASource.Empty())
        return;
    TBitmapRows rows(ASource);
    SeparableResample(ADest, AGeometry, rows, {ASource.DrawMode(), ASource.CombineMode(), ASource.MasterAlpha()}, AX,
                      AY, AMode);
}

bool SeparableResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                       const TResampleDraw& ADraw, const TAxisWeights& AX, const TAxisWeights& AY,
                       TPixelAccessMode AMode)
{
    const int sw = ASource.Width(), sh = ASource.Height();
    if (!AX.Valid() || !AY.Valid() || sw <= 0 || sh <= 0)
        return true;
    const int cw = AGeometry.ClipW, ch = AGeometry.ClipH;
    const TDrawMode drawMode = ADraw.DrawMode;
    const TCombineMode combineMode = ADraw.CombineMode;
    const uint8_t masterAlpha = ADraw.MasterAlpha;
    if (drawMode == dmBlend && masterAlpha == 0)
        return true;

    std::vector<int> colMap(static_cast<size_t>(AX.Span));
    int readFirst = sw, readEnd = 0;
    for (int k = 0; k < AX.Span; ++k) {
        colMap[size_t(k)] = MapIndex(AX.First + k, sw, AMode);
        if (colMap[size_t(k)] >= 0) {
            readFirst = std::min(readFirst, colMap[size_t(k)]);
            readEnd = std::max(readEnd, colMap[size_t(k)] + 1);
        }
    }
    if (readEnd > readFirst)
        ASource.ReadColumns(readFirst, readEnd);

    const int ring = AY.MaxTaps;
    constexpr qint64 KRingBytes = qint64(64) << 20;
    const int stripW =
        int(std::min<qint64>(cw, std::max<qint64>(16, KRingBytes / (qint64(ring) * 4 * qint64(sizeof(float))))));
    std::vector<float> rows(size_t(ring) * size_t(stripW) * 4);
    std::vector<int> owner(static_cast<size_t>(ring));
    std::vector<const float*> taps(static_cast<size_t>(ring));
    std::vector<float> line;
    std::vector<TColor32> out(static_cast<size_t>(stripW));
    const auto& weightsX = SpreadWeights(AX.Weights);
    const auto& weightsY = SpreadWeights(AY.Weights);

    for (int c0 = 0; c0 < cw; c0 += stripW) {
        const int c1 = std::min(cw, c0 + stripW), n = c1 - c0;
        int kLo = INT_MAX, kHi = 0;
        for (int c = c0; c < c1; ++c) {
            kLo = std::min(kLo, AX.Start[size_t(c)]);
            kHi = std::max(kHi, AX.Start[size_t(c)] + AX.Taps[size_t(c)]);
        }
        line.resize(size_t(kHi - kLo) * 4);
        // Columns inside the source are read straight from the row; only those the edge handling maps go through
        // the column map: [kLo, kIn0) and [kIn1, kHi).
        const int kIn0 = int(std::clamp<qint64>(-AX.First, kLo, kHi));
        const int kIn1 = int(std::clamp<qint64>(sw - AX.First, kIn0, kHi));
        std::fill(owner.begin(), owner.end(), -1);
        for (int r = 0; r < ch; ++r) {
            const int start = AY.Start[size_t(r)], nt = AY.Taps[size_t(r)];
            for (int t = 0; t < nt; ++t) {
                const int k = start + t, slot = k % ring;
                float* h = rows.data() + size_t(slot) * size_t(stripW) * 4;
                if (owner[size_t(slot)] != k) {
                    owner[size_t(slot)] = k;
                    const int sy = MapIndex(AY.First + k, sh, AMode);
                    if (sy < 0) {
                        std::fill(h, h + size_t(n) * 4, 0.0f);
                    } else {
                        const TColor32* srcRow = ASource.Row(sy);
                        if (!srcRow)
                            return false;
                        ConvertGather(srcRow, colMap.data() + kLo, kIn0 - kLo, line.data());
                        ConvertContiguous(srcRow + (AX.First + kIn0), kIn1 - kIn0,
                                          line.data() + size_t(kIn0 - kLo) * 4);
                        ConvertGather(srcRow, colMap.data() + kIn1, kHi - kIn1, line.data() + size_t(kIn1 - kLo) * 4);
                        HorizontalPass(line.data(), AX, weightsX.data(), c0, c1, kLo, h);
                    }
                }
                taps[size_t(t)] = h;
            }
            VerticalPass(taps.data(), weightsY.data() + AY.Offset[size_t(r)], nt, n, out.data());
            CombineLine(out.data(), ADest.ScanLine(AGeometry.ClipY + r) + AGeometry.ClipX + c0, n, drawMode,
                        combineMode, masterAlpha);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Point samplers: the same alpha-weighted filtering, for one position at a time.

namespace {

// floor(AValue) as an index; far-away and undefined positions become a far-away index.
inline qint64 FloorIndex(double AValue)
{
    constexpr double KFar = 1e15;
    if (!(AValue > -KFar))
        return qint64(-KFar);
    if (!(AValue < KFar))
        return qint64(KFar);
    return qint64(std::floor(AValue));
}

struct TPremultipliedSum {
    double B = 0, G = 0, R = 0, A = 0;
    void Add(TColor32 APixel, double AWeight)
    {
        const double wa = AWeight * double(APixel >> 24);
        B += wa * double(APixel & 0xFF);
        G += wa * double((APixel >> 8) & 0xFF);
        R += wa * double((APixel >> 16) & 0xFF);
        A += wa;
    }
    TColor32 Pixel() const
    {
        const auto channel = [](double v) { return uint32_t(std::lrint(std::clamp(v, 0.0, 255.0))); };
        const uint32_t a = channel(A);
        if (a == 0)
            return 0;
        return a << 24 | channel(R / A) << 16 | channel(G / A) << 8 | channel(B / A);
    }
};

} // namespace

TColor32 SampleNearest(const TBitmap32& ASource, double AX, double AY, TPixelAccessMode AMode)
{
    if (ASource.Empty())
        return 0;
    const int x = MapIndex(FloorIndex(AX), ASource.Width(), AMode);
    const int y = MapIndex(FloorIndex(AY), ASource.Height(), AMode);
    return x < 0 || y < 0 ? 0 : ASource.Pixel(x, y);
}

TColor32 SampleBilinear(const TBitmap32& ASource, double AX, double AY, TPixelAccessMode AMode)
{
    if (ASource.Empty())
        return 0;
    // The four pixels whose centres surround the position, weighted by the opposite areas.
    const double fx = AX - 0.5, fy = AY - 0.5;
    const qint64 x0 = FloorIndex(fx), y0 = FloorIndex(fy);
    const double tx = std::clamp(fx - double(x0), 0.0, 1.0), ty = std::clamp(fy - double(y0), 0.0, 1.0);
    const int w = ASource.Width(), h = ASource.Height();
    const int xs[2] = {MapIndex(x0, w, AMode), MapIndex(x0 + 1, w, AMode)};
    const int ys[2] = {MapIndex(y0, h, AMode), MapIndex(y0 + 1, h, AMode)};
    const double wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    TPremultipliedSum sum;
    for (int j = 0; j < 2; ++j) {
        if (ys[j] < 0 || wy[j] == 0)
            continue;
        const TColor32* row = ASource.ScanLine(ys[j]);
        for (int i = 0; i < 2; ++i)
            if (xs[i] >= 0 && wx[i] != 0)
                sum.Add(row[xs[i]], wx[i] * wy[j]);
    }
    return sum.Pixel();
}

void SampleBilinearLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                        TColor32* AOut, TPixelAccessMode AMode)
{
    if (ASource.Empty()) {
        std::fill(AOut, AOut + std::max(0, ACount), TColor32(0));
        return;
    }
    const int w = ASource.Width(), h = ASource.Height();
    const TColor32* bits = ASource.ScanLine(0);
    const qint64 stride = h > 1 ? qint64(ASource.ScanLine(1) - bits) : qint64(w);
    for (int k = 0; k < ACount; ++k) {
        const double x = AX + k * ADx, y = AY + k * ADy;
        const double fx = x - 0.5, fy = y - 0.5;
        // Inside by a margin, so that the floor below needs no far-away guard.
        if (!(fx >= 0 && fx < w - 1 && fy >= 0 && fy < h - 1)) {
            AOut[k] = SampleBilinear(ASource, x, y, AMode);
            continue;
        }
        // The same arithmetic, in the same order, as SampleBilinear.
        const qint64 x0 = qint64(std::floor(fx)), y0 = qint64(std::floor(fy));
        const double tx = std::clamp(fx - double(x0), 0.0, 1.0), ty = std::clamp(fy - double(y0), 0.0, 1.0);
        const double wx0 = 1 - tx, wy0 = 1 - ty;
        const TColor32* r0 = bits + y0 * stride + x0;
        const TColor32* r1 = r0 + stride;
#ifdef GR32_RESAMPLE_SSE2
        // Two channels per register, each lane doing the scalar steps in the scalar order. The weights that
        // SampleBilinear skips are exact zeros here, and adding those changes no sum.
        __m128d bg = _mm_setzero_pd(), ra = _mm_setzero_pd();
        const auto add = [&](TColor32 APixel, double AWeight) {
            const __m128d wa = _mm_set1_pd(AWeight * double(APixel >> 24));
            bg = _mm_add_pd(bg, _mm_mul_pd(wa, _mm_set_pd(double((APixel >> 8) & 0xFF), double(APixel & 0xFF))));
            ra = _mm_add_pd(ra, _mm_mul_pd(wa, _mm_set_pd(1.0, double((APixel >> 16) & 0xFF))));
        };
        add(r0[0], wx0 * wy0);
        add(r0[1], tx * wy0);
        add(r1[0], wx0 * ty);
        add(r1[1], tx * ty);
        const double alpha = _mm_cvtsd_f64(_mm_unpackhi_pd(ra, ra));
        const __m128d lo = _mm_setzero_pd(), hi = _mm_set1_pd(255.0);
        const int a = _mm_cvtsd_si32(_mm_min_sd(_mm_max_sd(_mm_set_sd(alpha), lo), hi));
        if (a == 0) {
            AOut[k] = 0;
            continue;
        }
        const __m128d aa = _mm_set1_pd(alpha);
        const __m128i bgi = _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(_mm_div_pd(bg, aa), lo), hi));
        const __m128i rai = _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(_mm_div_pd(ra, aa), lo), hi));
        AOut[k] = TColor32(a) << 24 | TColor32(_mm_cvtsi128_si32(rai)) << 16 |
                  TColor32(_mm_cvtsi128_si32(_mm_shuffle_epi32(bgi, 1))) << 8 | TColor32(_mm_cvtsi128_si32(bgi));
#else
        TPremultipliedSum sum;
        if (wy0 != 0) {
            if (wx0 != 0)
                sum.Add(r0[0], wx0 * wy0);
            if (tx != 0)
                sum.Add(r0[1], tx * wy0);
        }
        if (ty != 0) {
            if (wx0 != 0)
                sum.Add(r1[0], wx0 * ty);
            if (tx != 0)
                sum.Add(r1[1], tx * ty);
        }
        AOut[k] = sum.Pixel();
#endif
    }
}

TColor32 SampleKernel(const TBitmap32& ASource, double AX, double AY, const TCustomKernel& AKernel,
                      TPixelAccessMode AMode)
{
    if (ASource.Empty())
        return 0;
    // The kernel unscaled around the position, normalised on each axis: sum_ij wx_i wy_j P_ij.
    constexpr int KMaxTaps = 64;
    const double radius = std::min(AKernel.Width(), double(KMaxTaps / 2 - 1));
    const int w = ASource.Width(), h = ASource.Height();
    int xs[KMaxTaps], ys[KMaxTaps];
    double wx[KMaxTaps], wy[KMaxTaps];
    const auto axis = [&](double APos, int ALength, int* AIndex, double* AWeight) {
        const qint64 j0 = FloorIndex(APos - radius - 0.5) + 1, j1 = FloorIndex(APos + radius - 0.5);
        int n = 0;
        double sum = 0;
        for (qint64 j = j0; j <= j1 && n < KMaxTaps; ++j) {
            const double v = AKernel.Filter(double(j) + 0.5 - APos);
            if (v == 0)
                continue;
            AIndex[n] = MapIndex(j, ALength, AMode);
            AWeight[n] = v;
            sum += v;
            ++n;
        }
        if (n == 0 || std::abs(sum) < 1e-12) {
            AIndex[0] = MapIndex(FloorIndex(APos), ALength, AMode);
            AWeight[0] = 1;
            return 1;
        }
        for (int i = 0; i < n; ++i)
            AWeight[i] /= sum;
        return n;
    };
    const int nx = axis(AX, w, xs, wx), ny = axis(AY, h, ys, wy);
    TPremultipliedSum sum;
    for (int j = 0; j < ny; ++j) {
        if (ys[j] < 0)
            continue;
        const TColor32* row = ASource.ScanLine(ys[j]);
        for (int i = 0; i < nx; ++i)
            if (xs[i] >= 0)
                sum.Add(row[xs[i]], wx[i] * wy[j]);
    }
    return sum.Pixel();
}

} // namespace GR32Resample
