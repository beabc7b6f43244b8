/*
 * Base of the surface overlays. It holds the surface and passes visibility, stacking and repaint
 * requests to it. It also maps between page and viewport coordinates with the project's overlay
 * scale and shift. Each mapping reads the viewport again on every call rather than keeping a copy.
 */
#include "TGR32_ZelOverlay.h"

#include "TGR32_CoreProject.h"
#include "TGR32_ZelSurface.h"

#include <cmath>

TGR32_ZelOverlay::TGR32_ZelOverlay(TGR32_ZelSurface& ASurface) : FSurface(ASurface) {}

TGR32_ZelOverlay::~TGR32_ZelOverlay() = default;

TGR32_CoreProject& TGR32_ZelOverlay::Project() const
{
    return FSurface.Project();
}

void TGR32_ZelOverlay::SetVisible(bool AValue)
{
    // Setting the same value again asks for no repaint.
    if (AValue == FVisible)
        return;
    FVisible = AValue;
    Changed();
}

void TGR32_ZelOverlay::Up()
{
    // Up and Down move the overlay one step in the surface's stacking order, +1 and -1.
    FSurface.MoveOverlay(this, 1);
}

void TGR32_ZelOverlay::Down()
{
    FSurface.MoveOverlay(this, -1);
}

void TGR32_ZelOverlay::BringToFront()
{
    FSurface.BringToFront(this);
}

void TGR32_ZelOverlay::LoadSonTags(TZelSonTag* AParent)
{
    (void)AParent;
}

void TGR32_ZelOverlay::SaveSonTags(TZelSonTag* AParent) const
{
    SaveSonTagsUnknown(AParent);
}

void TGR32_ZelOverlay::Viewport(TFloatPoint& AScale, TFloatPoint& AShift) const
{
    Project().OverlayViewport(AScale, AShift);
    // A degenerate viewport would turn every page distance into infinity.
    if (!(AScale.X > 0) || !std::isfinite(AScale.X))
        AScale.X = 1;
    // A scale that is zero, negative or NaN fails the > test and becomes 1, so the division in
    // ViewportToPage never divides by zero.
    if (!(AScale.Y > 0) || !std::isfinite(AScale.Y))
        AScale.Y = 1;
}

QPointF TGR32_ZelOverlay::PageToViewport(const TFloatPoint& APoint) const
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // Page to viewport is scale times the value plus shift. With scale 2 and shift 10, page 5
    // gives 20.
    return {double(APoint.X) * scale.X + shift.X, double(APoint.Y) * scale.Y + shift.Y};
}

TFloatPoint TGR32_ZelOverlay::ViewportToPage(const QPointF& APoint) const
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // The inverse of PageToViewport: (20 − 10) / 2 gives back 5.
    return {float((APoint.x() - shift.X) / scale.X), float((APoint.y() - shift.Y) / scale.Y)};
}

void TGR32_ZelOverlay::Changed() const
{
    FSurface.RequestRepaint();
}
