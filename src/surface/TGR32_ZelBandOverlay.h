#pragma once

#include "GR32.h"
#include "TGR32_ZelOverlay.h"

// Base of the overlays that draw a rectangle from a press to a release (the rubber band, the creation tool): the
// rectangle in page coordinates, followed while enabled, and painted filled and framed while it is drawn.
class TGR32_ZelBandOverlay : public TGR32_ZelOverlay
{
public:
    explicit TGR32_ZelBandOverlay(TGR32_ZelSurface& ASurface);

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    TColor32 FillColor() const { return FFillColor; }
    void SetFillColor(TColor32 AValue) { FFillColor = AValue; }
    TColor32 EdgeColor() const { return FEdgeColor; }
    void SetEdgeColor(TColor32 AValue) { FEdgeColor = AValue; }
    // The rectangle in page coordinates (not normalised).
    const TFloatRect& Location() const { return FLocation; }
    bool IsDrag() const { return FIsDrag; }

    // The start and the following corner of the rectangle (viewport points); nothing unless enabled.
    void BandDown(const QPointF& APos);
    void BandMove(const QPointF& APos);
    void Paint(QPainter& APainter) const override;

protected:
    // Ends the drawing; false when none ran.
    bool EndBand();

private:
    bool FEnable = false;
    TColor32 FFillColor = 0x7FFFFFFF;
    TColor32 FEdgeColor = 0xC0000000;
    bool FIsDrag = false;
    TFloatRect FLocation;
};
