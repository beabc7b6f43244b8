/*
 * Darkens R, G and B of each pixel by Amount/255 of the channel's own value through a 256-entry
 * table, keeping alpha; Amount is recorded in the history, saved as the "Amount" tag and restored
 * straight from notes.
 */
#include "TGR32_DarknessFilter.h"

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

TGR32_DarknessFilter::TGR32_DarknessFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Затемнить"));
}

void TGR32_DarknessFilter::SetAmount(int AValue)
{
    // Recorded as a 64-bit integer, the form RestoreInt reads back.
    ChangeProperty<int, int64_t>(FAmount, AValue, QStringLiteral("Amount"));
}

void TGR32_DarknessFilter::Assign(const TGR32_CoreFilter* ASource)
{
    // Caption, enable flag and Amount become one history step, closed by Commit.
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_DarknessFilter*>(ASource)) {
        SetAmount(source->FAmount);
    }
    change.Commit();
}

void TGR32_DarknessFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Amount")) {
        // Clamped to the int range before narrowing, so an oversized number in a file saturates
        // instead of wrapping.
        SetAmount(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    }
}

void TGR32_DarknessFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Amount"), FAmount);
}

void TGR32_DarknessFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Amount"), FAmount);
}

void TGR32_DarknessFilter::DoPaint(TBitmap32& ABuffer)
{
    uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uint8_t(v - int64_t(FAmount) * v / 255);
    ApplyTable(ABuffer, table);
}
