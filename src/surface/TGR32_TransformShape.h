#pragma once

#include "GR32.h"
#include "TGR32_ZelOverlay.h"

#include <memory>

class TGR32_BitmapHandle;
class TGR32_BitmapStripple;
class TGR32_Shape;
class TGR32_ShapeLayer;

enum TGR32_TransformShapeDragState { tsdsNone, tsdsMovePoint };
enum TGR32_TransformShapeHandle { tshNormal = 1 << 0, tshSelect = 1 << 1, tshCenter = 1 << 2 };
using TGR32_TransformShapeHandles = int; // a set of TGR32_TransformShapeHandle bits (8 bits stored)

// Edits the points of a shape layer's outline: a handle on every point of the shape's polygon, dragged one at a
// time. Complete, but no command of the editor switches it on; of its settings only "Handles" is kept.
class TGR32_TransformShape : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformShape(TGR32_ZelSurface& ASurface);
    ~TGR32_TransformShape() override;
    QString ClassName() const override { return QStringLiteral("TGR32_TransformShape"); }

    TGR32_Shape& Shape() const { return *FShape; }
    // Copies AShape into the edited shape.
    void SetShape(const TGR32_Shape& AShape);
    TGR32_ShapeLayer* Layer() const { return FLayer; }
    // The shape layer whose rectangle the points are placed in; the editor shows while one is set.
    void SetLayer(TGR32_ShapeLayer* AValue);
    TGR32_TransformShapeHandles Handles() const { return FHandles; }
    void SetHandles(TGR32_TransformShapeHandles AValue);
    TColor32 FrameColor() const { return FFrameColor; }
    TGR32_TransformShapeDragState DragState() const { return FDragState; }
    bool IsWork() const override { return FIsDrag; }
    TGR32_BitmapStripple& Stipple() const { return *FStipple; }
    TGR32_BitmapHandle& MoveHandle() const { return *FMoveHandle; }
    TGR32_BitmapHandle& PointHandle() const { return *FPointHandle; }

    // The figure and point under a viewport point; false when none.
    bool FindPoint(const QPointF& APos, int& AFigure, int& APoint) const;
    bool DoHitTest(const QPointF& APos) const override;
    TZelCursor CursorAt(const QPointF& APos) const override;
    bool MouseDown(const TZelPointerEvent& AEvent) override;
    void MouseMove(const QPointF& APos);
    void MouseUp();
    void Paint(QPainter& APainter) const override;

    void LoadSonTags(TZelSonTag* AParent) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

private:
    // Points of the shape's polygon (its bounds stretched over the layer's turned rectangle) to viewport and back.
    bool Frame(double& AMinX, double& AMinY, double& AW, double& AH) const;
    QPointF ToViewport(double AX, double AY) const;
    bool FromViewport(const QPointF& APos, double& AX, double& AY) const;

    TColor32 FFrameColor = 0xFF7F7F7F;
    std::unique_ptr<TGR32_Shape> FShape;
    TGR32_ShapeLayer* FLayer = nullptr;
    int FDragFigureIndex = -1;
    int FDragPointIndex = -1;
    TGR32_TransformShapeDragState FDragState = tsdsNone;
    TGR32_TransformShapeHandles FHandles = 7;
    std::unique_ptr<TGR32_BitmapStripple> FStipple;
    std::unique_ptr<TGR32_BitmapHandle> FMoveHandle;
    std::unique_ptr<TGR32_BitmapHandle> FPointHandle;
    bool FIsDrag = false;
    QPointF FMouseShift;
    // The polygon's bounds when the drag began: the mapping stays put while the dragged point moves them.
    double FDragFrame[4] = {0, 0, 1, 1};
};
