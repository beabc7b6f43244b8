#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// R, G and B become the grey Round(0.3 R + 0.59 G + 0.11 B), halves to even; alpha is kept.
class TGR32_GrayScaleFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_GrayScaleFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_GrayScaleFilter"); }

    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }
    // Round(0.3 R + 0.59 G + 0.11 B) with halves to even, computed exactly in hundredths.
    static uint8_t Grey(TColor32 AColor)
    {
        const int n = 30 * RedComponent(AColor) + 59 * GreenComponent(AColor) + 11 * BlueComponent(AColor);
        const int q = n / 100, rest = n - q * 100;
        // Without a branch: on a photo the rounding goes either way at random and a branch would mostly miss.
        return uint8_t(q + int(rest > 50) + (int(rest == 50) & q));
    }
};
