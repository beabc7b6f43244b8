#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Pushes each channel away from the mean of its neighbourhood (a square of Neighbourhood div 2 pixels around it,
// without the pixel's own row and column) by Intensity / 10. The result is opaque.
class TGR32_SharpenFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_SharpenFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_SharpenFilter"); }

    int Intensity() const { return FIntensity; }
    void SetIntensity(int AValue);
    int Neighbourhood() const { return FNeighbourhood; }
    void SetNeighbourhood(int AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int FIntensity = 20;
    int FNeighbourhood = 10;
};
