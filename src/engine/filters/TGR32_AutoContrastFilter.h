#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Stretches each of R, G and B over 0..255 from its own minimum and maximum (a transparent pixel counts as white).
// An image whose channels already span 0..255 is left as it is; a channel with a single value becomes 0.
class TGR32_AutoContrastFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_AutoContrastFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_AutoContrastFilter"); }

    void DoPaint(TBitmap32& ABuffer) override;
};
