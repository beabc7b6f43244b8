#pragma once

#include "TGR32_CoreLayer.h"

// The crop overlay: everything outside the layer's rectangle is darkened by half; the rectangle itself shows the
// page as it is.
class TGR32_CropLayer : public TGR32_CoreLayer
{
public:
    explicit TGR32_CropLayer(TGR32_LayerCollection* ACollection) : TGR32_CoreLayer(ACollection) {}
    QString ClassName() const override { return QStringLiteral("TGR32_CropLayer"); }

    void Paint(TBitmap32& ABuffer) override;
    bool DrawsBitmapAtBounds() const override { return false; }
};
