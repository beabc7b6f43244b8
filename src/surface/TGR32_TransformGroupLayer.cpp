#include "TGR32_TransformGroupLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"

TGR32_TransformGroupLayer::TGR32_TransformGroupLayer(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FStipple(std::make_unique<TGR32_BitmapStripple>()),
      FMoveHandle(std::make_unique<TGR32_BitmapHandle>()), FTLCornerHandle(std::make_unique<TGR32_BitmapHandle>()),
      FTRCornerHandle(std::make_unique<TGR32_BitmapHandle>()), FBRCornerHandle(std::make_unique<TGR32_BitmapHandle>()),
      FBLCornerHandle(std::make_unique<TGR32_BitmapHandle>())
{
}
TGR32_TransformGroupLayer::~TGR32_TransformGroupLayer() = default;
void TGR32_TransformGroupLayer::AddLayer(TGR32_CoreLayer*) {}
void TGR32_TransformGroupLayer::RemoveLayer(TGR32_CoreLayer*) {}
bool TGR32_TransformGroupLayer::FindLayer(const TGR32_CoreLayer*) const
{
    return false;
}
void TGR32_TransformGroupLayer::ClearLayers() {}
bool TGR32_TransformGroupLayer::AnyLocked() const
{
    return false;
}
void TGR32_TransformGroupLayer::Centered(TGR32_TransformGroupLayerCenteredMode) {}
void TGR32_TransformGroupLayer::Aligned(TGR32_TransformGroupLayerAlignedMode) {}
TGR32_TransformGroupLayerDragState TGR32_TransformGroupLayer::GetDragState(const QPointF&, TZelCursor*) const
{
    return tgldsNone;
}
bool TGR32_TransformGroupLayer::DoHitTest(const QPointF&) const
{
    return false;
}
TZelCursor TGR32_TransformGroupLayer::CursorAt(const QPointF&) const
{
    return TZelCursor::Default;
}
bool TGR32_TransformGroupLayer::MouseDown(const TZelPointerEvent&)
{
    return false;
}
void TGR32_TransformGroupLayer::MouseMove(const QPointF&) {}
void TGR32_TransformGroupLayer::MouseUp(TZelMouseButton) {}
void TGR32_TransformGroupLayer::Paint(QPainter&) const {}
void TGR32_TransformGroupLayer::SetCropped(bool AValue)
{
    FCropped = AValue;
}
void TGR32_TransformGroupLayer::SetDragMode(TGR32_TransformGroupLayerDragMode AValue)
{
    FDragMode = AValue;
}
void TGR32_TransformGroupLayer::SetHandles(TGR32_TransformGroupLayerHandles AValue)
{
    FHandles = AValue;
}
void TGR32_TransformGroupLayer::SetRefreshDrag(bool AValue)
{
    FRefreshDrag = AValue;
}
void TGR32_TransformGroupLayer::LoadSonTags(TZelSonTag*) {}
void TGR32_TransformGroupLayer::SaveSonTags(TZelSonTag*) const {}
void TGR32_TransformGroupLayer::StopDrag() {}
void TGR32_TransformGroupLayer::PlaceCorners(const TGR32_CoreLayer*) const {}
