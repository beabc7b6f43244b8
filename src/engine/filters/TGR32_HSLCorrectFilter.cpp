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
        for (int x = 0; x < AWidth; ++x) {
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
