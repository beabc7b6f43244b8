/*
 * Orientation entries register themselves in their catalogue's orientation list when built and
 * remove themselves when destroyed; Create is the only public way to build one.
 */
#include "TManagerOrientationPreset.h"

#include "EGR32_ZelException.h"
#include "TManagerPreset.h"

TManagerOrientationPreset* TManagerOrientationPreset::Create(TManagerPreset* AManager)
{
    return new TManagerOrientationPreset(AManager);
}

TManagerOrientationPreset::TManagerOrientationPreset(TManagerPreset* AManager) : FManager(AManager)
{
    if (!FManager)
        throw EGR32_ZelException(QStringLiteral("Bad constructor from \"TManagerOrientationPreset.Create\""));
    FManager->FOrientation.emplace_back(this);
}

TManagerOrientationPreset::~TManagerOrientationPreset()
{
    TManagerPreset::Detach(FManager->FOrientation, this);
}
