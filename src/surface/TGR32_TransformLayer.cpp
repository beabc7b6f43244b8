/*
 * Draws and drives a transform frame over one layer: it hit-tests the frame's handles, turns
 * pointer drags into moves, resizes, rotations and picture slides, and writes the result back to
 * the layer. MouseDown picks a drag state with GetDragState, saves the layer's starting location
 * and angle, and starts the matching gesture on the surface. BeginStep turns the pointer into a
 * page-unit delta and a delta along the layer's own axes, which StepMove, StepResize and
 * StepSubMove take as input; StepRotate works from the pointer directly. EndStep pushes the values
 * and re-places the handles, and MouseUp records the final values as one history change. The frame
 * keeps an unsnapped rectangle (FPosition), the shown rectangle after grid and magnet (FLocation)
 * and its own angle (FAngle), and these lead the layer while a gesture runs.
 */
#include "TGR32_TransformLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_TextLayer.h"
#include "TGR32_TransformGrid.h"
#include "TGR32_ZelSurface.h"
#include "TManagerFolder.h"
#include "TZelGestureMove.h"
#include "TZelGestureResize.h"
#include "TZelGestureRotate.h"
#include "TZelGestureSlide.h"
#include "TZelSonTag.h"
#include "ZelSurfaceGeometry.h"
#include "ZelValues.h"

#include <cmath>

using namespace ZelSurface;

namespace {

// An angle brought into 0..360 (the stored range); huge values are reduced at once, not step by step.
float WrapAngle(float AValue)
{
    // Only values above 360 are reduced, and 360 itself is kept; for example 725 gives 5.
    if (AValue > 360)
        AValue = std::fmod(AValue, 360.0f);
    // A negative zero becomes a plain zero, so the stored angle compares and saves as 0.
    if (AValue == 0 && std::signbit(AValue))
        AValue = 0;
    return AValue;
}

} // namespace

// Creates the stipple and all twelve handles up front, so every handle pointer is non-null from
// here on; the hit test and handle placement dereference them without checks.
TGR32_TransformLayer::TGR32_TransformLayer(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FStipple(std::make_unique<TGR32_BitmapStripple>())
{
    for (auto* h :
         {&FSubMoveHandle, &FMoveHandle, &FRotateHandle, &FTLCornerHandle, &FTRCornerHandle, &FBRCornerHandle,
          &FBLCornerHandle, &FTSideHandle, &FRSideHandle, &FBSideHandle, &FLSideHandle, &FHighlightPointHandle})
        *h = std::make_unique<TGR32_BitmapHandle>();
}

// Defaulted in this file, after the handle and stipple headers are included, so the unique_ptr
// members see complete types when they are destroyed.
TGR32_TransformLayer::~TGR32_TransformLayer() = default;

// --- the edited layer ----------------------------------------------------------------------------------------------

void TGR32_TransformLayer::SetLayer(TGR32_CoreLayer* AValue)
{
    // Runs on every call, even when the same layer is set again.
    BringToFront();
    if (AValue != FLayer) {
        // The frame keeps its layer through a resize, rotation or slide; a move may hand over (a click on an
        // upper layer inside the frame selects that layer and moves it).
        if (FDragState != tldsNone && FDragState != tldsMove)
            return;
        // The outgoing layer leaves fast rebuild; a picture layer also leaves sub-move mode and
        // has Delete called on its picture.
        if (FLayer) {
            FLayer->SetFastRebuild(false);
            if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(FLayer)) {
                picture->SetSubMoveMode(false);
                picture->Picture().Delete();
            }
        }
        // Clearing the drag flag lets the block below read the new layer's rectangle, which is how
        // a move that hands over to an upper layer continues from that layer's position.
        FIsDrag = false;
        FLayer = AValue;
        if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(FLayer))
            picture->SetSubMoveMode(true);
    }
    // The rotate flag survives only while a rotate gesture runs.
    if (FDragState != tldsRotate)
        FIsRotate = false;
    if (FLayer) {
        const TFloatRect& l = FLayer->Location();
        // Stored as width/height and height/width, e.g. 200 x 100 gives {2, 0.5}; a zero or
        // mirrored (negative) extent keeps the previous ratio.
        if (l.Width() > 0 && l.Height() > 0)
            FProportion = {l.Width() / l.Height(), l.Height() / l.Width()};
        // MouseDown turns fast rebuild on, so during a gesture the starting values it saved are
        // left alone.
        if (!FLayer->FastRebuild()) {
            FLayer->SetSaveLocation(l);
            FLayer->SetSaveAngle(FLayer->Angle());
        }
        // While a gesture runs the frame's own rectangle leads and the layer follows; re-reading it then would
        // lose the unsnapped position the gesture keeps.
        if (!FIsDrag && !FIsRotate) {
            FPosition = l;
            FLocation = l;
            FAngle = FLayer->Angle();
        }
    }
    // The frame shows only while it has a layer that is itself visible.
    SetVisible(FLayer && FLayer->Visible());
    // During a gesture (and its release) the frame pushes its values itself; placing the handles here would push
    // them back over the layer's starting values the release restores.
    if (Visible() && !FRefreshing && !FIsDrag && !FIsRotate)
        Build();
    // Changed runs whether or not the layer changed.
    Changed();
}

// Acts only on the current layer, and it never calls into that layer, so it can drop a layer that
// is going away; all gesture state and the anchor handle are reset as well.
void TGR32_TransformLayer::ForgetLayer(const TGR32_CoreLayer* ALayer)
{
    if (!ALayer || ALayer != FLayer)
        return;
    FLayer = nullptr;
    FIsDrag = FIsRotate = false;
    FDragState = tldsNone;
    FAlignedHandle = tldsNone;
    SetVisible(false);
}

bool TGR32_TransformLayer::IsWork() const
{
    // A plain move does not count as work; resizing, sliding and rotating do.
    return IsSizingState(FDragState) || FDragState == tldsSubMove || FIsRotate;
}

void TGR32_TransformLayer::SwapDragMode(bool ASwap)
{
    // FDragMode is always one of the two stored modes after this, which the two drag-mode setters
    // rely on.
    FDragMode = ASwap ? FSecondaryDragMode : FPrimaryDragMode;
}

