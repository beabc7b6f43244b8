/*
 * A filter that recolours the image in a single hue. Its hue, saturation and luminosity are
 * history-recorded properties saved as tags of the same names. DoPaint hands them to the static
 * Colorize, which the old-photo filter also calls. Colorize builds a 100-entry colour table
 * indexed by luma and replaces each pixel's RGB from it in parallel rows, keeping alpha.
 */
#include "TGR32_ColorizeFilter.h"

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

TGR32_ColorizeFilter::TGR32_ColorizeFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Колоризация"));
}

void TGR32_ColorizeFilter::SetHue(int AValue)
{
    ChangeProperty<int, int64_t>(FHue, AValue, QStringLiteral("Hue"));
}

void TGR32_ColorizeFilter::SetSaturation(int AValue)
{
    ChangeProperty<int, int64_t>(FSaturation, AValue, QStringLiteral("Saturation"));
}

void TGR32_ColorizeFilter::SetLuminosity(double AValue)
{
    ChangeProperty<double, double>(FLuminosity, AValue, QStringLiteral("Luminosity"));
}

void TGR32_ColorizeFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_ColorizeFilter*>(ASource)) {
        SetHue(source->FHue);
        SetSaturation(source->FSaturation);
        SetLuminosity(source->FLuminosity);
    }
    change.Commit();
}

void TGR32_ColorizeFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Hue")) {
        SetHue(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Saturation")) {
        SetSaturation(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Luminosity")) {
        SetLuminosity(StrToFloatAnySep(ATag->Value()));
    }
}

void TGR32_ColorizeFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Hue"), FHue);
    AParent->AddInt(QStringLiteral("Saturation"), FSaturation);
    AParent->AddFloat(QStringLiteral("Luminosity"), FLuminosity);
}

void TGR32_ColorizeFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Hue"), FHue);
    RestoreInt(ANote, QStringLiteral("Saturation"), FSaturation);
    RestoreDouble(ANote, QStringLiteral("Luminosity"), FLuminosity);
}

void TGR32_ColorizeFilter::DoPaint(TBitmap32& ABuffer)
{
    Colorize(ABuffer, FHue, FSaturation, FLuminosity);
}

void TGR32_ColorizeFilter::Colorize(TBitmap32& ABuffer, int AHue, int ASaturation, double ALuminosity)
{
    if (ABuffer.Empty())
        return;
    // Guards for values from files: the hue is first limited to -360..719, so that one step of 360 always brings
    // it into 0..359; the value is limited to 0..99 in floating point before it is truncated (NaN gives 0).
    int h = std::clamp(AHue, -360, 719);
    if (h > 359)
        h -= 360;
    else if (h < 0)
        h += 360;
    const int s = std::clamp(ASaturation, 0, 99);
    TColor32 table[100];
    // Each table entry holds the colour for one luma step y; Luminosity scales y before it becomes
    // the value, clamped to 0..99.
    for (int y = 0; y < 100; ++y) {
        const double scaled = ALuminosity * y;
        const int v = std::isnan(scaled) ? 0 : int(TruncSon(std::clamp(scaled, 0.0, 99.0)));
        int r = v, g = v, b = v;
        if (s != 0) {
            // Integer HSV with all values in 0..99: 5940 is 99 * 60, so q and t scale s * v by the
            // hue's fraction of its 60-degree sector. Example: h 50, s 50 and v 99 give f 50, p
            // 49, q 58 and t 91, so sector 0 yields r 99, g 91, b 49.
            const int f = h % 60;
            const int p = v - s * v / 99, q = v - s * v * f / 5940, t = v - s * v * (60 - f) / 5940;
            // h is 0..359 here, so h / 60 is 0..5 and the default case is sector 5.
            switch (h / 60) {
            case 0: r = v, g = t, b = p; break;
            case 1: r = q, g = v, b = p; break;
            case 2: r = p, g = v, b = t; break;
            case 3: r = p, g = q, b = v; break;
            case 4: r = t, g = p, b = v; break;
            default: r = v, g = p, b = q; break;
            }
        }
        // Round(channel / 99 * 255): channel * 255 / 99 is never a half, so adding half a step suffices.
        auto scale = [](int AC) { return TColor32((AC * 510 + 99) / 198); };
        // Worked: scale(99) is 50589 / 198 = 255, scale(91) is 234 and scale(49) is 126.
        table[y] = scale(r) << 16 | scale(g) << 8 | scale(b);
    }
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            // The weights 21, 71 and 8 sum to 100, so white gives 25500 >> 8 = 99 and y always
            // indexes inside the table.
            const int y = (21 * RedComponent(c) + 71 * GreenComponent(c) + 8 * BlueComponent(c)) >> 8;
            ALine[x] = (c & 0xFF000000u) | table[y];
        }
    });
}
