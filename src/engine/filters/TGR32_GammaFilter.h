#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Gamma correction of R, G and B through a table; Gamma is limited to 0.01..7 and 1 leaves the image unchanged.
class TGR32_GammaFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_GammaFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_GammaFilter"); }

    float Gamma() const { return FGamma; }
    void SetGamma(float AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    float FGamma = 1.0f;
};
