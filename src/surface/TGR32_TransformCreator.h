#pragma once

#include "GR32.h"
#include "TGR32_ZelOverlay.h"

class TGR32_CoreLayer;

// Draws the rectangle of a layer being created. Complete, but no command of the editor switches it on; its
// settings are not kept.
class TGR32_TransformCreator : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformCreator(TGR32_ZelSurface& ASurface);
    QString ClassName() const override { return QStringLiteral("TGR32_TransformCreator"); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    // The layer the drawn rectangle is given to at the release (none: only the rectangle is kept).
    TGR32_CoreLayer* Layer() const { return FLayer; }
    void SetLayer(TGR32_CoreLayer* AValue) { FLayer = AValue; }
    TColor32 FillColor() const { return FFillColor; }
    void SetFillColor(TColor32 AValue) { FFillColor = AValue; }
    TColor32 EdgeColor() const { return FEdgeColor; }
    void SetEdgeColor(TColor32 AValue) { FEdgeColor = AValue; }
    bool IsWork() const override { return FIsDrag && FEnable; }
    const TFloatRect& Location() const { return FLocation; }

    void CreateDown(const QPointF& APos);
    void CreateMove(const QPointF& APos);
    void CreateUp();
    void Paint(QPainter& APainter) const override;

private:
    bool FEnable = false;
    TGR32_CoreLayer* FLayer = nullptr;
    TColor32 FFillColor = 0x7FFFFFFF;
    TColor32 FEdgeColor = 0xC0000000;
    bool FIsDrag = false;
    TFloatRect FLocation;
};
