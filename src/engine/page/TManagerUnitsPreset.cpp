/*
 * Ties each units entry to its catalogue: construction appends it to FUnits, which then owns it,
 * and destruction takes it out again.
 */
#include "TManagerUnitsPreset.h"

#include "EGR32_ZelException.h"
#include "TManagerPreset.h"

TManagerUnitsPreset* TManagerUnitsPreset::Create(TManagerPreset* AManager)
{
    return new TManagerUnitsPreset(AManager);
}

TManagerUnitsPreset::TManagerUnitsPreset(TManagerPreset* AManager) : FManager(AManager)
{
    // The throw comes before the append, so no list ever holds an entry without a catalogue.
    if (!FManager)
        throw EGR32_ZelException(QStringLiteral("Bad constructor from \"TManagerUnitsPreset.Create\""));
    FManager->FUnits.emplace_back(this);
}

TManagerUnitsPreset::~TManagerUnitsPreset()
{
    TManagerPreset::Detach(FManager->FUnits, this);
}
