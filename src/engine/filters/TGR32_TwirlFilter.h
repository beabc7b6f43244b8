#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Twirl: the image is cleared and drawn back turned about its centre by an angle growing with the distance (Scale
// per cent of the half perimeter per pixel); pixels beyond the edges wrap around.
class TGR32_TwirlFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_TwirlFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_TwirlFilter"); }

    float Scale() const { return FScale; }
    void SetScale(float AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    float FScale = 0.01f;
};
