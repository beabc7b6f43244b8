#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Blur: a TGausianBlur whose radius is Radius per cent of the image's half perimeter, rounded and limited to 1..248
// (1 leaves the image as it is). KernelSize is kept, saved and undone; the kernel always has 2 x radius + 1 taps.
class TGR32_GausianBlurFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_GausianBlurFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_GausianBlurFilter"); }

    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    int KernelSize() const { return FKernelSize; }
    void SetKernelSize(int AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    // The blur radius of the filter on an image of that size.
    static int BlurRadius(float ARadius, int AWidth, int AHeight);

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    float FRadius = 0.1f;
    int FKernelSize = 3;
};
