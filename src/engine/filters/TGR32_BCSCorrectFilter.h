#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Brightness, contrast and saturation through three tables (contrast pivots on 170). While an enabled auto-contrast
// filter is in the same list, wherever it stands, the contrast counts as 0. With all three values 0 the image is
// unchanged.
class TGR32_BCSCorrectFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_BCSCorrectFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_BCSCorrectFilter"); }

    int Brightness() const { return FBrightness; }
    void SetBrightness(int AValue);
    int Contrast() const { return FContrast; }
    void SetContrast(int AValue);
    int Saturation() const { return FSaturation; }
    void SetSaturation(int AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int FBrightness = 15;
    int FContrast = 10;
    int FSaturation = 5;
};