bool TGR32_TransformLayer::SubMoveAvailable() const
{
    // A slide needs the handle flag, a picture layer, a real picture and a crop that leaves out
    // part of the image.
    if (!(FHandles & tlhSubMove))
        return false;
    const auto* picture = dynamic_cast<const TGR32_PictureLayer*>(FLayer);
    if (!picture)
        return false;
    const QString& name = picture->Picture().Name();
    static const QString blank = QStringLiteral("Image/Blank.png");
    // The blank placeholder is compared both as given and as resolved by the global manager
    // folder, so either spelling counts as no picture.
    if (name.isEmpty() || name == blank || name == TManagerFolder::Global().ResolveResourceName(blank, mffBase))
        return false;
    const TFloatRect& c = picture->CropRect();
    // Crop edges count as fractions of the picture: {0, 0, 1, 1} gives false, while a left edge of
    // 0.2 gives true. The 1% margin ignores near-full crops.
    return c.Left >= 0.01f || c.Right <= 0.99f || c.Top >= 0.01f || c.Bottom <= 0.99f;
}

// --- hit test ------------------------------------------------------------------------------------------------------

TGR32_TransformLayerDragState TGR32_TransformLayer::GetDragState(const QPointF& APos, TZelCursor* ACursor) const
{
    // Cursors in 45-degree steps, starting with the upright top side; the index is the angle's
    // step count plus the handle's offset.
    static const TZelCursor ring[8] = {TZelCursor::SideNS,     TZelCursor::CornerNWSE, TZelCursor::SideEW,
                                       TZelCursor::CornerNESW, TZelCursor::SideNS,     TZelCursor::CornerNWSE,
                                       TZelCursor::SideEW,     TZelCursor::CornerNESW};
    const float x = float(APos.x()), y = float(APos.y());
    // Whole 45-degree steps of the angle; e.g. FAngle 100 gives 2, so the top side (offset 0)
    // shows SideEW. A non-finite angle counts as 0.
    const int base = std::isfinite(FAngle) ? int(std::trunc(FAngle / 45)) : 0;
    TZelCursor cursor = TZelCursor::Default;
    TGR32_TransformLayerDragState state = tldsNone;
    // Tests run from weakest to strongest, and each later match overwrites the earlier state:
    // rotate, then slide or move, then the size handles.
    if ((FHandles & tlhRotate) && FRotateHandle->InHandle(RoundInt(x), RoundInt(y), 0.5f)) {
        cursor = TZelCursor::Rotate;
        state = tldsRotate;
    }
    if (SubMoveAvailable() && FSubMoveHandle->InHandle(x, y)) {
        cursor = TZelCursor::HandPoint;
        state = tldsSubMove;
    }
    // The slide handle sits at the centre, inside the frame's quad, so the move test is skipped to
    // keep the slide.
    if (state != tldsSubMove) {
        const TFloatPoint quad[4] = {FTLCornerHandle->Point(), FTRCornerHandle->Point(), FBRCornerHandle->Point(),
                                     FBLCornerHandle->Point()};
        // The four corner points are the rotated frame on screen, so the move area follows the
        // frame's turn.
        if (InQuad({x, y}, quad)) {
            cursor = TZelCursor::Move;
            state = tldsMove;
        }
    }
    struct TSize {
        TGR32_TransformLayerHandle Member;
        const TGR32_BitmapHandle* Handle;
        TGR32_TransformLayerDragState State;
        int Offset;
    };
    const TSize sizes[8] = {
        {tlhTopSide, FTSideHandle.get(), tldsSizeT, 0},    {tlhTLCorner, FTLCornerHandle.get(), tldsSizeTL, 1},
        {tlhLeftSide, FLSideHandle.get(), tldsSizeL, 2},   {tlhBLCorner, FBLCornerHandle.get(), tldsSizeBL, 3},
        {tlhBottomSide, FBSideHandle.get(), tldsSizeB, 4}, {tlhBRCorner, FBRCornerHandle.get(), tldsSizeBR, 5},
        {tlhRightSide, FRSideHandle.get(), tldsSizeR, 6},  {tlhTRCorner, FTRCornerHandle.get(), tldsSizeTR, 7}};
    // When handles overlap on a tiny frame, the last match in this list wins.
    for (const TSize& s : sizes)
        if ((FHandles & s.Member) && s.Handle->InHandle(x, y)) {
            state = s.State;
            // The double modulo keeps the index in 0..7 for a negative base, e.g. base -1 with
            // offset 0 gives 7, CornerNESW.
            cursor = ring[((base + s.Offset) % 8 + 8) % 8];
        }
    if (ACursor)
        *ACursor = cursor;
    return state;
}

bool TGR32_TransformLayer::DoHitTest(const QPointF& APos) const
{
    // Any handle or the frame's interior counts as a hit while a layer is shown.
    return Visible() && FLayer && GetDragState(APos) != tldsNone;
}

TZelCursor TGR32_TransformLayer::CursorAt(const QPointF& APos) const
{
    TZelCursor cursor = TZelCursor::Default;
    // Outside the frame, or without a layer, the cursor stays Default.
    if (Visible() && FLayer)
        GetDragState(APos, &cursor);
    return cursor;
}

// --- gesture -------------------------------------------------------------------------------------------------------

void TGR32_TransformLayer::ClearHighlights()
{
    // Clears the frame's own highlight flags and sets highlight 0 on every layer of the active
    // page, not only on the edited one.
    FUseHighlightPoint = false;
    FUseHighlightLine0 = false;
    FUseHighlightLine1 = false;
    if (TGR32_CorePage* page = Project().ActivePage()) {
        TGR32_LayerCollection& layers = page->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            layers.Items(i)->SetHighlight(0);
    }
}

bool TGR32_TransformLayer::MouseDown(const TZelPointerEvent& AEvent)
{
    if (!Visible() || !FLayer)
        return false;
    // Highlights are cleared for any button, before the left-button check.
    ClearHighlights();
    if (AEvent.Button != TZelMouseButton::Left)
        return false;
    // The reference point that every pointer delta is measured from; EndStep moves it along after
    // each step.
    FMouseShift = AEvent.Pos;
    FDragState = GetDragState(AEvent.Pos);
    if (FDragState == tldsNone)
        return false;
    // Rotation and dragging are exclusive: exactly one of the two flags is set.
    FIsRotate = FDragState == tldsRotate;
    FIsDrag = !FIsRotate;
    // MouseUp puts these starting values back outside history before it records the final values,
    // so the history step spans from here to the end.
    FLayer->SetSaveLocation(FLayer->Location());
    FLayer->SetSaveAngle(FLayer->Angle());
    auto* picture = dynamic_cast<TGR32_PictureLayer*>(FLayer);
    // A slide puts the picture into moving mode; every other gesture switches the layer to fast
    // rebuild instead.
    if (FDragState == tldsSubMove && picture)
        picture->SetSubMoveModeMoving(true);
    else
        FLayer->SetFastRebuild(true);
    // The frame and the layer start the gesture from the same rectangle.
    FPosition = FLocation;
    TGR32_ZelSurface& surface = Surface();
    // All eight sizing states share the resize gesture.
    if (FDragState == tldsMove)
        surface.StartGesture(std::make_unique<TZelGestureMove>(surface));
    else if (FDragState == tldsRotate)
        surface.StartGesture(std::make_unique<TZelGestureRotate>(surface));
    else if (FDragState == tldsSubMove)
        surface.StartGesture(std::make_unique<TZelGestureSlide>(surface));
    else
        surface.StartGesture(std::make_unique<TZelGestureResize>(surface));
    Changed();
    // Returning true reports the press as taken by the frame.
    return true;
}

