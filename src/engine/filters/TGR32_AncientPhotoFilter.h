#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// The old photo: the image is colourised (see TGR32_ColorizeFilter) and laid on an aged paper picture,
// "Filter/AncientPhoto/<Big or Smile>/<ImageIndex>.jpg" stretched over it (the large paper while the list paints for
// output). With DrawPaper the paper's dark areas take PaperColor; without, they become transparent.
class TGR32_AncientPhotoFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_AncientPhotoFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_AncientPhotoFilter"); }

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AValue);
    bool DrawPaper() const { return FDrawPaper; }
    void SetDrawPaper(bool AValue);
    TColor32 PaperColor() const { return FPaperColor; }
    void SetPaperColor(TColor32 AValue);
    int Hue() const { return FHue; }
    void SetHue(int AValue);
    int Saturation() const { return FSaturation; }
    void SetSaturation(int AValue);
    double Luminosity() const { return FLuminosity; }
    void SetLuminosity(double AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    // The resource name of a paper picture.
    static QString PaperName(int AImageIndex, bool AForOutput);

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int FImageIndex = 1;
    bool FDrawPaper = true;
    TColor32 FPaperColor = 0xFFFFFFFFu;
    int FHue = 50;
    int FSaturation = 50;
    double FLuminosity = 0.5;
};
