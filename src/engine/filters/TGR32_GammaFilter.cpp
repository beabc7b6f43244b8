/*
 * Applies gamma correction to red, green and blue through a 256-entry table built on each paint
 * from the limited Gamma, and keeps alpha. SetGamma goes through ChangeProperty under the key
 * "Gamma", the same key that load, save and restore use. Assign opens a history change before
 * copying the base properties and Gamma, and commits it only after both.
 */
#include "TGR32_GammaFilter.h"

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

TGR32_GammaFilter::TGR32_GammaFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Гамма"));
}

void TGR32_GammaFilter::SetGamma(float AValue)
{
    ChangeProperty<float, float>(FGamma, AValue, QStringLiteral("Gamma"));
}

void TGR32_GammaFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    // A source of another filter type gets only the base properties copied.
    if (const auto* source = dynamic_cast<const TGR32_GammaFilter*>(ASource)) {
        SetGamma(source->FGamma);
    }
    change.Commit();
}

void TGR32_GammaFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Gamma")) {
        // The text is parsed with either decimal separator, then narrowed to a single.
        SetGamma(ToSingle(StrToFloatAnySep(ATag->Value())));
    }
}

void TGR32_GammaFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Gamma"), FGamma);
}

void TGR32_GammaFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Gamma"), FGamma);
}

void TGR32_GammaFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    // A guard: Gamma from a file is limited to 0.01..7 in floating point (NaN counts as 1).
    const double gamma = std::isnan(FGamma) ? 1.0 : std::clamp(double(FGamma), 0.01, 7.0);
    uint8_t table[256];
    // Black stays black for every gamma, so the loop below starts at 1.
    table[0] = 0;
    for (int i = 1; i < 256; ++i)
        table[i] = uint8_t(Clamp255(RoundHalfEven(255 * std::pow(i / 255.0, 1 / gamma))));
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            // The alpha byte is masked through unchanged, and each colour byte is replaced by its
            // table entry.
            ALine[x] = (c & 0xFF000000u) | TColor32(table[RedComponent(c)]) << 16 |
                       TColor32(table[GreenComponent(c)]) << 8 | table[BlueComponent(c)];
        }
    });
}
