/*
 * Moves each pixel's red, green and blue away from or toward their truncated mean by Amount / 255
 * of each difference. The shifts for every difference from -255 to 255 are precomputed once per
 * paint, and alpha is kept. Amount is set through ChangeProperty and shares its key with load,
 * save and restore. Assign copies it inside one committed history change.
 */
#include "TGR32_SaturationFilter.h"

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

TGR32_SaturationFilter::TGR32_SaturationFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Насыщенность"));
}

void TGR32_SaturationFilter::SetAmount(int AValue)
{
    ChangeProperty<int, int64_t>(FAmount, AValue, QStringLiteral("Amount"));
}

void TGR32_SaturationFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_SaturationFilter*>(ASource)) {
        SetAmount(source->FAmount);
    }
    change.Commit();
}

void TGR32_SaturationFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Amount")) {
        // The 64-bit parse saturates to the int range before the cast.
        SetAmount(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    }
}

void TGR32_SaturationFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Amount"), FAmount);
}

void TGR32_SaturationFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Amount"), FAmount);
}

void TGR32_SaturationFilter::DoPaint(TBitmap32& ABuffer)
{
    // Amount * (value - mean) div 255 for every difference -255..255.
    int shift[511];
    for (int d = -255; d <= 255; ++d)
        shift[d + 255] = int(int64_t(FAmount) * d / 255);
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
            // The integer mean truncates, so r - q stays within -255..255 and indexes the table
            // safely.
            const int q = (r + g + b) / 3;
            // Example with Amount 128: r = 200, g = 100, b = 0 gives q = 100. The channels become
            // 150, 100 and 50.
            ALine[x] = (c & 0xFF000000u) | TColor32(uint8_t(q + shift[r - q + 255])) << 16 |
                       TColor32(uint8_t(q + shift[g - q + 255])) << 8 | uint8_t(q + shift[b - q + 255]);
        }
    });
}
