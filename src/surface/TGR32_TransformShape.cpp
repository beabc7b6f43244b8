#include "TGR32_TransformShape.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_Shape.h"

TGR32_TransformShape::TGR32_TransformShape(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FShape(std::make_unique<TGR32_Shape>()),
      FStipple(std::make_unique<TGR32_BitmapStripple>()), FMoveHandle(std::make_unique<TGR32_BitmapHandle>()),
      FPointHandle(std::make_unique<TGR32_BitmapHandle>())
{
}
TGR32_TransformShape::~TGR32_TransformShape() = default;
void TGR32_TransformShape::SetShape(const TGR32_Shape&) {}
void TGR32_TransformShape::SetLayer(TGR32_ShapeLayer* AValue)
{
    FLayer = AValue;
}
void TGR32_TransformShape::SetHandles(TGR32_TransformShapeHandles AValue)
{
    FHandles = AValue;
}
bool TGR32_TransformShape::FindPoint(const QPointF&, int&, int&) const
{
    return false;
}
bool TGR32_TransformShape::DoHitTest(const QPointF&) const
{
    return false;
}
TZelCursor TGR32_TransformShape::CursorAt(const QPointF&) const
{
    return TZelCursor::Default;
}
bool TGR32_TransformShape::MouseDown(const TZelPointerEvent&)
{
    return false;
}
void TGR32_TransformShape::MouseMove(const QPointF&) {}
void TGR32_TransformShape::MouseUp() {}
void TGR32_TransformShape::Paint(QPainter&) const {}
void TGR32_TransformShape::LoadSonTags(TZelSonTag*) {}
void TGR32_TransformShape::SaveSonTags(TZelSonTag*) const {}
QPointF TGR32_TransformShape::ToViewport(float, float) const
{
    return {};
}
TFloatPoint TGR32_TransformShape::FromViewport(const QPointF&) const
{
    return {};
}
