/*
 * Maps each pixel to one of two colours by comparing its grey, from TGR32_GrayScaleFilter::Grey,
 * with Level. It then blends that colour into the pixel's own channels in proportion to the
 * pixel's alpha, and leaves alpha as it was. Level, AColor and BColor are set through
 * ChangeProperty with int64 history values, under keys that load, save and restore share. Assign
 * copies all three inside one history change, which is committed at the end.
 */
#include "TGR32_MonochromeFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GrayScaleFilter.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_MonochromeFilter::TGR32_MonochromeFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Монохромный"));
}

void TGR32_MonochromeFilter::SetLevel(uint8_t AValue)
{
    ChangeProperty<uint8_t, int64_t>(FLevel, AValue, QStringLiteral("Level"));
}

void TGR32_MonochromeFilter::SetAColor(TColor32 AValue)
{
    ChangeProperty<TColor32, int64_t>(FAColor, AValue, QStringLiteral("AColor"));
}

void TGR32_MonochromeFilter::SetBColor(TColor32 AValue)
{
    ChangeProperty<TColor32, int64_t>(FBColor, AValue, QStringLiteral("BColor"));
}

void TGR32_MonochromeFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_MonochromeFilter*>(ASource)) {
        SetLevel(source->FLevel);
        SetAColor(source->FAColor);
        SetBColor(source->FBColor);
    }
    change.Commit();
}

void TGR32_MonochromeFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Level")) {
        // Only the low 8 bits of the parsed number are kept, so 300 becomes 44.
        SetLevel(uint8_t(StrToIntSon(ATag->Value()) & 0xFF));
    } else if (name == QLatin1String("AColor")) {
        // The cast through uint64_t keeps the low 32 bits, so a parsed -1 becomes 0xFFFFFFFF.
        SetAColor(TColor32(uint64_t(StrToIntSon(ATag->Value()))));
    } else if (name == QLatin1String("BColor")) {
        SetBColor(TColor32(uint64_t(StrToIntSon(ATag->Value()))));
    }
}

void TGR32_MonochromeFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Level"), FLevel);
    AParent->AddColor(QStringLiteral("AColor"), FAColor);
    AParent->AddColor(QStringLiteral("BColor"), FBColor);
}

void TGR32_MonochromeFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Level"), FLevel);
    RestoreInt(ANote, QStringLiteral("AColor"), FAColor);
    RestoreInt(ANote, QStringLiteral("BColor"), FBColor);
}

void TGR32_MonochromeFilter::DoPaint(TBitmap32& ABuffer)
{
    // The properties are read once into locals that the per-line callback captures.
    const TColor32 aColor = FAColor, bColor = FBColor;
    const int level = FLevel;
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 p = ALine[x];
            // Only a grey strictly above Level takes AColor. With Level 127, a grey of 127 takes
            // BColor.
            const TColor32 c = TGR32_GrayScaleFilter::Grey(p) > level ? aColor : bColor;
            const int a = AlphaComponent(p);
            // Round(a / 255 * C + (1 - a / 255) * value), exactly: (a * C + (255 - a) * value) / 255, halves to even.
            auto mix = [a](int AC, int AV) {
                // n is at most 255 × 255 = 65025, which fits an int.
                const int n = a * AC + (255 - a) * AV;
                int q = n / 255;
                const int twice = 2 * (n % 255);
                // Example: a = 1, C = 128, V = 0 gives n = 128, q = 0 and a doubled remainder of
                // 256, which is above 255, so the result rounds up to 1.
                if (twice > 255 || (twice == 255 && (q & 1)))
                    ++q;
                return TColor32(q);
            };
            // Full opacity yields the chosen colour, and zero opacity leaves the channels as they
            // were.
            ALine[x] = (p & 0xFF000000u) | mix(RedComponent(c), RedComponent(p)) << 16 |
                       mix(GreenComponent(c), GreenComponent(p)) << 8 | mix(BlueComponent(c), BlueComponent(p));
        }
    });
}