QSizeF TGR32_TransformLayer::PageSize() const
{
    // The layer's own page wins; the active page is the fallback.
    const TGR32_CorePage* page = FLayer ? FLayer->Page() : Project().ActivePage();
    // With no page the size is 0 x 0, so InPageRect then rejects any rectangle that reaches past
    // the tolerance.
    if (!page)
        return {0, 0};
    return {double(page->Width()), double(page->Height())};
}

bool TGR32_TransformLayer::InPageRect(const TFloatRect& AR, float ATolerance) const
{
    const QSizeF size = PageSize();
    // Normalizing lets mirrored rectangles (Left > Right or Top > Bottom) compare with the page
    // edges correctly.
    const TFloatRect n = Normalized(AR);
    return n.Left >= -ATolerance && n.Top >= -ATolerance && n.Right <= size.width() + ATolerance &&
           n.Bottom <= size.height() + ATolerance;
}

bool TGR32_TransformLayer::BeginStep(QPointF& APos, TFloatPoint& ADelta, TFloatPoint& ALocal)
{
    // FCanMove gates every gesture except sliding.
    if (!Visible() || !FLayer || !(FDragState == tldsSubMove || FCanMove))
        return false;
    // Reset on every step; ResizeByDragMode sets it again when a side or corner must stay put.
    FAlignedHandle = tldsNone;
    if (!FIsDrag && !FIsRotate)
        return false;
    if (FLayer->Lock())
        return false;
    if (!std::isfinite(APos.x()) || !std::isfinite(APos.y()))
        return false;
    TFloatPoint scale, shift;
    // The viewport maps page to screen as screen = page * scale + shift.
    Viewport(scale, shift);
    if (!FOutOfPage && FIsDrag && IsSizingState(FDragState)) {
        // Keeps the dragged side on the page: the pointer stops at the page border (viewport).
        const QSizeF size = PageSize();
        // Page edges in screen pixels, e.g. scale 2, shift 10 and page width 500 give a right edge
        // of 1010.
        const double pl = shift.X, pt = shift.Y;
        const double pr = size.width() * scale.X + shift.X, pb = size.height() * scale.Y + shift.Y;
        if (FDragMode == tldmFree) {
            if (APos.x() > pr) {
                // The pointer is held on the border, and the reference point is put 10 pixels
                // inside it, so this step's delta is 10 screen pixels outward (5 page units at
                // scale 2).
                APos.setX(std::round(pr));
                FMouseShift.setX(std::round(pr) - 10);
            } else if (APos.x() < pl) {
                APos.setX(std::round(pl));
                FMouseShift.setX(std::round(pl) + 10);
            }
            if (APos.y() > pb) {
                APos.setY(std::round(pb));
                FMouseShift.setY(std::round(pb) - 10);
            } else if (APos.y() < pt) {
                APos.setY(std::round(pt));
                FMouseShift.setY(std::round(pt) + 10);
            }
        } else if (FDragMode == tldmFreeProportion) {
            // Frame edges on screen, taken from the unrotated rectangle.
            const TFloatRect n = Normalized(FLocation);
            const double er = n.Right * scale.X + shift.X, el = n.Left * scale.X + shift.X;
            const double eb = n.Bottom * scale.Y + shift.Y, et = n.Top * scale.Y + shift.Y;
            // A pointer outside a frame edge that has come back toward it since the reference
            // point is set onto that edge.
            if (APos.x() > er && APos.x() < FMouseShift.x())
                APos.setX(std::round(er));
            else if (APos.x() < el && APos.x() > FMouseShift.x())
                APos.setX(std::round(el));
            if (APos.y() > eb && APos.y() < FMouseShift.y())
                APos.setY(std::round(eb));
            else if (APos.y() < et && APos.y() > FMouseShift.y())
                APos.setY(std::round(et));
        }
    }
    // Screen pixels become page units, e.g. 30 pixels at scale 1.5 give 20.
    ADelta = {float((APos.x() - FMouseShift.x()) / scale.X), float((APos.y() - FMouseShift.y()) / scale.Y)};
    // A step with no movement does nothing and reports false.
    if (ADelta.X == 0 && ADelta.Y == 0)
        return false;
    ClearHighlights();
    // The same delta expressed along the layer's own axes, turned by the frame angle, which is
    // what resizing and sliding need.
    ALocal = ToLayerAxes(ADelta, FAngle);
    return true;
}

void TGR32_TransformLayer::StepMove(const TFloatPoint& ADelta)
{
    // The step starts from the unsnapped rectangle, so grid and magnet snapping are applied afresh
    // each time and never build up.
    TFloatRect r = FPosition;
    r.Left += ADelta.X;
    r.Right += ADelta.X;
    r.Top += ADelta.Y;
    r.Bottom += ADelta.Y;
    // No local delta and no core state, so the layer's OnResize is not called for a move.
    ApplyDragStep(r, ADelta, {0, 0}, cldsNone);
}

void TGR32_TransformLayer::StepResize(TFloatPoint ALocal)
{
    TFloatRect r = FPosition;
    // ResizeByDragMode edits r in place and names the handle it moved for the layer.
    const TGR32_CoreLayerDragState core = ResizeByDragMode(ALocal, r);
    ApplyDragStep(r, {0, 0}, ALocal, core);
}

