/*
 * Tracks a rectangle in page coordinates from a press to a release and paints it. BandDown starts
 * the rectangle at one point, BandMove moves its second corner, and EndBand stops it. Paint fills
 * and frames the normalised rectangle in viewport pixels while the drag lasts.
 */
#include "TGR32_ZelBandOverlay.h"

#include "ZelSurfaceGeometry.h"

#include <QPainter>

#include <cmath>

TGR32_ZelBandOverlay::TGR32_ZelBandOverlay(TGR32_ZelSurface& ASurface) : TGR32_ZelOverlay(ASurface)
{
    SetVisible(true);
}

void TGR32_ZelBandOverlay::BandDown(const QPointF& APos)
{
    // A position that is not finite is ignored, so no such value reaches the stored rectangle.
    if (!FEnable || !std::isfinite(APos.x()) || !std::isfinite(APos.y()))
        return;
    const TFloatPoint p = ViewportToPage(APos);
    FIsDrag = true;
    // The rectangle starts with zero size at the pressed point; only its right and bottom follow
    // the moves.
    FLocation = {p.X, p.Y, p.X, p.Y};
    Changed();
}

void TGR32_ZelBandOverlay::BandMove(const QPointF& APos)
{
    if (!FEnable || !FIsDrag || !std::isfinite(APos.x()) || !std::isfinite(APos.y()))
        return;
    const TFloatPoint p = ViewportToPage(APos);
    FLocation.Right = p.X;
    FLocation.Bottom = p.Y;
    Changed();
}

bool TGR32_ZelBandOverlay::EndBand()
{
    if (!FIsDrag)
        return false;
    FIsDrag = false;
    Changed();
    return true;
}

void TGR32_ZelBandOverlay::Paint(QPainter& APainter) const
{
    if (!FIsDrag || !FEnable)
        return;
    // The rectangle is normalised so that a drag up or to the left still paints.
    const TFloatRect r = ZelSurface::Normalized(FLocation);
    const QRectF v(PageToViewport({r.Left, r.Top}), PageToViewport({r.Right, r.Bottom}));
    APainter.fillRect(v, QColor::fromRgba(FFillColor));
    APainter.setPen(QPen(QColor::fromRgba(FEdgeColor), 0));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRect(v);
}
