#pragma once

#include "GR32.h"
#include "TGR32_ZelOverlay.h"

// The rubber band: a drag over empty page area selects the layers whose opaque pixels lie in the band.
class TGR32_TransformSelect : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformSelect(TGR32_ZelSurface& ASurface);
    QString ClassName() const override { return QStringLiteral("TGR32_TransformSelect"); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    TColor32 FillColor() const { return FFillColor; }
    void SetFillColor(TColor32 AValue) { FFillColor = AValue; }
    TColor32 EdgeColor() const { return FEdgeColor; }
    void SetEdgeColor(TColor32 AValue) { FEdgeColor = AValue; }
    bool IsWork() const override { return FIsDrag; }
    // The band in page coordinates (not normalised).
    const TFloatRect& Location() const { return FLocation; }

    // The steps of a band drag (driven by the band gesture); each does nothing unless enabled.
    void BandDown(const QPointF& APos);
    void BandMove(const QPointF& APos);
    void BandUp();
    void Paint(QPainter& APainter) const override;

    void LoadSonTags(TZelSonTag* AParent) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

private:
    bool FEnable = false;
    TColor32 FFillColor = 0x7FFFFFFF;
    TColor32 FEdgeColor = 0xC0000000;
    bool FIsDrag = false;
    TFloatRect FLocation;
};