void TGR32_TransformLayer::StepSubMove(const TFloatPoint& ALocal)
{
    auto* picture = dynamic_cast<TGR32_PictureLayer*>(FLayer);
    if (picture) {
        const TFloatRect& crop = picture->CropRect();
        const TFloatRect& l = picture->Location();
        // Zero-size layers are skipped, since the step divides by width and height.
        const float w = l.Width(), h = l.Height();
        if (w != 0 && h != 0) {
            const TFloatPoint offset = picture->SubMoveOffset();
            // Page units become a share of the crop, e.g. width 200, crop width 0.5 and dx 20 give
            // an offset change of 5.
            const TFloatPoint next{offset.X + ALocal.X * crop.Width() * 100 / w,
                                   offset.Y + ALocal.Y * crop.Height() * 100 / h};
            // A non-finite result leaves the offset unchanged.
            if (std::isfinite(next.X) && std::isfinite(next.Y))
                picture->SetSubMoveOffset(next);
        }
    }
}

void TGR32_TransformLayer::ApplyDragStep(TFloatRect AR, TFloatPoint ADelta, TFloatPoint ALocal,
                                         TGR32_CoreLayerDragState ACoreState)
{
    (void)ALocal;
    // With mirroring allowed, the size may pass through zero; otherwise an axis that would shrink
    // below the minimum reverts to the shown rectangle.
    if (!FFliped) {
        // Without mirroring a side stops at the minimum size (measured in the direction the layer faces).
        const float sx = FLocation.Width() < 0 ? -1.0f : 1.0f, sy = FLocation.Height() < 0 ? -1.0f : 1.0f;
        if (FMinSize.X > 0 && AR.Width() * sx < FMinSize.X) {
            AR.Left = FLocation.Left;
            AR.Right = FLocation.Right;
        }
        if (FMinSize.Y > 0 && AR.Height() * sy < FMinSize.Y) {
            AR.Top = FLocation.Top;
            AR.Bottom = FLocation.Bottom;
        }
    }
    // The layer receives the candidate rectangle, the previous one, the handle and the mirroring
    // setting.
    if (ACoreState != cldsNone)
        FLayer->OnResize(AR, FLocation, ACoreState, FFliped);
    // The ratio tracks every step, so proportional resizing keeps the shape reached so far.
    if (AR.Width() != 0 && AR.Height() != 0)
        FProportion = {AR.Width() / AR.Height(), AR.Height() / AR.Width()};
    // Page limits apply only when the frame may not leave the page.
    if (!FOutOfPage && !InPageRect(AR, 0)) {
        const QSizeF size = PageSize();
        const float pw = float(size.width()), ph = float(size.height());
        if (FDragState == tldsMove) {
            // The move is shortened per axis so that the rectangle just stays on the page.
            const TFloatRect p = Normalized(FPosition);
            float dx = ADelta.X, dy = ADelta.Y;
            // E.g. a right edge at 480 on a 500-wide page cuts dx 30 to 20; a rectangle already
            // past the edge cannot go further out but can come back in.
            if (dx > 0)
                dx = std::max(0.0f, std::min(dx, pw - p.Right));
            else if (dx < 0)
                dx = std::min(0.0f, std::max(dx, -p.Left));
            if (dy > 0)
                dy = std::max(0.0f, std::min(dy, ph - p.Bottom));
            else if (dy < 0)
                dy = std::min(0.0f, std::max(dy, -p.Top));
            // Rebuilt from the unsnapped rectangle with the shortened delta.
            AR = {FPosition.Left + dx, FPosition.Top + dy, FPosition.Right + dx, FPosition.Bottom + dy};
        } else if (IsSizingState(FDragState)) {
            // The anchor is dropped, so Build does not shift the clamped rectangle back off the
            // page.
            FAlignedHandle = tldsNone;
            // The small tolerance lets float rounding at the border through; a proportional resize
            // that still overshoots is refused as a whole, which keeps its ratio.
            if (!InPageRect(AR, 0.001f)) {
                if (FDragMode == tldmFreeProportion)
                    AR = FLocation;
                else
                    AR = {std::clamp(AR.Left, 0.0f, pw), std::clamp(AR.Top, 0.0f, ph), std::clamp(AR.Right, 0.0f, pw),
                          std::clamp(AR.Bottom, 0.0f, ph)};
            }
        } else {
            // Other gestures clamp each edge to the page.
            AR = {std::clamp(AR.Left, 0.0f, pw), std::clamp(AR.Top, 0.0f, ph), std::clamp(AR.Right, 0.0f, pw),
                  std::clamp(AR.Bottom, 0.0f, ph)};
        }
    }
    // A non-finite rectangle drops the whole step and leaves every stored value as it was.
    if (!Finite(AR))
        return;
    // Stored before grid and magnet act, so the next step starts from the raw position.
    FPosition = AR;
    // Moves snap differently from resizes, and the grid is given the frame angle.
    Surface().TransformGrid().Align(AR, FDragState == tldsMove, FAngle);
    // Magnets act only when enabled and when the layer qualifies for the current mode.
    if (FMagnetMode != 0 && IsMagnetCandidate(FLayer)) {
        if (FDragState == tldsMove)
            MagnetMove(AR);
        else if (IsSizingState(FDragState))
            MagnetResize(AR);
    }
    // The shown rectangle is the one after grid and magnet.
    FLocation = AR;
}

void TGR32_TransformLayer::StepRotate(QPointF& APos)
{
    // Measured at the centre between the vector to the rotate handle and the vector to the
    // pointer.
    const TFloatPoint c = FMoveHandle->Point(), h = FRotateHandle->Point();
    const double ax = h.X - c.X, ay = h.Y - c.Y, bx = APos.x() - c.X, by = APos.y() - c.Y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A pointer on the centre, or a handle on the centre, gives no direction, so the step is
    // ignored.
    if (la == 0 || lb == 0)
        return;
    double cosine = (ax * bx + ay * by) / (la * lb);
    const double eps = 1e-9;
    // Rounding can push the cosine just past ±1, and acos would then return NaN.
    if (cosine > 1 - eps)
        cosine = 1;
    else if (cosine < -1 + eps)
        cosine = -1;
    double m = std::acos(cosine) * 180.0 / M_PI;
    // Counter-clockwise on screen (y grows downwards): a positive cross product turns clockwise.
    if (ax * by - ay * bx > 0)
        m = 360 - m;
    // The handle turns with the frame, so m is relative and is added to the current angle.
    double n = m + FAngle;
    if (n < 0)
        n = 360 - std::fabs(n);
    if (n > 360)
        n = std::fmod(n, 360.0);
    if (FAngleStep != 0) {
        // The last step k in 0 .. Round(360 / step) whose noise band holds n wins.
        const long last = std::lround(360.0 / FAngleStep);
        const long near = std::lround(n / FAngleStep);
        // Only steps near n are tried, capped at the last one, so 360 itself can be reached; e.g.
        // step 15, noise 2 and n 44 try k = 4, 3 and 2, and k 3 snaps n to 45.
        for (long k = std::min(last, near + 1); k >= std::max(0L, near - 1); --k) {
            const double v = k * double(FAngleStep);
            if (v - FAngleNoise < n && n < v + FAngleNoise) {
                n = v;
                // On a snap the pointer position is replaced by the rotate handle's screen point.
                APos = ToQ(FRotateHandle->Point());
                break;
            }
        }
    }
    float angle = float(n);
    if (FMagnetMode != 0 && IsMagnetCandidate(FLayer))
        angle = MagnetAngle(angle);
    // The layer is told the new angle together with the old FAngle, so this call must come before
    // SetAngle changes it.
    FLayer->OnRotate(angle, FAngle);
    SetAngle(angle);
}

