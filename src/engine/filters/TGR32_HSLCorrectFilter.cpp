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
#include <cstring>

// The lanes below are written with the compiler's generic vectors (GCC and Clang); elsewhere the plain loop does all.
#if defined(__GNUC__)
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

// The helpers below pass eight-lane vectors by value; they are all inlined into the one function, so the calling
// convention the compiler warns about (it differs with and without AVX) never meets another translation unit. (The
// warning comes at the end of the file, so it is left off from here on.)
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The helpers are lambdas forced inline even in unoptimised builds: called out of line, the AVX2 build would hand
// them eight-lane vectors in registers where the plain build of the lambda reads them from memory.
#define PLIMSOR_HSL_INLINE __attribute__((always_inline))

constexpr int HslLaneCount = 8;
typedef float THslFloats __attribute__((vector_size(4 * HslLaneCount)));
typedef int32_t THslInts __attribute__((vector_size(4 * HslLaneCount)));

// The correction of eight pixels at a time in singles, the same arithmetic as the whole-number form below. Every
// operand and product is a whole number below 2^24 (the largest, 60 × 255 × 255, is under 4 · 10^6), so singles hold
// them exactly. A quotient that is not whole lies at least 1 / 15300 from the next whole number (1 / 511 and 1 / 255
// for the saturation and hue), while a single's correctly rounded quotient of at most 727 errs by under
// 727 × 2^-24 ≈ 4.3 · 10^-5 (at most 255 × 2^-24 ≈ 1.5 · 10^-5 where the divisor is 15300): truncating the rounded
// quotient gives the true quotient truncated. The lightness table is i + trunc((A i + B) / 256) with A and B as
// set below, a division by a power of two, exact; so the plain and the AVX2 build (PLIMSOR_LANE_CLONES) agree. Returns
// the pixels done, a multiple of eight.
PLIMSOR_LANE_CLONES int HslLanes(uint32_t* ALine, int AWidth, int AHueShift, int ASatScale, int ALight)
{
    using F = THslFloats;
    using I = THslInts;
    const auto toFloat = [](I AValue) PLIMSOR_HSL_INLINE { return __builtin_convertvector(AValue, F); };
    // Toward zero, as the whole-number division rounds.
    const auto trunc = [](F AValue) PLIMSOR_HSL_INLINE {
        return __builtin_convertvector(__builtin_convertvector(AValue, I), F);
    };
    const auto min = [](F A, F B) PLIMSOR_HSL_INLINE { return A < B ? A : B; };
    const auto max = [](F A, F B) PLIMSOR_HSL_INLINE { return A > B ? A : B; };
    const auto clamp = [&](F AValue, float ALow, float AHigh)
                           PLIMSOR_HSL_INLINE { return min(max(AValue, F{} + ALow), F{} + AHigh); };
    const auto wrap = [](F AAngle) PLIMSOR_HSL_INLINE {
        AAngle = AAngle > 359.0f ? AAngle - 360.0f : AAngle;
        return AAngle < 0.0f ? AAngle + 360.0f : AAngle;
    };
    // Darker: i - floor(i |L| / 256) = i + trunc(L i / 256). Lighter: i + floor(L (255 - i) / 256).
    const float lightA = float(ALight < 0 ? ALight : -ALight), lightB = float(ALight < 0 ? 0 : 255 * ALight);
    const float hueShift = float(AHueShift), satScale = float(ASatScale);
    int x = 0;
    for (; x + HslLaneCount <= AWidth; x += HslLaneCount) {
        I px;
        std::memcpy(&px, ALine + x, sizeof px);
        const F r = toFloat((px >> 16) & 0xFF), g = toFloat((px >> 8) & 0xFF), b = toFloat(px & 0xFF);
        // The largest channel, green before red before blue on ties as in the plain form.
        const I redMax = g < r;
        F mx = redMax ? r : g;
        F base = redMax ? F{} : F{} + 120.0f;
        F h0 = redMax ? g - b : b - r;
        const I blueMax = b > mx;
        mx = blueMax ? b : mx;
        base = blueMax ? F{} + 240.0f : base;
        h0 = (blueMax ? r - g : h0) * 60.0f;
        const F mn = min(min(r, g), b);
        const F sum = mx + mn, d = mx - mn;
        const F lum = trunc(sum * 0.5f);
        const I dark = sum < 256.0f; // lum < 128
        // A grey pixel (d = 0) gets saturation 0 here, as the plain form sets it; the divisors are kept from 0.
        const F den = max(dark ? sum : 512.0f - sum, F{} + 1.0f);
        F sat = trunc(d * 255.0f / den);
        const F hue = wrap(trunc(h0 / max(d, F{} + 1.0f)) + hueShift + base);
        sat = clamp(sat + trunc(sat * satScale / 255.0f), 0.0f, 255.0f);
        const I grey = sat == 0.0f;
        const F m2 = dark ? lum * (sat + 255.0f) : (lum + sat) * 255.0f - lum * sat;
        const F m1 = 511.0f * lum - m2;
        const F m160 = m1 * 60.0f, dm = m2 - m1;
        const auto channel = [&](float AOffset) PLIMSOR_HSL_INLINE {
            const F a = wrap(hue + AOffset);
            const F weight = clamp(min(a, 240.0f - a), 0.0f, 60.0f);
            F v = clamp(trunc((m160 + dm * weight) / 15300.0f), 0.0f, 255.0f);
            v = grey ? lum : v;
            v = v + trunc((lightA * v + lightB) * (1.0f / 256.0f));
            return __builtin_convertvector(v, I);
        };
        const I out = (px & int32_t(0xFF000000u)) | channel(120.0f) << 16 | channel(0.0f) << 8 | channel(-120.0f);
        std::memcpy(ALine + x, &out, sizeof out);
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
