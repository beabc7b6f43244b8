/*
 * Ties each resolution entry to its catalogue: construction appends it to FQuality, which then
 * owns it, and destruction takes it out again.
 */
#include "TManagerQualityPreset.h"

#include "EGR32_ZelException.h"
#include "TManagerPreset.h"

TManagerQualityPreset* TManagerQualityPreset::Create(TManagerPreset* AManager)
{
    return new TManagerQualityPreset(AManager);
}

TManagerQualityPreset::TManagerQualityPreset(TManagerPreset* AManager) : FManager(AManager)
{
    if (!FManager)
        throw EGR32_ZelException(QStringLiteral("Bad constructor from \"TManagerQualityPreset.Create\""));
    FManager->FQuality.emplace_back(this);
}

TManagerQualityPreset::~TManagerQualityPreset()
{
    // Detach releases the list's pointer instead of freeing it, since this entry is already being
    // destroyed.
    TManagerPreset::Detach(FManager->FQuality, this);
}
