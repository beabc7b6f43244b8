#include "TGR32_HSLCorrectFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PLIMSOR_HSL_LANES 1
#endif

TGR32_HSLCorrectFilter::TGR32_HSLCorrectFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Оттенки"));
}

void TGR32_HSLCorrectFilter::SetHue(int16_t AValue)
{
    ChangeProperty<int16_t, int64_t>(FHue, std::clamp<int16_t>(AValue, -180, 180), QStringLiteral("Hue"));
}

void TGR32_HSLCorrectFilter::SetSaturation(int16_t AValue)
{
    ChangeProperty<int16_t, int64_t>(FSaturation, std::clamp<int16_t>(AValue, -255, 255), QStringLiteral("Saturation"));
}

void TGR32_HSLCorrectFilter::SetLightness(int16_t AValue)
{
    ChangeProperty<int16_t, int64_t>(FLightness, std::clamp<int16_t>(AValue, -255, 255), QStringLiteral("Lightness"));
}

void TGR32_HSLCorrectFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_HSLCorrectFilter*>(ASource)) {
        SetHue(source->FHue);
        SetSaturation(source->FSaturation);
        SetLightness(source->FLightness);
    }
    change.Commit();
}

void TGR32_HSLCorrectFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Hue")) {
        SetHue(int16_t(std::clamp<int64_t>(StrToIntSon(ATag->Value()), -32768, 32767)));
    } else if (name == QLatin1String("Saturation")) {
        SetSaturation(int16_t(std::clamp<int64_t>(StrToIntSon(ATag->Value()), -32768, 32767)));
    } else if (name == QLatin1String("Lightness")) {
        SetLightness(int16_t(std::clamp<int64_t>(StrToIntSon(ATag->Value()), -32768, 32767)));
    }
}

void TGR32_HSLCorrectFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Hue"), FHue);
    AParent->AddInt(QStringLiteral("Saturation"), FSaturation);
    AParent->AddInt(QStringLiteral("Lightness"), FLightness);
}

void TGR32_HSLCorrectFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Hue"), FHue);
    RestoreInt(ANote, QStringLiteral("Saturation"), FSaturation);
    RestoreInt(ANote, QStringLiteral("Lightness"), FLightness);
}

namespace {

// Quotients by multiplication, exact: for 0 <= N and N * D < 2^K, N * (floor(2^K / D) + 1) >> K is N / D (the
// reciprocal's excess, N / 2^K, stays below the 1 / D that separates N / D from the next integer). The hue divides
// at most 255 * 60 by 1..255 (K = 24), the saturation at most 255 * 255 by 1..511 (K = 32).
struct THslReciprocals {
    uint64_t Hue[256];
    uint64_t Sat[512];
    // The weight of the upper lightness term per hue angle from -120 to 479 (wrapped into 0..359): the hue ramps
    // up over 0..59, holds 60..179, ramps down over 180..239 and is 0 beyond. (60 * M2) / 15300 is M2 / 255 and
    // (60 * M1) / 15300 is M1 / 255, so one expression serves every sector.
    int16_t Weight[600];

