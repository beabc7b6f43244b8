#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Moves R, G and B away from 127 by Amount / 255 of their distance to it, limited to 0..255.
class TGR32_ContrastFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_ContrastFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_ContrastFilter"); }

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
