#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// R, G and B become 255 minus themselves; alpha is kept.
class TGR32_NegativeFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_NegativeFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_NegativeFilter"); }

    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }
};
