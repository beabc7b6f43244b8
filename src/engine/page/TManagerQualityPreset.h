#pragma once

#include <QString>

class TManagerPreset;

// A resolution of a catalogue, by caption ("300 dpi"), in dots per inch.
class TManagerQualityPreset
{
public:
    // A new empty entry at the end of the catalogue's list, owned by it. Raises EGR32_ZelException without a
    // catalogue.
    static TManagerQualityPreset* Create(TManagerPreset* AManager);
    TManagerQualityPreset(const TManagerQualityPreset&) = delete;
    TManagerQualityPreset& operator=(const TManagerQualityPreset&) = delete;
    // Takes the entry out of its catalogue.
    virtual ~TManagerQualityPreset();

    TManagerPreset* Manager() const { return FManager; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    float Value() const { return FValue; }
    void SetValue(float AValue) { FValue = AValue; }

protected:
    explicit TManagerQualityPreset(TManagerPreset* AManager);

private:
    TManagerPreset* FManager;
    QString FCaption;
    float FValue = 0;
};