void TGR32_TransformLayer::EndStep(const QPointF& APos)
{
    // Pushes the live values to the layer if refresh is enabled.
    RefreshLayer();
    // Deltas are per step, which is why the step methods add to the previous rectangle.
    FMouseShift = APos;
    // Build may shift the rectangle to keep the anchor handle in place, and it uses
    // FAlignedHandle, so the anchor is cleared only afterwards.
    Build();
    FAlignedHandle = tldsNone;
    Changed();
}

void TGR32_TransformLayer::MouseUp(TZelMouseButton AButton)
{
    // Gesture state is reset even when there is nothing to write back.
    if (!Visible() || !FLayer) {
        FIsDrag = FIsRotate = false;
        FDragState = tldsNone;
        return;
    }
    ClearHighlights();
    if (AButton == TZelMouseButton::Left && (FIsDrag || FIsRotate)) {
        TGR32_CoreLayer* layer = FLayer;
        auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer);
        {
            // Inside a history pause, the layer goes back to its starting values so that the
            // grouped change below records start to end.
            TGR32_HistoryPause pause(layer->History());
            if (FRefreshRotate)
                layer->SetAngle(layer->SaveAngle());
            if (FRefreshDrag)
                layer->SetLocation(layer->SaveLocation());
        }
        if (FDragState == tldsSubMove && picture) {
            picture->SetSubMoveModeMoving(false);
            picture->Rebuild();
        }
        // The final values, recorded as one step.
        TGR32_History* history = layer->History();
        // Grouping is used only when the layer has a history and BeginChange agrees.
        const bool grouped = history && history->BeginChange();
        try {
            layer->SetFastRebuild(false);
            layer->SetAngle(FAngle);
            layer->SetSaveAngle(FAngle);
            layer->SetLocation(FLocation);
            layer->SetSaveLocation(FLocation);
            if (FDragState == tldsSubMove && picture)
                picture->SaveSubMoveOffsetInHistory();
        } catch (...) {
            if (grouped)
                history->EndChange(false);
            FIsDrag = FIsRotate = false;
            FDragState = tldsNone;
            throw;
        }
        if (grouped)
            history->EndChange(true);
        layer->Rebuild();
    }
    FIsDrag = false;
    FIsRotate = false;
    FDragState = tldsNone;
    // The frame reads the layer back, so it shows what the layer actually took.
    if (FLayer) {
        // The layer may have refused the values (its minimum size, a lock): the frame shows what it holds.
        FPosition = FLayer->Location();
        FLocation = FPosition;
        FAngle = FLayer->Angle();
        Build();
    }
    Changed();
}

void TGR32_TransformLayer::RefreshLayer()
{
    // Does nothing without a layer, with both refresh flags off, or when it is called again from
    // inside itself.
    if (!FLayer || (!FRefreshDrag && !FRefreshRotate) || FRefreshing)
        return;
    FRefreshing = true;
    // The guard's destructor clears the flag on every exit, including exceptions.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FRefreshing};
    // These live updates stay out of history; MouseUp records the final values.
    TGR32_HistoryPause pause(FLayer->History());
    if (FRefreshRotate)
        FLayer->SetAngle(FAngle);
    if (FRefreshDrag)
        FLayer->SetLocation(FLocation);
}

// --- resize rule ---------------------------------------------------------------------------------------------------

