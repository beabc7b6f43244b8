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
                sat = lum < 128 ? d * 255 / sum : d * 255 / (512 - sum);
                hue = h0 / d + hueShift + base;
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
            auto channel = [m1, m2](int AX) {
                if (AX > 359)
                    AX -= 360;
                else if (AX < 0)
                    AX += 360;
                int v;
                if (AX < 60)
                    v = (m1 * 60 + (m2 - m1) * AX) / 15300;
                else if (AX < 180)
                    v = m2 / 255;
                else if (AX < 240)
                    v = (m1 * 60 + (m2 - m1) * (240 - AX)) / 15300;
                else
                    v = m1 / 255;
                return Clamp255(v);
            };
            ALine[x] = (c & 0xFF000000u) | TColor32(table[channel(hue + 120)]) << 16 |
                       TColor32(table[channel(hue)]) << 8 | table[channel(hue - 120)];
        }
    });
}
