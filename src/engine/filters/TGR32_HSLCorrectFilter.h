#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Hue, saturation and lightness correction in integer arithmetic: each pixel goes to hue, saturation and lightness,
// is shifted by Hue (-180..180), scaled by Saturation (-255..255, positive values on a steep curve) and comes back
// through a lightness table (Lightness -255..255). The setters limit the values to those ranges.
class TGR32_HSLCorrectFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_HSLCorrectFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_HSLCorrectFilter"); }

    int16_t Hue() const { return FHue; }
    void SetHue(int16_t AValue);
    int16_t Saturation() const { return FSaturation; }
    void SetSaturation(int16_t AValue);
    int16_t Lightness() const { return FLightness; }
    void SetLightness(int16_t AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int16_t FHue = 15;
    int16_t FSaturation = 10;
    int16_t FLightness = 5;
};
