#include "TGR32_TransformLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"

TGR32_TransformLayer::TGR32_TransformLayer(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FStipple(std::make_unique<TGR32_BitmapStripple>())
{
    for (auto* h :
         {&FSubMoveHandle, &FMoveHandle, &FRotateHandle, &FTLCornerHandle, &FTRCornerHandle, &FBRCornerHandle,
          &FBLCornerHandle, &FTSideHandle, &FRSideHandle, &FBSideHandle, &FLSideHandle, &FHighlightPointHandle})
        *h = std::make_unique<TGR32_BitmapHandle>();
}
TGR32_TransformLayer::~TGR32_TransformLayer() = default;
void TGR32_TransformLayer::SetLayer(TGR32_CoreLayer* AValue)
{
    FLayer = AValue;
}
bool TGR32_TransformLayer::IsWork() const
{
    return false;
}
void TGR32_TransformLayer::SwapDragMode(bool) {}
TGR32_TransformLayerDragState TGR32_TransformLayer::GetDragState(const QPointF&, TZelCursor*) const
{
    return tldsNone;
}
bool TGR32_TransformLayer::DoHitTest(const QPointF&) const
{
    return false;
}
TZelCursor TGR32_TransformLayer::CursorAt(const QPointF&) const
{
    return TZelCursor::Default;
}
bool TGR32_TransformLayer::MouseDown(const TZelPointerEvent&)
{
    return false;
}
void TGR32_TransformLayer::MouseMove(const QPointF&) {}
void TGR32_TransformLayer::MouseUp(TZelMouseButton) {}
void TGR32_TransformLayer::Build() {}
void TGR32_TransformLayer::Paint(QPainter&) const {}
TGR32_CoreLayerDragState TGR32_TransformLayer::ResizeByDragMode(const TFloatPoint&, TFloatRect&)
{
    return cldsNone;
}
void TGR32_TransformLayer::SetAngle(float AValue)
{
    FAngle = AValue;
}
void TGR32_TransformLayer::SetAngleStep(float AValue)
{
    FAngleStep = AValue;
}
void TGR32_TransformLayer::SetAngleNoise(float AValue)
{
    FAngleNoise = AValue;
}
void TGR32_TransformLayer::SetCropped(bool AValue)
{
    FCropped = AValue;
}
void TGR32_TransformLayer::SetFliped(bool AValue)
{
    FFliped = AValue;
}
void TGR32_TransformLayer::SetOutOfPage(bool AValue)
{
    FOutOfPage = AValue;
}
void TGR32_TransformLayer::SetGuideDraw(bool AValue)
{
    FGuideDraw = AValue;
}
void TGR32_TransformLayer::SetGuideLength(float AValue)
{
    FGuideLength = AValue;
}
void TGR32_TransformLayer::SetPrimaryDragMode(TGR32_TransformLayerDragMode AValue)
{
    FPrimaryDragMode = AValue;
}
void TGR32_TransformLayer::SetSecondaryDragMode(TGR32_TransformLayerDragMode AValue)
{
    FSecondaryDragMode = AValue;
}
void TGR32_TransformLayer::SetMinSize(const TFloatPoint&)
{
    FMinSize = {2, 2};
}
void TGR32_TransformLayer::SetHandles(TGR32_TransformLayerHandles AValue)
{
    FHandles = AValue;
}
void TGR32_TransformLayer::SetRotateOffset(float AValue)
{
    FRotateOffset = AValue;
}
void TGR32_TransformLayer::SetRefreshDrag(bool AValue)
{
    FRefreshDrag = AValue;
}
void TGR32_TransformLayer::SetRefreshRotate(bool AValue)
{
    FRefreshRotate = AValue;
}
void TGR32_TransformLayer::ClearHighlights() {}
bool TGR32_TransformLayer::IsMagnetCandidate(const TGR32_CoreLayer*) const
{
    return false;
}
void TGR32_TransformLayer::LoadSonTags(TZelSonTag*) {}
void TGR32_TransformLayer::SaveSonTags(TZelSonTag*) const {}
