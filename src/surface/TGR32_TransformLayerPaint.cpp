// Painting of the layer frame: stippled outline, handles, guides and snap marks.
#include "TGR32_TransformLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MarkerTheme.h"
#include "TGR32_ZelSurface.h"
#include "ZelSurfaceGeometry.h"
#include "ZelSurfacePaint.h"

#include <QPainter>

using namespace ZelSurface;
using ZelSurfacePaint::StippleLine;

// The frame is drawn first, the handles over it, and the highlights last, so each later layer of
// marks paints on top of the earlier ones.
void TGR32_TransformLayer::Paint(QPainter& APainter) const
{
    // A location or angle that is not finite stops painting before any handle is placed from it.
    if (!Visible() || !FLayer || !Finite(FLocation) || !std::isfinite(FAngle))
        return;
    // This runs before every read of a handle point below, so the lines and the grips all use the
    // same positions.
    PlaceHandles();
    const TGR32_MarkerTheme* theme = Surface().MarkerTheme().get();
    TFloatPoint scale, shift;
    // The clip rectangle is the page in viewport pixels. For example, a page of 800 by 600 at
    // scale 0.5 with shift (10, 20) clips to 400 by 300 at (10, 20).
    Viewport(scale, shift);
    const QSizeF page = PageSize();
    // Without cropping the handles show beyond the page; with it they stay on it.
    if (FCropped)
        APainter.setClipRect(QRectF(shift.X, shift.Y, page.width() * scale.X, page.height() * scale.Y));
    else
        APainter.setClipping(false);
    const auto at = [](const TGR32_BitmapHandle& AHandle) { return ToQ(AHandle.Point()); };
    // The corners run clockwise from top-left, and cornerMembers is kept in the same order, so
    // index i names the same corner in both arrays.
    const TGR32_BitmapHandle* corners[4] = {FTLCornerHandle.get(), FTRCornerHandle.get(), FBRCornerHandle.get(),
                                            FBLCornerHandle.get()};
    const int cornerMembers[4] = {tlhTLCorner, tlhTRCorner, tlhBRCorner, tlhBLCorner};

    // Guides are drawn only while magnet mode is off.
    if (FMagnetMode == 0 && FGuideDraw) {
        // Each corner index appears twice, so guides 0 to 7 start at TL, TR, TR, BR, BR, BL, BL,
        // TL, running around the outline.
        static const int from[8] = {0, 1, 1, 2, 2, 3, 3, 0};
        for (int i = 0; i < 8; ++i)
            StippleLine(APainter, *FStipple, at(*corners[from[i]]), ToQ(FGuidePoint[i]), 4);
    }
    // A rectangle whose left is greater than its right, or whose top is greater than its bottom,
    // counts as mirrored on that axis.
    const bool flipX = FLocation.Left > FLocation.Right, flipY = FLocation.Top > FLocation.Bottom;
    // A locked layer draws every handle in its disabled form.
    const bool disabled = FLayer->Lock();
    // Binds the painter, theme, angle, flip flags and lock state, so each call only gives the
    // handle, its marker name and whether it is round.
    const auto handle = [&](const TGR32_BitmapHandle& AHandle, const char* AName, bool ARound = false) {
        ZelSurfacePaint::Handle(APainter, theme, QString::fromLatin1(AName), AHandle, FAngle, flipX, flipY, disabled,
                                ARound);
    };
    // The sub-move handle is drawn before the other handles, so they paint over it.
    if (SubMoveAvailable())
        handle(*FSubMoveHandle, "TransformLayerSubMove", true);
    if (FHandles & tlhRotate) {
        // The rotate handle is linked to the top side handle by a stippled line, drawn before the
        // handle so the handle covers its end.
        StippleLine(APainter, *FStipple, at(*FRotateHandle), at(*FTSideHandle));
        handle(*FRotateHandle, "TransformLayerRotate", true);
    }
    // An edge is drawn only when both of its end corners are enabled; the modulo closes the loop,
    // so i = 3 joins BL back to TL.
    for (int i = 0; i < 4; ++i)
        if ((FHandles & cornerMembers[i]) && (FHandles & cornerMembers[(i + 1) % 4]))
            StippleLine(APainter, *FStipple, at(*corners[i]), at(*corners[(i + 1) % 4]));
    const struct {
        int Member;
        const TGR32_BitmapHandle* Handle;
        const char* Name;
    } grips[8] = {{tlhTLCorner, FTLCornerHandle.get(), "TransformLayerCornerTL"},
                  {tlhTRCorner, FTRCornerHandle.get(), "TransformLayerCornerTR"},
                  {tlhBRCorner, FBRCornerHandle.get(), "TransformLayerCornerBR"},
                  {tlhBLCorner, FBLCornerHandle.get(), "TransformLayerCornerBL"},
                  {tlhTopSide, FTSideHandle.get(), "TransformLayerSideT"},
                  {tlhRightSide, FRSideHandle.get(), "TransformLayerSideR"},
                  {tlhBottomSide, FBSideHandle.get(), "TransformLayerSideB"},
                  {tlhLeftSide, FLSideHandle.get(), "TransformLayerSideL"}};
    // Grips are drawn after all the lines, corners before sides, each only when its bit is set in
    // FHandles.
    for (const auto& g : grips)
        if (FHandles & g.Member)
            handle(*g.Handle, g.Name);
    PaintHighlights(APainter);
}

