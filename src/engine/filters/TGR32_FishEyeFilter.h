#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Fish-eye: the image is cleared and drawn back through the fish-eye reverse mapping, which bulges the largest
// centred circle (or ellipse of the image's proportions). Scale is kept, saved and undone but does not change the
// picture.
class TGR32_FishEyeFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_FishEyeFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_FishEyeFilter"); }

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
