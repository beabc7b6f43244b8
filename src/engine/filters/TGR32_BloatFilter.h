#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Bloat: the image is cleared and drawn back through the bloat reverse mapping with the power Scale (negative values
// pinch).
class TGR32_BloatFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_BloatFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_BloatFilter"); }

    float Scale() const { return FScale; }
    void SetScale(float AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    float FScale = 0.5f;
};
