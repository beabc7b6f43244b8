#pragma once

#include "GR32.h"
#include "TGR32_ZelOverlay.h"

// A square grid over the page that moved and resized frames align to. Complete, but no command of the editor
// switches it on; its settings are not kept.
class TGR32_TransformGrid : public TGR32_ZelOverlay
{
public:
    explicit TGR32_TransformGrid(TGR32_ZelSurface& ASurface);
    QString ClassName() const override { return QStringLiteral("TGR32_TransformGrid"); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue);
    // Every Step-th line is drawn in the primary colour.
    int Step() const { return FStep; }
    void SetStep(int AValue) { FStep = AValue > 0 ? AValue : 1; }
    // The cell size in percent of the page's smaller side.
    float Size() const { return FSize; }
    void SetSize(float AValue);
    // How near an edge must come to a line to take it, in cells.
    float Magnet() const { return FMagnet; }
    void SetMagnet(float AValue);
    TColor32 PrimaryColor() const { return FPrimaryColor; }
    TColor32 SecondaryColor() const { return FSecondaryColor; }
    // The cell size in page units (0 without an active page).
    float CellSize() const;

    // Aligns a rectangle (page units) to the grid: a move keeps its size and takes the nearest line for its
    // left and top edges, a resize takes lines for every edge in reach. Unchanged while disabled or when the
    // rectangle is turned by other than a multiple of 90 degrees.
    virtual void Align(TFloatRect& AR, bool AMoving, float AAngle) const;
    void Paint(QPainter& APainter) const override;

private:
    bool FEnable = false;
    int FStep = 2;
    float FSize = 10.0f;
    float FMagnet = 0.1f;
    TColor32 FPrimaryColor = 0xFFFF0000;
    TColor32 FSecondaryColor = 0xFF000000;
};