    THslReciprocals()
    {
        Hue[0] = Sat[0] = 0;
        for (uint64_t d = 1; d < 256; ++d)
            Hue[d] = (uint64_t(1) << 24) / d + 1;
        for (uint64_t d = 1; d < 512; ++d)
            Sat[d] = (uint64_t(1) << 32) / d + 1;
        for (int i = 0; i < 600; ++i) {
            int a = i - 120;
            if (a > 359)
                a -= 360;
            else if (a < 0)
                a += 360;
            Weight[i] = int16_t(a < 60 ? a : a < 180 ? 60 : a < 240 ? 240 - a : 0);
        }
    }
};

const THslReciprocals& Reciprocals()
{
    static const THslReciprocals reciprocals;
    return reciprocals;
}

#ifdef PLIMSOR_HSL_LANES

// The correction of four pixels at a time in singles, the same arithmetic as the whole-number form below. Every
// operand and product is a whole number below 2^24 (the largest, 60 × 255 × 255, is under 4 · 10^6), so singles hold
// them exactly. A quotient that is not whole lies at least 1 / 15300 from the next whole number (1 / 511 and 1 / 255
// for the saturation and hue), while a single's correctly rounded quotient of at most 727 errs by under
// 727 × 2^-24 ≈ 4.3 · 10^-5 (at most 255 × 2^-24 ≈ 1.5 · 10^-5 where the divisor is 15300): truncating the rounded
// quotient gives the true quotient truncated. The lightness table is i + trunc((A i + B) / 256) with A and B as
// set below, a division by a power of two, exact. Returns the pixels done, a multiple of four.
int HslLanes(uint32_t* ALine, int AWidth, int AHueShift, int ASatScale, int ALight)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), c60 = _mm_set1_ps(60.0f), c120 = _mm_set1_ps(120.0f),
                 c240 = _mm_set1_ps(240.0f), c255 = _mm_set1_ps(255.0f), c256 = _mm_set1_ps(256.0f),
                 c359 = _mm_set1_ps(359.0f), c360 = _mm_set1_ps(360.0f), c511 = _mm_set1_ps(511.0f),
                 c512 = _mm_set1_ps(512.0f), c15300 = _mm_set1_ps(15300.0f), half = _mm_set1_ps(0.5f),
                 inv256 = _mm_set1_ps(1.0f / 256.0f);
    const __m128 hueShift = _mm_set1_ps(float(AHueShift)), satScale = _mm_set1_ps(float(ASatScale));
    // Darker: i - floor(i |L| / 256) = i + trunc(L i / 256). Lighter: i + floor(L (255 - i) / 256).
    const __m128 lightA = _mm_set1_ps(float(ALight < 0 ? ALight : -ALight)),
                 lightB = _mm_set1_ps(float(ALight < 0 ? 0 : 255 * ALight));
    const __m128i byte = _mm_set1_epi32(0xFF), alpha = _mm_set1_epi32(int(0xFF000000u));
    const auto select = [](__m128 AMask, __m128 AYes, __m128 ANo) {
        return _mm_or_ps(_mm_and_ps(AMask, AYes), _mm_andnot_ps(AMask, ANo));
    };
    const auto trunc = [](__m128 AValue) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(AValue)); };
    const auto clamp = [](__m128 AValue, __m128 ALow, __m128 AHigh) {
        return _mm_min_ps(_mm_max_ps(AValue, ALow), AHigh);
    };
    const auto wrap = [&](__m128 AAngle) {
        AAngle = _mm_sub_ps(AAngle, _mm_and_ps(_mm_cmpgt_ps(AAngle, c359), c360));
        return _mm_add_ps(AAngle, _mm_and_ps(_mm_cmplt_ps(AAngle, zero), c360));
    };
    int x = 0;
    for (; x + 4 <= AWidth; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ALine + x));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 16), byte));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8), byte));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(px, byte));
        // The largest channel, green before red before blue on ties as in the plain form.
        const __m128 redMax = _mm_cmplt_ps(g, r);
        __m128 mx = _mm_max_ps(g, r);
        __m128 base = _mm_andnot_ps(redMax, c120);
        __m128 h0 = select(redMax, _mm_sub_ps(g, b), _mm_sub_ps(b, r));
        const __m128 blueMax = _mm_cmpgt_ps(b, mx);
        mx = _mm_max_ps(mx, b);
        base = select(blueMax, c240, base);
        h0 = _mm_mul_ps(select(blueMax, _mm_sub_ps(r, g), h0), c60);
        const __m128 mn = _mm_min_ps(_mm_min_ps(r, g), b);
        const __m128 sum = _mm_add_ps(mx, mn), d = _mm_sub_ps(mx, mn);
        const __m128 lum = trunc(_mm_mul_ps(sum, half));
        const __m128 dark = _mm_cmplt_ps(sum, c256); // lum < 128
        // A grey pixel (d = 0) gets saturation 0 here, as the plain form sets it; the divisors are kept from 0.
        const __m128 den = _mm_max_ps(select(dark, sum, _mm_sub_ps(c512, sum)), one);
        __m128 sat = trunc(_mm_div_ps(_mm_mul_ps(d, c255), den));
        const __m128 hue = wrap(_mm_add_ps(_mm_add_ps(trunc(_mm_div_ps(h0, _mm_max_ps(d, one))), hueShift), base));
        sat = _mm_add_ps(sat, trunc(_mm_div_ps(_mm_mul_ps(sat, satScale), c255)));
        sat = clamp(sat, zero, c255);
        const __m128 grey = _mm_cmpeq_ps(sat, zero);
        const __m128 m2 = select(dark, _mm_mul_ps(lum, _mm_add_ps(sat, c255)),
                                 _mm_sub_ps(_mm_mul_ps(_mm_add_ps(lum, sat), c255), _mm_mul_ps(lum, sat)));
        const __m128 m1 = _mm_sub_ps(_mm_mul_ps(c511, lum), m2);
        const __m128 m160 = _mm_mul_ps(m1, c60), dm = _mm_sub_ps(m2, m1);
        const auto channel = [&](__m128 AOffset) {
            const __m128 a = wrap(_mm_add_ps(hue, AOffset));
            const __m128 weight = clamp(_mm_min_ps(a, _mm_sub_ps(c240, a)), zero, c60);
            __m128 v = clamp(trunc(_mm_div_ps(_mm_add_ps(m160, _mm_mul_ps(dm, weight)), c15300)), zero, c255);
            v = select(grey, lum, v);
            v = _mm_add_ps(v, trunc(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(lightA, v), lightB), inv256)));
            return _mm_cvttps_epi32(v);
        };
        const __m128i out =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(px, alpha), _mm_slli_epi32(channel(c120), 16)),
                         _mm_or_si128(_mm_slli_epi32(channel(zero), 8), channel(_mm_sub_ps(zero, c120))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ALine + x), out);
    }
    return x;
}

