#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Moves R, G and B toward white by Amount / 255 (0..255); other amounts keep the low 8 bits of the result.
class TGR32_LightnessFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_LightnessFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_LightnessFilter"); }

    int Amount() const { return FAmount; }
    void SetAmount(int AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    int FAmount = 0;
};
