#pragma once

#include "GR32.h"

#include <QString>

#include <vector>

class TBitmap32;
class TZelSonTag;

// The dash pattern of selection outlines: colours stepped through along a line, Step colours a pixel, starting at
// Counter. Stored in stipple files (root "Stripple": one "Pattern" per colour, then "Step" and "Counter").
class TGR32_BitmapStripple
{
public:
    TGR32_BitmapStripple() = default;

    void Assign(const TGR32_BitmapStripple& ASource);
    void Attach(const TGR32_BitmapStripple& ASource) { Assign(ASource); }
    // Makes this the buffer's stipple pattern (nothing for an empty pattern).
    void Apply(TBitmap32& ABuffer) const;

    const std::vector<TColor32>& Pattern() const { return FPattern; }
    void SetPatternArray(const std::vector<TColor32>& AValues) { FPattern = AValues; }
    float Counter() const { return FCounter; }
    void SetCounter(float AValue) { FCounter = AValue; }
    float Step() const { return FStep; }
    void SetStep(float AValue) { FStep = AValue; }

    bool LoadSon(const QString& AName);
    bool SaveSon(const QString& AName) const;
    void LoadSonTags(const TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    virtual void LoadSonTagsUnknown(const TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    std::vector<TColor32> FPattern;
    float FCounter = 0;
    float FStep = 1;
};