TGR32_CoreLayerDragState TGR32_TransformLayer::ResizeByDragMode(const TFloatPoint& ALocal, TFloatRect& AR)
{
    const float dx = ALocal.X, dy = ALocal.Y;
    // The change on the cross axis that keeps the ratio: e = dy * width/height, f = dx *
    // height/width; e.g. a 200 x 100 frame and dx 10 give f = 5.
    const float e = dy * FProportion.X, f = dx * FProportion.Y;
    // On corners the longer axis leads and the other one follows through e or f.
    const bool wide = std::fabs(AR.Right - AR.Left) >= std::fabs(AR.Bottom - AR.Top);
    const TGR32_TransformLayerDragState s = FDragState;
    // States other than sizing, or the drag mode none, leave the rectangle unchanged.
    if (!IsSizingState(s) || FDragMode == tldmNone)
        return cldsNone;
    // Relies on the corner states coming after the side states in the enum.
    const bool corner = s >= tldsSizeTL;
    TGR32_TransformLayerDragMode mode = FDragMode;
    // Mixed mode keeps the ratio for corners and only centres the change for sides.
    if (mode == tldmMixed)
        mode = corner ? tldmCenterProportion : tldmCenter;
    // The references write straight into the caller's rectangle.
    float& L = AR.Left;
    float& T = AR.Top;
    float& R = AR.Right;
    float& B = AR.Bottom;
    switch (mode) {
    // One edge moves; the opposite handle becomes the anchor that Build keeps still on screen.
    case tldmFree:
        switch (s) {
        case tldsSizeL:
            L += dx;
            FAlignedHandle = tldsSizeR;
            break;
        case tldsSizeT:
            T += dy;
            FAlignedHandle = tldsSizeB;
            break;
        case tldsSizeR:
            R += dx;
            FAlignedHandle = tldsSizeL;
            break;
        case tldsSizeB:
            B += dy;
            FAlignedHandle = tldsSizeT;
            break;
        case tldsSizeTL:
            L += dx;
            T += dy;
            FAlignedHandle = tldsSizeBR;
            break;
        case tldsSizeTR:
            R += dx;
            T += dy;
            FAlignedHandle = tldsSizeBL;
            break;
        case tldsSizeBL:
            L += dx;
            B += dy;
            FAlignedHandle = tldsSizeTR;
            break;
        default:
            R += dx;
            B += dy;
            FAlignedHandle = tldsSizeTL;
            break;
        }
        break;
    // Sides spread the cross-axis change evenly; e.g. dragging R by 10 on 200 x 100 moves T by
    // -2.5 and B by 2.5, which gives 210 x 105.
    case tldmFreeProportion:
        switch (s) {
        case tldsSizeL:
            L += dx;
            T += f / 2;
            B -= f / 2;
            FAlignedHandle = tldsSizeR;
            break;
        case tldsSizeT:
            T += dy;
            L += e / 2;
            R -= e / 2;
            FAlignedHandle = tldsSizeB;
            break;
        case tldsSizeR:
            R += dx;
            T -= f / 2;
            B += f / 2;
            FAlignedHandle = tldsSizeL;
            break;
        case tldsSizeB:
            B += dy;
            L -= e / 2;
            R += e / 2;
            FAlignedHandle = tldsSizeT;
            break;
        case tldsSizeTL:
            // E.g. TL with dx -10 on 200 x 100 gives L -10 and T -5, which is 210 x 105 with the
            // bottom-right corner kept.
            if (wide) {
                L += dx;
                T += f;
            } else {
                L += e;
                T += dy;
            }
            FAlignedHandle = tldsSizeBR;
            break;
        case tldsSizeTR:
            if (wide) {
                R += dx;
                T -= f;
            } else {
                T += dy;
                R -= e;
            }
            FAlignedHandle = tldsSizeBL;
            break;
        case tldsSizeBL:
            if (wide) {
                L += dx;
                B -= f;
            } else {
                L -= e;
                B += dy;
            }
            FAlignedHandle = tldsSizeTR;
            break;
        default:
            if (wide) {
                R += dx;
                B += f;
            } else {
                R += e;
                B += dy;
            }
            FAlignedHandle = tldsSizeTL;
            break;
        }
        break;
    // The opposite edge mirrors the change so the centre stays fixed, e.g. R with dx 10 widens the
    // frame by 20; no anchor is set.
    case tldmCenter:
        switch (s) {
        case tldsSizeL:
            L += dx;
            R -= dx;
            break;
        case tldsSizeT:
            T += dy;
            B -= dy;
            break;
        case tldsSizeR:
            L -= dx;
            R += dx;
            break;
        case tldsSizeB:
            T -= dy;
            B += dy;
            break;
        case tldsSizeTL:
            L += dx;
            T += dy;
            R -= dx;
            B -= dy;
            break;
        case tldsSizeTR:
            L -= dx;
            T += dy;
            R += dx;
            B -= dy;
            break;
        case tldsSizeBL:
            L += dx;
            T -= dy;
            R -= dx;
            B += dy;
            break;
        default:
            L -= dx;
            T -= dy;
            R += dx;
            B += dy;
            break;
        }
        break;
    // Both axes change symmetrically about the centre, so the centre and the ratio both stay.
    default: // tldmCenterProportion
        switch (s) {
        case tldsSizeL:
            L += dx;
            R -= dx;
            T += f;
            B -= f;
            break;
        case tldsSizeR:
            L -= dx;
            R += dx;
            T -= f;
            B += f;
            break;
        case tldsSizeT:
            T += dy;
            B -= dy;
            L += e;
            R -= e;
            break;
        case tldsSizeB:
            T -= dy;
            B += dy;
            L -= e;
            R += e;
            break;
        case tldsSizeTL:
            if (wide) {
                L += dx;
                T += f;
                R -= dx;
                B -= f;
            } else {
                L += e;
                T += dy;
                R -= e;
                B -= dy;
            }
            break;
        case tldsSizeTR:
            if (wide) {
                L -= dx;
                T -= f;
                R += dx;
                B += f;
            } else {
                L += e;
                T += dy;
                R -= e;
                B -= dy;
            }
            break;
        case tldsSizeBL:
            if (wide) {
                L += dx;
                T += f;
                R -= dx;
                B -= f;
            } else {
                L -= e;
                T -= dy;
                R += e;
                B += dy;
            }
            break;
        default:
            if (wide) {
                L -= dx;
                T -= f;
                R += dx;
                B += f;
            } else {
                L -= e;
                T -= dy;
                R += e;
                B += dy;
            }
            break;
        }
        break;
    }
    // Relies on the core and frame enums listing the sizing states in the same order from L.
    return TGR32_CoreLayerDragState(cldsSizeL + (s - tldsSizeL));
}

// --- handles -------------------------------------------------------------------------------------------------------

void TGR32_TransformLayer::MapLocal(float AX, float AY, TFloatPoint& AOut) const
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // Local coordinates run from the frame's Top/Left corner; the point is turned about the centre
    // by FAngle and then taken to screen.
    const double w = FLocation.Width(), h = FLocation.Height();
    const double a = double(FAngle) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double x = AX - w / 2, y = AY - h / 2;
    // With y growing downwards, a positive angle turns counter-clockwise on screen, e.g. at 90
    // degrees the right side's midpoint lands on the top.
    const double px = FLocation.Left + w / 2 + x * c + y * s, py = FLocation.Top + h / 2 - x * s + y * c;
    AOut = {float(px * scale.X + shift.X), float(py * scale.Y + shift.Y)};
}

TFloatPoint TGR32_TransformLayer::HandlePoint(TGR32_TransformLayerDragState AState) const
{
    // Non-sizing states give a zero point.
    switch (AState) {
    case tldsSizeL: return FLSideHandle->Point();
    case tldsSizeT: return FTSideHandle->Point();
    case tldsSizeR: return FRSideHandle->Point();
    case tldsSizeB: return FBSideHandle->Point();
    case tldsSizeTL: return FTLCornerHandle->Point();
    case tldsSizeTR: return FTRCornerHandle->Point();
    case tldsSizeBL: return FBLCornerHandle->Point();
    case tldsSizeBR: return FBRCornerHandle->Point();
    default: return {};
    }
}

