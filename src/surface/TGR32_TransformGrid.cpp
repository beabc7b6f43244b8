/*
 * Draws a square grid over the active page and snaps rectangles to it. CellSize turns the
 * percentage setting into page units, measured from the page's smaller side. Align pulls rectangle
 * edges onto nearby lines, and Paint draws the lines through PageToViewport. All three do nothing
 * while the grid is disabled or there is no active page.
 */
#include "TGR32_TransformGrid.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TGR32_TransformGrid::TGR32_TransformGrid(TGR32_ZelSurface& ASurface) : TGR32_ZelOverlay(ASurface) {}

void TGR32_TransformGrid::SetEnable(bool AValue)
{
    if (AValue == FEnable)
        return;
    FEnable = AValue;
    // Visibility follows the enabled flag, so a disabled grid is never shown.
    SetVisible(AValue);
    Changed();
}

void TGR32_TransformGrid::SetSize(float AValue)
{
    // A cell of at least a thousandth of the page keeps the line count bounded.
    if (std::isfinite(AValue))
        FSize = std::clamp(AValue, 0.1f, 100.0f);
}

// Non-finite values are ignored. The reach is at most half a cell on each side of a line.
void TGR32_TransformGrid::SetMagnet(float AValue)
{
    if (std::isfinite(AValue))
        FMagnet = std::clamp(AValue, 0.0f, 0.5f);
}

float TGR32_TransformGrid::CellSize() const
{
    const TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return 0;
    // Example: an 800 by 600 page with Size 10 gives 600 * 10 / 100 = 60 units.
    return std::min(page->Width(), page->Height()) * FSize / 100;
}

void TGR32_TransformGrid::Align(TFloatRect& AR, bool AMoving, float AAngle) const
{
    const float cell = CellSize();
    if (!FEnable || cell <= 0 || !std::isfinite(AAngle))
        return;
    // Example: angles of -180 and 270 both give 0 and are allowed, while 45 gives 45 and leaves
    // the rectangle untouched. The 0.01 margins let near-right angles through.
    const float turn = std::fmod(std::fabs(AAngle), 90.0f);
    if (turn > 0.01f && turn < 89.99f)
        return;
    const float reach = cell * FMagnet;
    // The distance from a coordinate to its nearest line (signed), when within reach.
    const auto pull = [&](float AValue, float& ADelta) {
        const float line = std::round(AValue / cell) * cell;
        ADelta = line - AValue;
        return std::fabs(ADelta) <= reach;
    };
    float d = 0;
    if (AMoving) {
        // The smaller value of each pair is the visible left or top edge, even for a mirrored
        // rectangle. Both edges shift by the same delta, so the size is kept.
        if (pull(std::min(AR.Left, AR.Right), d)) {
            AR.Left += d;
            AR.Right += d;
        }
        if (pull(std::min(AR.Top, AR.Bottom), d)) {
            AR.Top += d;
            AR.Bottom += d;
        }
        return;
    }
    for (float* edge : {&AR.Left, &AR.Top, &AR.Right, &AR.Bottom})
        if (pull(*edge, d))
            *edge += d;
}

void TGR32_TransformGrid::Paint(QPainter& APainter) const
{
    const TGR32_CorePage* page = Project().ActivePage();
    const float cell = CellSize();
    if (!FEnable || !page || cell <= 0)
        return;
    const int columns = int(page->Width() / cell), rows = int(page->Height() / cell);
    const QPen primary(QColor::fromRgba(FPrimaryColor), 0), secondary(QColor::fromRgba(FSecondaryColor), 0);
    for (int i = 0; i <= columns; ++i) {
        APainter.setPen(i % FStep == 0 ? primary : secondary);
        APainter.drawLine(PageToViewport({i * cell, 0}), PageToViewport({i * cell, float(page->Height())}));
    }
    for (int i = 0; i <= rows; ++i) {
        APainter.setPen(i % FStep == 0 ? primary : secondary);
        APainter.drawLine(PageToViewport({0, i * cell}), PageToViewport({float(page->Width()), i * cell}));
    }
}
