#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Colours the image in one hue: each pixel's luma (0..99) times Luminosity is the value of a hue, saturation and
// value colour with values 0..99 (Hue brought into 0..359 by one step of 360, Saturation limited to 0..99), scaled
// to 0..255. Alpha is kept.
class TGR32_ColorizeFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_ColorizeFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_ColorizeFilter"); }

    int Hue() const { return FHue; }
    void SetHue(int AValue);
    int Saturation() const { return FSaturation; }
    void SetSaturation(int AValue);
    double Luminosity() const { return FLuminosity; }
    void SetLuminosity(double AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }
    // The colouring of the filter with these values (also the first step of the old photo).
    static void Colorize(TBitmap32& ABuffer, int AHue, int ASaturation, double ALuminosity);

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int FHue = 50;
    int FSaturation = 50;
    double FLuminosity = 0.5;
};
