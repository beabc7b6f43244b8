/*
 * Applies a page preset, which holds only texts, to a page format. The preset's sides are parsed,
 * and its unit, resolution and orientation captions are looked up among the catalogue's other
 * presets. All parsing and lookups finish before the format is touched.
 */
#include "TManagerPagePreset.h"

#include "EGR32_ZelException.h"
#include "TGR32_PageFormat.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "ZelValues.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace {

// A side of the preset: raises on text that is no number; empty when the number is no finite 32-bit float.
std::optional<float> ParseSide(const QString& AText)
{
    const double value = StrToFloatAnySep(AText);
    // The FLT_MAX test keeps the narrowing to float in range, so a huge finite double yields empty
    // instead of an out-of-range conversion.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

} // namespace

TManagerPagePreset* TManagerPagePreset::Create(TManagerPreset* AManager)
{
    return new TManagerPagePreset(AManager);
}

TManagerPagePreset::TManagerPagePreset(TManagerPreset* AManager) : FManager(AManager)
{
    if (!FManager)
        throw EGR32_ZelException(QStringLiteral("Bad constructor from \"TManagerPagePreset.Create\""));
    FManager->FPage.emplace_back(this);
}

TManagerPagePreset::~TManagerPagePreset()
{
    TManagerPreset::Detach(FManager->FPage, this);
}

void TManagerPagePreset::ReadPageFormat(TGR32_PageFormat& AFormat) const
{
    // Both sides parsed before anything changes, so a bad height does not leave a new width behind.
    const std::optional<float> width = ParseSide(FWidth);
    const std::optional<float> height = ParseSide(FHeight);

    const TManagerUnitsPreset* units = nullptr;
    // Captions compare exactly and case-sensitively, unlike TManagerPreset::IsSamePageSize. The
    // loop does not stop at a match, so the last equal caption wins.
    for (const auto& item : FManager->Units())
        if (item->Caption() == FUnits)
            units = item.get();
    const TManagerQualityPreset* quality = nullptr;
    for (const auto& item : FManager->Quality())
        if (item->Caption() == FQuality && std::isfinite(item->Value()) && item->Value() > 0)
            quality = item.get();
    const TManagerOrientationPreset* orientation = nullptr;
    for (const auto& item : FManager->Orientation())
        if (item->Caption() == FOrientation)
            orientation = item.get();

    // The previous notification state returns when the function ends, also on an exception, and
    // nothing is fired.
    TGR32_PageFormat::TSuspendRebuild suspend(AFormat);
    // Each setter records its own history step here; nothing groups them into one step as Assign
    // does.
    if (width)
        AFormat.SetWidth(*width);
    if (height)
        AFormat.SetHeight(*height);
    if (units)
        AFormat.SetUnits(units->Value());
    if (quality)
        AFormat.SetQuality(quality->Value());
    if (orientation)
        AFormat.SetOrientation(orientation->Value());
}
