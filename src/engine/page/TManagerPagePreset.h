#pragma once

#include <QString>

class TGR32_PageFormat;
class TManagerPreset;

// A ready page format of a catalogue. Width and height are the texts the file holds (either decimal separator);
// units, resolution and orientation are captions of the catalogue's unit, resolution and orientation presets.
class TManagerPagePreset
{
public:
    // A new empty preset at the end of the catalogue's pages, owned by it. Raises EGR32_ZelException without a
    // catalogue.
    static TManagerPagePreset* Create(TManagerPreset* AManager);
    TManagerPagePreset(const TManagerPagePreset&) = delete;
    TManagerPagePreset& operator=(const TManagerPagePreset&) = delete;
    // Takes the preset out of its catalogue.
    virtual ~TManagerPagePreset();

    TManagerPreset* Manager() const { return FManager; }
    int Group() const { return FGroup; }
    void SetGroup(int AValue) { FGroup = AValue; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    const QString& Width() const { return FWidth; }
    void SetWidth(const QString& AValue) { FWidth = AValue; }
    const QString& Height() const { return FHeight; }
    void SetHeight(const QString& AValue) { FHeight = AValue; }
    const QString& Units() const { return FUnits; }
    void SetUnits(const QString& AValue) { FUnits = AValue; }
    const QString& Quality() const { return FQuality; }
    void SetQuality(const QString& AValue) { FQuality = AValue; }
    const QString& Orientation() const { return FOrientation; }
    void SetOrientation(const QString& AValue) { FOrientation = AValue; }

    // Applies the preset to AFormat with its notifications suspended (and none fired: the caller rebuilds). Width
    // and height are parsed tolerantly; text that is no number raises EGR32_ZelException before anything changes,
    // a number that is not finite leaves that side as it was. Units, resolution and orientation come from the
    // catalogue's presets whose caption equals the preset's text exactly (the last match wins); with no match
    // (or a match whose resolution is not above 0) that property stays as it was.
    void ReadPageFormat(TGR32_PageFormat& AFormat) const;

protected:
    explicit TManagerPagePreset(TManagerPreset* AManager);

private:
    TManagerPreset* FManager;
    int FGroup = 0;
    QString FCaption;
    QString FWidth;
    QString FHeight;
    QString FUnits;
    QString FQuality;
    QString FOrientation;
};
