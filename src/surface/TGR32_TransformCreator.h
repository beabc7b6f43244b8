#pragma once

#include "TGR32_ZelBandOverlay.h"

class TGR32_CoreLayer;

// Draws the rectangle of a layer being created. Complete, but no command of the editor switches it on; its
// settings are not kept.
class TGR32_TransformCreator : public TGR32_ZelBandOverlay
{
public:
    explicit TGR32_TransformCreator(TGR32_ZelSurface& ASurface);
    QString ClassName() const override { return QStringLiteral("TGR32_TransformCreator"); }

    // The layer the drawn rectangle is given to at the release (none: only the rectangle is kept).
    TGR32_CoreLayer* Layer() const { return FLayer; }
    void SetLayer(TGR32_CoreLayer* AValue) { FLayer = AValue; }
    bool IsWork() const override { return IsDrag() && Enable(); }
    // The release: the layer takes the drawn rectangle (one undo step).
    void CreateUp();

private:
    TGR32_CoreLayer* FLayer = nullptr;
};
