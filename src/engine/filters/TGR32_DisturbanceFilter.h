#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Disturbance: every pixel takes the colour of a random point up to Scale per cent of the image's half perimeter
// away; where the point falls outside, the pixel keeps its colour. The random source can be seeded (SetRandomSeed)
// so that a picture can be repeated; otherwise every run differs.
class TGR32_DisturbanceFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_DisturbanceFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_DisturbanceFilter"); }

    float Scale() const { return FScale; }
    void SetScale(float AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    // From now on every painting uses this seed (the same seed, the same picture).
    void SetRandomSeed(uint64_t ASeed);

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    float FScale = 10.0f;
    uint64_t FRandomSeed = 0;
    bool FSeeded = false;
};