#endif

} // namespace

void TGR32_HSLCorrectFilter::DoPaint(TBitmap32& ABuffer)
{
    const int hueShift = std::clamp<int>(FHue, -180, 180);
    int satScale = std::clamp<int>(FSaturation, -255, 255);
    const int light = std::clamp<int>(FLightness, -255, 255);
    if (satScale > 0)
        satScale = int(RoundHalfEven(std::pow(satScale / 25.5, 1.7) * 14.5));
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(Clamp255(light < 0 ? i - ((i * -light) >> 8) : i + ((light * (255 - i)) >> 8)));
    const THslReciprocals& rec = Reciprocals();
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        int x = 0;
#ifdef PLIMSOR_HSL_LANES
        x = HslLanes(ALine, AWidth, hueShift, satScale, light);
#endif
        for (; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
            int mx = g, base = 120, h0 = (b - r) * 60;
            if (g < r) {
                mx = r;
                base = 0;
                h0 = (g - b) * 60;
            }
            if (b > mx) {
                mx = b;
                base = 240;
                h0 = (r - g) * 60;
            }
            const int mn = std::min({r, g, b});
            const int sum = mx + mn, d = mx - mn, lum = sum / 2;
            int hue = hueShift, sat = 0;
            if (d != 0) {
                // d * 255 / sum or / (512 - sum), and h0 / d rounded toward zero, by the reciprocals.
                const int den = lum < 128 ? sum : 512 - sum;
                sat = int((uint64_t(d * 255) * rec.Sat[den]) >> 32);
                const int h = int((uint64_t(std::abs(h0)) * rec.Hue[d]) >> 24);
                hue = (h0 < 0 ? -h : h) + hueShift + base;
                sat = sat + sat * satScale / 255;
            }
            sat = Clamp255(sat);
            if (hue > 359)
                hue -= 360;
            else if (hue < 0)
                hue += 360;
            if (sat == 0) {
                const TColor32 v = table[lum];
                ALine[x] = (c & 0xFF000000u) | v << 16 | v << 8 | v;
                continue;
            }
            const int m2 = lum < 128 ? lum * (sat + 255) : (lum + sat) * 255 - lum * sat;
            const int m1 = 511 * lum - m2;
            const int m160 = m1 * 60, dm = m2 - m1;
            const int16_t* weight = rec.Weight + 120 + hue;
            auto channel = [&](int AOffset) { return table[Clamp255((m160 + dm * weight[AOffset]) / 15300)]; };
            ALine[x] = (c & 0xFF000000u) | TColor32(channel(120)) << 16 | TColor32(channel(0)) << 8 | channel(-120);
        }
    });
}
