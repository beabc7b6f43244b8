#pragma once

#include "GR32_Zel.h"

#include <QString>

class TManagerPreset;

// A unit of length of a catalogue, by caption ("Millimetres").
class TManagerUnitsPreset
{
public:
    // A new empty entry at the end of the catalogue's list, owned by it. Raises EGR32_ZelException without a
    // catalogue.
    static TManagerUnitsPreset* Create(TManagerPreset* AManager);
    TManagerUnitsPreset(const TManagerUnitsPreset&) = delete;
    TManagerUnitsPreset& operator=(const TManagerUnitsPreset&) = delete;
    // Takes the entry out of its catalogue.
    virtual ~TManagerUnitsPreset();

    TManagerPreset* Manager() const { return FManager; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    TGR32_PageFormatUnits Value() const { return FValue; }
    void SetValue(TGR32_PageFormatUnits AValue) { FValue = AValue; }

protected:
    explicit TManagerUnitsPreset(TManagerPreset* AManager);

private:
    TManagerPreset* FManager;
    QString FCaption;
    TGR32_PageFormatUnits FValue = pfuPx;
};