void TGR32_TransformLayer::PlaceHandles() const
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // The average scale turns screen-pixel settings (rotate offset, guide length) into page units,
    // so they keep their on-screen length at any zoom.
    const float s = (scale.X + scale.Y) / 2;
    const float w = FLocation.Width(), h = FLocation.Height();
    const auto place = [&](TGR32_BitmapHandle& AHandle, float AX, float AY) {
        TFloatPoint p;
        MapLocal(AX, AY, p);
        AHandle.SetPoint(p);
    };
    // The rotate handle sits FRotateOffset screen pixels beyond the Top edge, and the sign follows
    // a mirrored height so it stays outside the frame.
    place(*FRotateHandle, w / 2, FLocation.Top > FLocation.Bottom ? FRotateOffset / s : -FRotateOffset / s);
    // The slide handle and the move handle share the centre.
    place(*FSubMoveHandle, w / 2, h / 2);
    place(*FMoveHandle, w / 2, h / 2);
    place(*FTLCornerHandle, 0, 0);
    place(*FTRCornerHandle, w, 0);
    place(*FBRCornerHandle, w, h);
    place(*FBLCornerHandle, 0, h);
    place(*FTSideHandle, w / 2, 0);
    place(*FRSideHandle, w, h / 2);
    place(*FBSideHandle, w / 2, h);
    place(*FLSideHandle, 0, h / 2);
    const float g = FGuideLength / s;
    // Two guide points per corner, each extending one of the corner's edges by g outward, starting
    // above the top-left corner and going clockwise.
    const float guides[8][2] = {{0, -g}, {w, -g}, {w + g, 0}, {w + g, h}, {w, h + g}, {0, h + g}, {-g, h}, {-g, 0}};
    for (int i = 0; i < 8; ++i)
        MapLocal(guides[i][0], guides[i][1], FGuidePoint[i]);
}

void TGR32_TransformLayer::Build()
{
    // A non-finite rectangle or angle leaves the handles where they are.
    if (!Finite(FLocation) || !std::isfinite(FAngle))
        return;
    const bool anchored = IsSizingState(FAlignedHandle);
    // The anchor handle's screen point is taken before the handles move.
    const TFloatPoint remembered = anchored ? HandlePoint(FAlignedHandle) : TFloatPoint{};
    PlaceHandles();
    if (anchored) {
        // The anchor side or corner stays where it was on screen while the turned rectangle changes size.
        TFloatPoint scale, shift;
        Viewport(scale, shift);
        const TFloatPoint now = HandlePoint(FAlignedHandle);
        // The anchor's drift goes back to page units, and both rectangles shift by it, e.g. the
        // right side of a turned frame stays put while its left side is dragged.
        const float dx = (remembered.X - now.X) / scale.X, dy = (remembered.Y - now.Y) / scale.Y;
        if ((dx != 0 || dy != 0) && std::isfinite(dx) && std::isfinite(dy)) {
            for (TFloatRect* r : {&FPosition, &FLocation}) {
                r->Left += dx;
                r->Right += dx;
                r->Top += dy;
                r->Bottom += dy;
            }
            PlaceHandles();
        }
    }
    // Pushes the possibly shifted values to the layer when refresh is enabled.
    RefreshLayer();
}

// --- settings ------------------------------------------------------------------------------------------------------

void TGR32_TransformLayer::SetAngle(float AValue)
{
    // A non-finite angle is ignored and the old one stays.
    if (!std::isfinite(AValue))
        return;
    AValue = WrapAngle(AValue);
    ChangeSetting(FAngle, AValue);
}

void TGR32_TransformLayer::SetAngleStep(float AValue)
{
    // A step is a part of the full turn; anything else (negative, not a number) is refused.
    if (!std::isfinite(AValue) || AValue < 0)
        return;
    // E.g. 400 becomes 40; a tiny positive step is raised to 0.01, so StepRotate's 360 / step
    // stays bounded, and 0 turns snapping off.
    AValue = WrapAngle(AValue);
    if (AValue != 0 && AValue < 0.01f)
        AValue = 0.01f;
    ChangeSetting(FAngleStep, AValue);
}

void TGR32_TransformLayer::SetAngleNoise(float AValue)
{
    if (!std::isfinite(AValue) || AValue < 0)
        return;
    // The noise is the half-width of the band around each step in which an angle snaps.
    AValue = WrapAngle(AValue);
    ChangeSetting(FAngleNoise, AValue);
}

void TGR32_TransformLayer::SetCropped(bool AValue)
{
    ChangeSetting(FCropped, AValue);
}
void TGR32_TransformLayer::SetFliped(bool AValue)
{
    ChangeSetting(FFliped, AValue);
}
void TGR32_TransformLayer::SetOutOfPage(bool AValue)
{
    ChangeSetting(FOutOfPage, AValue);
}
void TGR32_TransformLayer::SetGuideDraw(bool AValue)
{
    ChangeSetting(FGuideDraw, AValue);
}
void TGR32_TransformLayer::SetHandles(TGR32_TransformLayerHandles AValue)
{
    ChangeSetting(FHandles, AValue);
}
void TGR32_TransformLayer::SetRefreshDrag(bool AValue)
{
    ChangeSetting(FRefreshDrag, AValue);
}
void TGR32_TransformLayer::SetRefreshRotate(bool AValue)
{
    ChangeSetting(FRefreshRotate, AValue);
}

void TGR32_TransformLayer::SetGuideLength(float AValue)
{
    if (!std::isfinite(AValue))
        return;
    // Guides longer than any screen only make the painter's work huge.
    AValue = std::clamp(AValue, 0.0f, 100000.0f);
    ChangeSetting(FGuideLength, AValue);
}

void TGR32_TransformLayer::SetRotateOffset(float AValue)
{
    if (!std::isfinite(AValue))
        return;
    // A negative offset is allowed and puts the rotate handle on the inner side of the Top edge.
    AValue = std::clamp(AValue, -10000.0f, 10000.0f);
    ChangeSetting(FRotateOffset, AValue);
}

void TGR32_TransformLayer::SetPrimaryDragMode(TGR32_TransformLayerDragMode AValue)
{
    // The mode in use follows the new value only when it is the primary one; if both modes are
    // equal, both setters update it.
    if (FDragMode == FPrimaryDragMode)
        FDragMode = AValue;
    FPrimaryDragMode = AValue;
}

void TGR32_TransformLayer::SetSecondaryDragMode(TGR32_TransformLayerDragMode AValue)
{
    if (FDragMode == FSecondaryDragMode)
        FDragMode = AValue;
    FSecondaryDragMode = AValue;
}

void TGR32_TransformLayer::SetMinSize(const TFloatPoint&)
{
    // The frame never lets a layer go below two pixels a side, whatever the settings say.
    FMinSize = {2, 2};
}

