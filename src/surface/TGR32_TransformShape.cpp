/*
 * Lets the points of a shape's polygon be dragged in the viewport. The polygon's bounding box is
 * stretched over the layer's rectangle and turned by the layer's angle; during a drag, the box
 * saved at the press is used instead. ToViewport and FromViewport map through that frame in both
 * directions. FindPoint tests the points with the point handle. MouseDown saves the frame and
 * starts a shape-point gesture, MouseMove writes the mapped position into the held point, and
 * MouseUp clears the drag. Paint draws each outline, open or closed, with a square on each point
 * when normal handles are on.
 */
#include "TGR32_TransformShape.h"

#include "GR32_ZelPolygon.h"
#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_ZelSurface.h"
#include "TZelGestureShapePoint.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QPainter>

#include <cmath>

TGR32_TransformShape::TGR32_TransformShape(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FShape(std::make_unique<TGR32_Shape>()),
      FStipple(std::make_unique<TGR32_BitmapStripple>()), FMoveHandle(std::make_unique<TGR32_BitmapHandle>()),
      FPointHandle(std::make_unique<TGR32_BitmapHandle>())
{
}

TGR32_TransformShape::~TGR32_TransformShape() = default;

void TGR32_TransformShape::SetShape(const TGR32_Shape& AShape)
{
    // The shape is copied, so later changes to AShape do not reach the editor; Changed asks for a
    // repaint.
    FShape->Assign(&AShape);
    Changed();
}

void TGR32_TransformShape::SetLayer(TGR32_ShapeLayer* AValue)
{
    // A new layer drops any drag in progress, and the overlay is shown only while a layer is set.
    FLayer = AValue;
    FIsDrag = false;
    FDragState = tsdsNone;
    SetVisible(FLayer != nullptr);
    Changed();
}

void TGR32_TransformShape::SetHandles(TGR32_TransformShapeHandles AValue)
{
    ChangeSetting(FHandles, AValue);
}

bool TGR32_TransformShape::Frame(double& AMinX, double& AMinY, double& AW, double& AH) const
{
    // During a drag the frame saved at the press is returned, so the mapping does not shift while
    // the moving point changes the bounds.
    if (FLayer && FIsDrag) {
        AMinX = FDragFrame[0];
        AMinY = FDragFrame[1];
        AW = FDragFrame[2];
        AH = FDragFrame[3];
        return true;
    }
    double maxX = 0, maxY = 0;
    if (!FLayer || !FShape->Polygon() || !FShape->Polygon()->GetBounds(AMinX, AMinY, maxX, maxY))
        return false;
    AW = maxX - AMinX;
    AH = maxY - AMinY;
    // A zero width or height reports failure, which keeps the divisions in both mappings from
    // dividing by zero.
    return AW > 0 && AH > 0;
}

QPointF TGR32_TransformShape::ToViewport(double AX, double AY) const
{
    double x0 = 0, y0 = 0, w = 1, h = 1;
    if (!Frame(x0, y0, w, h))
        return {};
    const TFloatRect& l = FLayer->Location();
    const double lw = l.Width(), lh = l.Height();
    // The layer angle is in degrees and is turned to radians for cos and sin.
    const double a = double(FLayer->Angle()) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // The point becomes a fraction of the frame, is scaled to the layer size, and is centred on
    // the origin. For example, with frame x0 0 and w 100 and layer width 200, AX 75 gives 0.75 ×
    // 200 − 100 = 50.
    const double x = (AX - x0) / w * lw - lw / 2, y = (AY - y0) / h * lh - lh / 2;
    // The centred offset is turned by the angle and moved back to the layer centre. At angle 0 the
    // example above lands 50 to the right of the centre.
    return PageToViewport({float(l.Left + lw / 2 + x * c + y * s), float(l.Top + lh / 2 - x * s + y * c)});
}

bool TGR32_TransformShape::FromViewport(const QPointF& APos, double& AX, double& AY) const
{
    double x0 = 0, y0 = 0, w = 1, h = 1;
    if (!Frame(x0, y0, w, h))
        return false;
    const TFloatRect& l = FLayer->Location();
    const double lw = l.Width(), lh = l.Height();
    // A layer with zero width or height cannot be mapped back, because its size is a divisor
    // below.
    if (lw == 0 || lh == 0)
        return false;
    const TFloatPoint p = ViewportToPage(APos);
    const double a = double(FLayer->Angle()) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double dx = p.X - (l.Left + lw / 2), dy = p.Y - (l.Top + lh / 2);
    // The inverse turn of the one ToViewport applies.
    const double x = dx * c - dy * s, y = dx * s + dy * c;
    // Centring and scaling are undone: an offset of 50 in a layer 200 wide and a frame 100 wide
    // gives (50 + 100) / 200 × 100 + 0 = 75, the value ToViewport started from.
    AX = (x + lw / 2) / lw * w + x0;
    AY = (y + lh / 2) / lh * h + y0;
    return std::isfinite(AX) && std::isfinite(AY);
}

bool TGR32_TransformShape::FindPoint(const QPointF& APos, int& AFigure, int& APoint) const
{
    if (!Visible() || !FLayer || !(FHandles & tshNormal))
        return false;
    const TPolygon32* polygon = FShape->Polygon();
    // Figures and points are searched from last to first, so the point painted last, which lies on
    // top, wins when handles overlap.
    for (int f = polygon->OutlineCount() - 1; f >= 0; --f) {
        const TPolygonOutline& outline = polygon->Outline(f);
        for (int i = int(outline.size()) - 1; i >= 0; --i) {
            const QPointF v = ToViewport(FixedToFloat(outline[size_t(i)].X), FixedToFloat(outline[size_t(i)].Y));
            // The single point handle is moved to each point in turn to use its hit area, so after
            // the search it sits on the last point tested.
            FPointHandle->SetPoint({float(v.x()), float(v.y())});
            if (FPointHandle->InHandle(float(APos.x()), float(APos.y()))) {
                AFigure = f;
                APoint = i;
                return true;
            }
        }
    }
    return false;
}

bool TGR32_TransformShape::DoHitTest(const QPointF& APos) const
{
    int f = 0, p = 0;
    return FindPoint(APos, f, p);
}

TZelCursor TGR32_TransformShape::CursorAt(const QPointF& APos) const
{
    return DoHitTest(APos) ? TZelCursor::HandPoint : TZelCursor::Default;
}

bool TGR32_TransformShape::MouseDown(const TZelPointerEvent& AEvent)
{
    if (AEvent.Button != TZelMouseButton::Left || !FindPoint(AEvent.Pos, FDragFigureIndex, FDragPointIndex))
        return false;
    // The frame is saved at the press; from then on Frame returns this copy until MouseUp.
    if (!Frame(FDragFrame[0], FDragFrame[1], FDragFrame[2], FDragFrame[3]))
        return false;
    FIsDrag = true;
    FDragState = tsdsMovePoint;
    FMouseShift = AEvent.Pos;
    Surface().StartGesture(std::make_unique<TZelGestureShapePoint>(Surface()));
    return true;
}

void TGR32_TransformShape::MouseMove(const QPointF& APos)
{
    // A locked layer gets no point edits, although the drag itself stays active.
    if (!FIsDrag || FDragState != tsdsMovePoint || !FLayer || FLayer->Lock())
        return;
    TPolygon32* polygon = FShape->Polygon();
    // Both indices are checked again on each move, so a polygon that changed since the press
    // cannot be indexed out of range.
    if (FDragFigureIndex < 0 || FDragFigureIndex >= polygon->OutlineCount())
        return;
    TPolygonOutline& outline = polygon->Points()[size_t(FDragFigureIndex)];
    if (FDragPointIndex < 0 || FDragPointIndex >= int(outline.size()))
        return;
    double x = 0, y = 0;
    if (!FromViewport(APos, x, y))
        return;
    // The new position is stored in fixed point, in the same form the outline's points are read
    // from with FixedToFloat.
    outline[size_t(FDragPointIndex)] = FixedPoint(x, y);
    FMouseShift = APos;
    Changed();
}

void TGR32_TransformShape::MouseUp()
{
    FIsDrag = false;
    FDragState = tsdsNone;
    // Indices go back to -1, which no outline index can match.
    FDragFigureIndex = FDragPointIndex = -1;
    Changed();
}

void TGR32_TransformShape::Paint(QPainter& APainter) const
{
    if (!FLayer)
        return;
    const TPolygon32* polygon = FShape->Polygon();
    // A pen width of 0 gives Qt's cosmetic one-pixel line at any zoom.
    APainter.setPen(QPen(QColor::fromRgba(FFrameColor), 0));
    for (int f = 0; f < polygon->OutlineCount(); ++f) {
        const TPolygonOutline& outline = polygon->Outline(f);
        QPolygonF line;
        for (const TFixedPoint& p : outline)
            line << ToViewport(FixedToFloat(p.X), FixedToFloat(p.Y));
        // The polygon's closed flag decides whether the last point joins the first.
        if (polygon->Closed())
            APainter.drawPolygon(line);
        else
            APainter.drawPolyline(line);
        if (FHandles & tshNormal)
            for (const QPointF& p : line)
                APainter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
    }
}

void TGR32_TransformShape::LoadSonTags(TZelSonTag* AParent)
{
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == QLatin1String("Handles")) {
            if (const auto v = TryStrToIntSon(tag->Value()))
                SetHandles(int(*v & 0xFF));
        } else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_TransformShape::SaveSonTags(TZelSonTag* AParent) const
{
    // The same 8-bit mask is applied on save, so a loaded value is written back unchanged.
    AParent->AddInt(QStringLiteral("Handles"), FHandles & 0xFF);
    SaveSonTagsUnknown(AParent);
}
