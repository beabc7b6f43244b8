#include "TGR32_ZelSurface.h"

#include "TGR32_CoreProject.h"
#include "TGR32_MarkerTheme.h"
#include "TGR32_TransformCreator.h"
#include "TGR32_TransformGrid.h"
#include "TGR32_TransformGroupLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_TransformSelect.h"
#include "TGR32_TransformShape.h"
#include "TZelGesture.h"

TGR32_ZelSurface::TGR32_ZelSurface(TGR32_CoreProject& AProject)
    : FProject(AProject), FCreator(std::make_unique<TGR32_TransformCreator>(*this)),
      FSelect(std::make_unique<TGR32_TransformSelect>(*this)), FLayer(std::make_unique<TGR32_TransformLayer>(*this)),
      FGroup(std::make_unique<TGR32_TransformGroupLayer>(*this)), FShape(std::make_unique<TGR32_TransformShape>(*this)),
      FGrid(std::make_unique<TGR32_TransformGrid>(*this))
{
    FOrder = {FCreator.get(), FSelect.get(), FLayer.get(), FGroup.get(), FShape.get(), FGrid.get()};
}
TGR32_ZelSurface::~TGR32_ZelSurface() = default;
bool TGR32_ZelSurface::MouseDown(const TZelPointerEvent&)
{
    return false;
}
bool TGR32_ZelSurface::MouseMove(const TZelPointerEvent&)
{
    return false;
}
bool TGR32_ZelSurface::MouseUp(const TZelPointerEvent&)
{
    return false;
}
void TGR32_ZelSurface::KeyDown(const TZelKeyEvent&) {}
void TGR32_ZelSurface::KeyUp(const TZelKeyEvent&) {}
void TGR32_ZelSurface::CancelGesture() {}
TZelCursor TGR32_ZelSurface::Cursor() const
{
    return TZelCursor::Default;
}
bool TGR32_ZelSurface::IsWork() const
{
    return false;
}
void TGR32_ZelSurface::Paint(QPainter&) const {}
void TGR32_ZelSurface::SetMarkerTheme(std::shared_ptr<const TGR32_MarkerTheme> ATheme)
{
    FTheme = std::move(ATheme);
}
void TGR32_ZelSurface::MoveOverlay(TGR32_ZelOverlay*, int) {}
void TGR32_ZelSurface::BringToFront(TGR32_ZelOverlay*) {}
TGR32_ZelOverlay* TGR32_ZelSurface::HitOverlay(const QPointF&) const
{
    return nullptr;
}
TGR32_CoreLayer* TGR32_ZelSurface::HitPageLayer(const QPointF&) const
{
    return nullptr;
}
void TGR32_ZelSurface::SyncSelection() {}
void TGR32_ZelSurface::StartGesture(std::unique_ptr<TZelGesture> AGesture)
{
    FGesture = std::move(AGesture);
}
void TGR32_ZelSurface::RequestRepaint() const
{
    if (OnRepaint)
        OnRepaint();
}
void TGR32_ZelSurface::SelectionStep(TGR32_CoreLayer*, const TZelPointerEvent&) {}
void TGR32_ZelSurface::EndGesture(const TZelPointerEvent&, bool) {}