bool TGR32_TransformLayer::IsMagnetCandidate(const TGR32_CoreLayer* ALayer) const
{
    // Mode 1 takes every layer and mode 2 takes pictures; text layers qualify in any mode, but the
    // callers first require a non-zero mode.
    if (!ALayer)
        return false;
    return FMagnetMode == 1 || (FMagnetMode == 2 && dynamic_cast<const TGR32_PictureLayer*>(ALayer)) ||
           dynamic_cast<const TGR32_TextLayer*>(ALayer);
}

namespace {

std::optional<float> ReadFloat(const TZelSonTag* ATag)
{
    // Any exception while parsing becomes an empty result, so a bad tag keeps the current value.
    try {
        return ReadFiniteFloat(ATag);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<int64_t> ReadInt(const TZelSonTag* ATag)
{
    // An unparsable value gives an empty result and the tag is skipped.
    return TryStrToIntSon(ATag->Value());
}

TGR32_TransformLayerDragMode DragModeOf(int64_t AValue, TGR32_TransformLayerDragMode ADefault)
{
    // Relies on tldmFree and tldmNone bounding the enum; an out-of-range number keeps the default
    // passed in.
    return AValue >= tldmFree && AValue <= tldmNone ? TGR32_TransformLayerDragMode(AValue) : ADefault;
}

} // namespace

void TGR32_TransformLayer::LoadSonTags(TZelSonTag* AParent)
{
    // Each tag is matched by name, and values go through their setters, so loaded data obeys the
    // same ranges as live changes; names not matched go to LoadSonTagsUnknown.
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        // Any non-zero integer counts as true.
        const auto flag = [&](void (TGR32_TransformLayer::*ASetter)(bool)) {
            if (const auto v = ReadInt(tag))
                (this->*ASetter)(*v != 0);
        };
        const auto real = [&](void (TGR32_TransformLayer::*ASetter)(float)) {
            if (const auto v = ReadFloat(tag))
                (this->*ASetter)(*v);
        };
        if (name == QLatin1String("AngleStep"))
            real(&TGR32_TransformLayer::SetAngleStep);
        else if (name == QLatin1String("AngleNoise"))
            real(&TGR32_TransformLayer::SetAngleNoise);
        else if (name == QLatin1String("Cropped"))
            flag(&TGR32_TransformLayer::SetCropped);
        else if (name == QLatin1String("Fliped"))
            flag(&TGR32_TransformLayer::SetFliped);
        else if (name == QLatin1String("MinSize")) {
            TFloatPoint min = FMinSize;
            if (const TZelSonTag* x = tag->FindTag(QStringLiteral("X")))
                min.X = ReadFloat(x).value_or(min.X);
            if (const TZelSonTag* y = tag->FindTag(QStringLiteral("Y")))
                min.Y = ReadFloat(y).value_or(min.Y);
            SetMinSize(min);
        } else if (name == QLatin1String("PrimaryDragMode")) {
            if (const auto v = ReadInt(tag))
                SetPrimaryDragMode(DragModeOf(*v, FPrimaryDragMode));
        } else if (name == QLatin1String("SecondaryDragMode")) {
            if (const auto v = ReadInt(tag))
                SetSecondaryDragMode(DragModeOf(*v, FSecondaryDragMode));
        } else if (name == QLatin1String("OutOfPage"))
            flag(&TGR32_TransformLayer::SetOutOfPage);
        else if (name == QLatin1String("GuideDraw"))
            flag(&TGR32_TransformLayer::SetGuideDraw);
        else if (name == QLatin1String("GuideLength"))
            real(&TGR32_TransformLayer::SetGuideLength);
        else if (name == QLatin1String("RotateOffset"))
            real(&TGR32_TransformLayer::SetRotateOffset);
        else if (name == QLatin1String("Handles")) {
            // Only the low 16 bits are kept, the same mask SaveSonTags writes.
            if (const auto v = ReadInt(tag))
                SetHandles(int(*v & 0xFFFF));
        } else if (name == QLatin1String("RefreshDrag"))
            flag(&TGR32_TransformLayer::SetRefreshDrag);
        else if (name == QLatin1String("RefreshRotate"))
            flag(&TGR32_TransformLayer::SetRefreshRotate);
        else if (name == QLatin1String("MagnetMode")) {
            // Modes beyond the known ones snap to nothing rather than to everything.
            if (const auto v = ReadInt(tag))
                FMagnetMode = *v >= 0 && *v <= 2 ? int(*v) : 0;
        } else if (name == QLatin1String("MagnetBySizeEnabled")) {
            if (const auto v = ReadInt(tag))
                FMagnetBySizeEnabled = *v != 0;
        } else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_TransformLayer::SaveSonTags(TZelSonTag* AParent) const
{
    // Booleans are written as 0 or 1, which LoadSonTags reads back with a non-zero test; tags kept
    // as unknown are written after the known ones.
    AParent->AddSingle(QStringLiteral("AngleStep"), FAngleStep);
    AParent->AddSingle(QStringLiteral("AngleNoise"), FAngleNoise);
    AParent->AddInt(QStringLiteral("Cropped"), FCropped ? 1 : 0);
    AParent->AddInt(QStringLiteral("Fliped"), FFliped ? 1 : 0);
    TZelSonTag* min = AParent->CreateTag(QStringLiteral("MinSize"));
    min->AddSingle(QStringLiteral("X"), FMinSize.X);
    min->AddSingle(QStringLiteral("Y"), FMinSize.Y);
    AParent->AddInt(QStringLiteral("PrimaryDragMode"), FPrimaryDragMode);
    AParent->AddInt(QStringLiteral("SecondaryDragMode"), FSecondaryDragMode);
    AParent->AddInt(QStringLiteral("OutOfPage"), FOutOfPage ? 1 : 0);
    AParent->AddInt(QStringLiteral("GuideDraw"), FGuideDraw ? 1 : 0);
    AParent->AddSingle(QStringLiteral("GuideLength"), FGuideLength);
    AParent->AddSingle(QStringLiteral("RotateOffset"), FRotateOffset);
    AParent->AddInt(QStringLiteral("Handles"), FHandles & 0xFFFF);
    AParent->AddInt(QStringLiteral("RefreshDrag"), FRefreshDrag ? 1 : 0);
    AParent->AddInt(QStringLiteral("RefreshRotate"), FRefreshRotate ? 1 : 0);
    AParent->AddInt(QStringLiteral("MagnetMode"), FMagnetMode);
    AParent->AddInt(QStringLiteral("MagnetBySizeEnabled"), FMagnetBySizeEnabled ? 1 : 0);
    SaveSonTagsUnknown(AParent);
}