void TGR32_TransformLayer::PaintHighlights(QPainter& APainter) const
{
    // Without an active page there are no layers to mark and no page size for the guide lines.
    TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return;
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // Both corners are mapped and the result is normalised, so a mirrored layer still gives a box
    // with positive width and height.
    const auto toView = [&](const TFloatRect& R) {
        return QRectF(PageToViewport({R.Left, R.Top}), PageToViewport({R.Right, R.Bottom})).normalized();
    };
    const bool resizing = IsSizingState(FDragState);
    const bool moving = FDragState == tldsMove;
    // Magnet boxes are shown only while the dragged layer can snap and is being moved or resized.
    const bool magnetWork = FMagnetMode != 0 && IsMagnetCandidate(FLayer) && (moving || resizing);
    const QPen red(QColor(0xFFFF0000), 1);
    TGR32_LayerCollection& layers = page->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        const TGR32_CoreLayer* layer = layers.Items(i);
        if (layer->Deleted() || !layer->Visible())
            continue;
        const int marks = layer->Highlight();
        const QRectF box = toView(layer->BoundSize());
        APainter.setBrush(Qt::NoBrush);
        // While rotating or moving, the contour follows the layer's four corner handles, so a
        // turned layer shows its turned outline. While resizing, the box is axis-aligned.
        // Otherwise no contour is drawn.
        if (marks & hlContour) {
            APainter.setPen(red);
            if (FIsRotate || moving) {
                const QPointF quad[4] = {ToQ(layer->TLCornerHandle().Point()), ToQ(layer->TRCornerHandle().Point()),
                                         ToQ(layer->BRCornerHandle().Point()), ToQ(layer->BLCornerHandle().Point())};
                APainter.drawPolygon(quad, 4);
            } else if (resizing) {
                APainter.drawRect(box);
            }
        } else if (magnetWork && layer != FLayer) {
            APainter.setPen(QPen(QColor(0xFF7F7F00), 1));
            APainter.drawRect(box);
        }
        APainter.setPen(red);
        if (marks & hlWidth) {
            const double y = box.bottom() + 10;
            APainter.drawLine(QPointF(box.left() + 5, y), QPointF(box.right() - 5, y));
            APainter.drawLine(QPointF(box.left() + 5, box.bottom() + 5), QPointF(box.left() + 5, box.bottom() + 15));
            APainter.drawLine(QPointF(box.right() - 5, box.bottom() + 5), QPointF(box.right() - 5, box.bottom() + 15));
        }
        // The height mark is the same shape, turned and placed 10 pixels to the right of the box.
        if (marks & hlHeight) {
            const double x = box.right() + 10;
            APainter.drawLine(QPointF(x, box.top() + 5), QPointF(x, box.bottom() - 5));
            APainter.drawLine(QPointF(box.right() + 5, box.top() + 5), QPointF(box.right() + 15, box.top() + 5));
            APainter.drawLine(QPointF(box.right() + 5, box.bottom() - 5), QPointF(box.right() + 15, box.bottom() - 5));
        }
    }
    // Guide lines through the snap point, across the whole page both ways.
    const double reach = double(page->Width()) * scale.X + double(page->Height()) * scale.Y;
    // reach, the page's viewport width plus its height, is at least the page's diagonal. A
    // direction of length one or more therefore carries each half of a guide line across the page
    // from any point on it.
    const QPointF p = ToQ(FHighlightPoint);
    for (const auto& [use, dir] :
         {std::pair{FUseHighlightLine0, FHighlightDir0}, std::pair{FUseHighlightLine1, FHighlightDir1}})
        if (use)
            StippleLine(APainter, *FStipple, p - QPointF(dir.X, dir.Y) * reach, p + QPointF(dir.X, dir.Y) * reach);
    // The highlight handle is moved to the snap point each time it is painted, and drawn round,
    // unturned, unflipped and enabled.
    if (FUseHighlightPoint) {
        FHighlightPointHandle->SetPoint(FHighlightPoint);
        ZelSurfacePaint::Handle(APainter, Surface().MarkerTheme().get(), QStringLiteral("TransformLayerHighlight"),
                                *FHighlightPointHandle, 0, false, false, false, true);
    }
}
