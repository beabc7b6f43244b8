#pragma once

#include "GR32_Zel.h"

#include <QString>

class TManagerPreset;

// An orientation of a catalogue, by caption ("Landscape").
class TManagerOrientationPreset
{
public:
    // A new empty entry at the end of the catalogue's list, owned by it. Raises EGR32_ZelException without a
    // catalogue.
    static TManagerOrientationPreset* Create(TManagerPreset* AManager);
    TManagerOrientationPreset(const TManagerOrientationPreset&) = delete;
    TManagerOrientationPreset& operator=(const TManagerOrientationPreset&) = delete;
    // Takes the entry out of its catalogue.
    virtual ~TManagerOrientationPreset();

    TManagerPreset* Manager() const { return FManager; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    TGR32_PageFormatOrientation Value() const { return FValue; }
    void SetValue(TGR32_PageFormatOrientation AValue) { FValue = AValue; }

protected:
    explicit TManagerOrientationPreset(TManagerPreset* AManager);

private:
    TManagerPreset* FManager;
    QString FCaption;
    TGR32_PageFormatOrientation FValue = pfoLandscape;
};
