/*
 * Shows the frames of several selected layers and moves them together. Members are raw layer
 * pointers the group does not own. Four shared corner handles are moved onto one member at a time
 * by PlaceCorners before hit testing or painting. MouseDown starts a group-move gesture, which
 * drives MouseMove and MouseUp; MouseUp records the whole move as one undo step. Centered and
 * Aligned change all members in one undo step and then raise the project's rebuild event.
 */
#include "TGR32_TransformGroupLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_MarkerTheme.h"
#include "TGR32_ZelSurface.h"
#include "TZelGestureGroupMove.h"
#include "TZelSonTag.h"
#include "ZelSurfaceGeometry.h"
#include "ZelSurfacePaint.h"
#include "ZelValues.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ZelSurface;

TGR32_TransformGroupLayer::TGR32_TransformGroupLayer(TGR32_ZelSurface& ASurface)
    : TGR32_ZelOverlay(ASurface), FStipple(std::make_unique<TGR32_BitmapStripple>()),
      FMoveHandle(std::make_unique<TGR32_BitmapHandle>()), FTLCornerHandle(std::make_unique<TGR32_BitmapHandle>()),
      FTRCornerHandle(std::make_unique<TGR32_BitmapHandle>()), FBRCornerHandle(std::make_unique<TGR32_BitmapHandle>()),
      FBLCornerHandle(std::make_unique<TGR32_BitmapHandle>())
{
}

TGR32_TransformGroupLayer::~TGR32_TransformGroupLayer() = default;

// --- members -------------------------------------------------------------------------------------------------------

void TGR32_TransformGroupLayer::StopDrag()
{
    // Ends a drag without touching member locations; every membership change calls it first.
    FIsDrag = false;
    FDragState = tgldsNone;
}

void TGR32_TransformGroupLayer::AddLayer(TGR32_CoreLayer* ALayer)
{
    if (!ALayer)
        return;
    StopDrag();
    BringToFront();
    ALayer->SetFastRebuild(false);
    // A duplicate is ignored. A new member has its location and angle saved as the starting point
    // for later moves.
    if (!FindLayer(ALayer)) {
        FLayers.push_back(ALayer);
        ALayer->SetSaveLocation(ALayer->Location());
        ALayer->SetSaveAngle(ALayer->Angle());
    }
    // The overlay is visible only while it has members.
    SetVisible(!FLayers.empty());
    Changed();
}

void TGR32_TransformGroupLayer::RemoveLayer(TGR32_CoreLayer* ALayer)
{
    StopDrag();
    BringToFront();
    // AddLayer never stores null, so a null pointer removes nothing but still ends any drag.
    if (ALayer)
        ALayer->SetFastRebuild(false);
    FLayers.erase(std::remove(FLayers.begin(), FLayers.end(), ALayer), FLayers.end());
    SetVisible(!FLayers.empty());
    Changed();
}

bool TGR32_TransformGroupLayer::FindLayer(const TGR32_CoreLayer* ALayer) const
{
    return std::find(FLayers.begin(), FLayers.end(), ALayer) != FLayers.end();
}

void TGR32_TransformGroupLayer::ClearLayers()
{
    StopDrag();
    BringToFront();
    for (TGR32_CoreLayer* layer : FLayers)
        layer->SetFastRebuild(false);
    FLayers.clear();
    SetVisible(false);
    Changed();
}

void TGR32_TransformGroupLayer::ForgetLayer(const TGR32_CoreLayer* ALayer)
{
    // A pointer that is not a member returns without even ending a drag.
    if (!FindLayer(ALayer))
        return;
    // Unlike RemoveLayer, this leaves the layer's fast rebuild alone, does not bring the overlay
    // to the front and calls no Changed.
    StopDrag();
    FLayers.erase(std::remove(FLayers.begin(), FLayers.end(), ALayer), FLayers.end());
    SetVisible(!FLayers.empty());
}

bool TGR32_TransformGroupLayer::AnyLocked() const
{
    return std::any_of(FLayers.begin(), FLayers.end(), [](const TGR32_CoreLayer* l) { return l->Lock(); });
}

// --- arranging -----------------------------------------------------------------------------------------------------

namespace {

TFloatRect Moved(const TFloatRect& R, float ADX, float ADY)
{
    return {R.Left + ADX, R.Top + ADY, R.Right + ADX, R.Bottom + ADY};
}

// Runs AWork as one undo step of AHistory (a step that fails is taken back).
template <class F>
void OneStep(TGR32_History* AHistory, F AWork)
{
    // The work is grouped only when BeginChange returns true. Without a history, or when grouping
    // is refused, the work still runs, ungrouped.
    const bool grouped = AHistory && AHistory->BeginChange();
    try {
        AWork();
    } catch (...) {
        // On an exception the group is closed with false and the exception passes on to the
        // caller.
        if (grouped)
            AHistory->EndChange(false);
        throw;
    }
    if (grouped)
        AHistory->EndChange(true);
}

} // namespace

void TGR32_TransformGroupLayer::Centered(TGR32_TransformGroupLayerCenteredMode AMode)
{
    TGR32_CorePage* page = Project().ActivePage();
    // Nothing moves when any member is locked or there is no active page.
    if (FLayers.empty() || !page || AnyLocked())
        return;
    // The union starts from the first member's bounds, so no empty rectangle can widen it.
    TFloatRect u = FLayers.front()->BoundSize();
    for (const TGR32_CoreLayer* layer : FLayers) {
        const TFloatRect& b = layer->BoundSize();
        u = {std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
             std::max(u.Bottom, b.Bottom)};
    }
    const TFloatPoint c{page->Width() / 2.0f, page->Height() / 2.0f};
    // Example: a page 800 wide and a union centred at x 300 give dx = 100. Vertical mode keeps dx
    // at 0, Horizontal keeps dy at 0, and Absolute moves both.
    const float dx = AMode == tglcmVertical ? 0 : c.X - u.Center().X;
    const float dy = AMode == tglcmHorizontal ? 0 : c.Y - u.Center().Y;
    // Every member shifts by the same amount, so their arrangement is kept.
    OneStep(&Project().History(), [&] {
        for (TGR32_CoreLayer* layer : FLayers)
            layer->SetLocation(Moved(layer->Location(), dx, dy));
    });
    Project().RebuildEvent(QStringLiteral("TransformGroupLayer.Centered"));
    Changed();
}

void TGR32_TransformGroupLayer::Aligned(TGR32_TransformGroupLayerAlignedMode AMode)
{
    if (FLayers.empty() || AnyLocked())
        return;
    TFloatRect u = FLayers.front()->BoundSize();
    // Widths and heights come from the unrotated locations, taken as absolute values so mirrored
    // layers compare by size. The edge modes use the bounds instead.
    float minW = INFINITY, maxW = 0, minH = INFINITY, maxH = 0;
    for (const TGR32_CoreLayer* layer : FLayers) {
        const TFloatRect& b = layer->BoundSize();
        u = {std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
             std::max(u.Bottom, b.Bottom)};
        const float w = std::fabs(layer->Location().Width()), h = std::fabs(layer->Location().Height());
        minW = std::min(minW, w);
        maxW = std::max(maxW, w);
        minH = std::min(minH, h);
        maxH = std::max(maxH, h);
    }
    OneStep(&Project().History(), [&] {
        for (TGR32_CoreLayer* layer : FLayers) {
            const TFloatRect& b = layer->BoundSize();
            const TFloatRect l = layer->Location();
            // A mirrored layer keeps its mirroring: the new size takes the sign of the old one.
            const auto sized = [](float A0, float A1, float ASize) {
                // Example: edges 10 and 50 with size 20 give centre 30 and new edges 20 and 40.
                // Mirrored edges 50 and 10 give 40 and 20. The centre never moves.
                const float c = (A0 + A1) / 2, half = (A1 < A0 ? -ASize : ASize) / 2;
                return std::pair<float, float>{c - half, c + half};
            };
            TFloatRect r = l;
            switch (AMode) {
            // Each edge mode shifts the location by the gap between this member's bound edge and
            // the union's. For example, union left 100 and bound left 130 move the layer by -30.
            case tglamLeft: r = Moved(l, u.Left - b.Left, 0); break;
            case tglamTop: r = Moved(l, 0, u.Top - b.Top); break;
            case tglamRight: r = Moved(l, u.Right - b.Right, 0); break;
            case tglamBottom: r = Moved(l, 0, u.Bottom - b.Bottom); break;
            case tglamMinWidth:
            case tglamMaxWidth:
                std::tie(r.Left, r.Right) = sized(l.Left, l.Right, AMode == tglamMinWidth ? minW : maxW);
                break;
            case tglamMinHeight:
            case tglamMaxHeight:
                std::tie(r.Top, r.Bottom) = sized(l.Top, l.Bottom, AMode == tglamMinHeight ? minH : maxH);
                break;
            }
            layer->SetLocation(r);
        }
    });
    Project().RebuildEvent(QStringLiteral("TransformGroupLayer.Aligned"));
    Changed();
}

// --- hit test and gesture ------------------------------------------------------------------------------------------

void TGR32_TransformGroupLayer::PlaceCorners(const TGR32_CoreLayer* ALayer) const
{
    FTLCornerHandle->SetPoint(ALayer->TLCornerHandle().Point());
    FTRCornerHandle->SetPoint(ALayer->TRCornerHandle().Point());
    FBRCornerHandle->SetPoint(ALayer->BRCornerHandle().Point());
    FBLCornerHandle->SetPoint(ALayer->BLCornerHandle().Point());
}

TGR32_TransformGroupLayerDragState TGR32_TransformGroupLayer::GetDragState(const QPointF& APos,
                                                                           TZelCursor* ACursor) const
{
    const float x = float(APos.x()), y = float(APos.y());
    for (const TGR32_CoreLayer* layer : FLayers) {
        // The shared corner handles now sit on this member's corners. The first member that is hit
        // decides the result.
        PlaceCorners(layer);
        TGR32_TransformGroupLayerDragState state = tgldsNone;
        TZelCursor cursor = TZelCursor::Default;
        const TFloatPoint quad[4] = {FTLCornerHandle->Point(), FTRCornerHandle->Point(), FBRCornerHandle->Point(),
                                     FBLCornerHandle->Point()};
        // A point inside the rotated outline means move. A hit corner handle, checked next,
        // overrides that, and a later corner overrides an earlier one.
        if (InQuad({x, y}, quad)) {
            state = tgldsMove;
            cursor = TZelCursor::GroupMove;
        }
        const struct {
            int Member;
            const TGR32_BitmapHandle* Handle;
            TGR32_TransformGroupLayerDragState State;
            TZelCursor Cursor;
        } corners[4] = {{tglhTLCorner, FTLCornerHandle.get(), tgldsSizeTL, TZelCursor::CornerNWSE},
                        {tglhTRCorner, FTRCornerHandle.get(), tgldsSizeTR, TZelCursor::CornerNESW},
                        {tglhBRCorner, FBRCornerHandle.get(), tgldsSizeBR, TZelCursor::CornerNWSE},
                        {tglhBLCorner, FBLCornerHandle.get(), tgldsSizeBL, TZelCursor::CornerNESW}};
        // Only corners whose bit is set in FHandles can be hit.
        for (const auto& c : corners)
            if ((FHandles & c.Member) && c.Handle->InHandle(x, y)) {
                state = c.State;
                cursor = c.Cursor;
            }
        if (state != tgldsNone) {
            if (ACursor)
                *ACursor = cursor;
            return state;
        }
    }
    if (ACursor)
        *ACursor = TZelCursor::Default;
    return tgldsNone;
}

bool TGR32_TransformGroupLayer::DoHitTest(const QPointF& APos) const
{
    return Visible() && GetDragState(APos) != tgldsNone;
}

TZelCursor TGR32_TransformGroupLayer::CursorAt(const QPointF& APos) const
{
    TZelCursor cursor = TZelCursor::Default;
    if (Visible())
        GetDragState(APos, &cursor);
    return cursor;
}

bool TGR32_TransformGroupLayer::MouseDown(const TZelPointerEvent& AEvent)
{
    if (!Visible() || AEvent.Button != TZelMouseButton::Left)
        return false;
    FDragState = GetDragState(AEvent.Pos);
    // Only moving exists: a press on a corner starts nothing.
    FIsDrag = FDragState == tgldsMove;
    if (!FIsDrag) {
        FDragState = tgldsNone;
        return false;
    }
    // The press point becomes the reference for the first move step. Each member saves its
    // location and angle and switches to fast rebuild for the drag.
    FMouseShift = AEvent.Pos;
    for (TGR32_CoreLayer* layer : FLayers) {
        layer->SetFastRebuild(true);
        layer->SetSaveLocation(layer->Location());
        layer->SetSaveAngle(layer->Angle());
    }
    // The gesture then sends the pointer moves and the release to MouseMove and MouseUp.
    Surface().StartGesture(std::make_unique<TZelGestureGroupMove>(Surface()));
    return true;
}

void TGR32_TransformGroupLayer::MouseMove(const QPointF& APos)
{
    if (!FIsDrag || FDragState != tgldsMove)
        return;
    // One locked member holds the whole group.
    if (AnyLocked())
        return;
    // Non-finite pointer positions are ignored.
    if (!std::isfinite(APos.x()) || !std::isfinite(APos.y()))
        return;
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // The pointer delta is turned from viewport pixels into page units; for example, 20 pixels at
    // scale 2 move the layers by 10.
    const float dx = float((APos.x() - FMouseShift.x()) / scale.X), dy = float((APos.y() - FMouseShift.y()) / scale.Y);
    if (dx == 0 && dy == 0)
        return;
    for (TGR32_CoreLayer* layer : FLayers) {
        FLocation = Moved(layer->Location(), dx, dy);
        // With RefreshDrag on, the layers move live, with the history paused so each step adds no
        // undo entry.
        if (FRefreshDrag) {
            TGR32_HistoryPause pause(layer->History());
            layer->SetLocation(FLocation);
        }
    }
    // The reference moves to the current point, so the next step adds only the new delta.
    FMouseShift = APos;
    Changed();
}

void TGR32_TransformGroupLayer::MouseUp(TZelMouseButton AButton)
{
    if (AButton == TZelMouseButton::Left && FIsDrag) {
        TGR32_History* history = &Project().History();
        try {
            OneStep(history, [&] {
                for (TGR32_CoreLayer* layer : FLayers) {
                    // r is where the drag left the layer.
                    const TFloatRect r = layer->Location();
                    {
                        TGR32_HistoryPause pause(layer->History());
                        // With the history paused, the layer goes back to its start location and
                        // leaves fast rebuild. The history then sees a single change from the
                        // start to r.
                        if (FRefreshDrag)
                            layer->SetLocation(layer->SaveLocation());
                        layer->SetFastRebuild(false);
                    }
                    // Set with the history running, inside the one undo step of OneStep.
                    layer->SetLocation(r);
                    layer->SetSaveLocation(r);
                    layer->Rebuild();
                }
            });
        } catch (...) {
            // The drag state is cleared even when recording fails, and then the exception goes on.
            StopDrag();
            throw;
        }
    }
    // A release of another button, or one without a drag, also ends the drag.
    StopDrag();
    Changed();
}

// --- painting ------------------------------------------------------------------------------------------------------

void TGR32_TransformGroupLayer::Paint(QPainter& APainter) const
{
    if (!Visible())
        return;
    // Without cropping, the frames may be drawn beyond the painter's clip area.
    if (!FCropped)
        APainter.setClipping(false);
    const TGR32_MarkerTheme* theme = Surface().MarkerTheme().get();
    const TGR32_BitmapHandle* corners[4] = {FTLCornerHandle.get(), FTRCornerHandle.get(), FBRCornerHandle.get(),
                                            FBLCornerHandle.get()};
    const int members[4] = {tglhTLCorner, tglhTRCorner, tglhBRCorner, tglhBLCorner};
    static const char* const names[4] = {"TransformGroupLayerCornerTL", "TransformGroupLayerCornerTR",
                                         "TransformGroupLayerCornerBR", "TransformGroupLayerCornerBL"};
    for (const TGR32_CoreLayer* layer : FLayers) {
        // The outline joins neighbouring corners in the order TL, TR, BR, BL. Each side is drawn
        // only when the bits of both its corners are set.
        PlaceCorners(layer);
        for (int i = 0; i < 4; ++i)
            if ((FHandles & members[i]) && (FHandles & members[(i + 1) % 4]))
                ZelSurfacePaint::StippleLine(APainter, *FStipple, ToQ(corners[i]->Point()),
                                             ToQ(corners[(i + 1) % 4]->Point()));
        const TFloatRect& l = layer->Location();
        // Each enabled corner is painted with the theme picture of its name. It is turned by the
        // layer angle and given flags for swapped horizontal or vertical edges and for the layer's
        // lock.
        for (int i = 0; i < 4; ++i)
            if (FHandles & members[i])
                ZelSurfacePaint::Handle(APainter, theme, QString::fromLatin1(names[i]), *corners[i], layer->Angle(),
                                        l.Left > l.Right, l.Top > l.Bottom, layer->Lock());
    }
}

// --- settings ------------------------------------------------------------------------------------------------------

void TGR32_TransformGroupLayer::SetCropped(bool AValue)
{
    ChangeSetting(FCropped, AValue);
}

void TGR32_TransformGroupLayer::SetDragMode(TGR32_TransformGroupLayerDragMode AValue)
{
    ChangeSetting(FDragMode, AValue);
}

void TGR32_TransformGroupLayer::SetHandles(TGR32_TransformGroupLayerHandles AValue)
{
    ChangeSetting(FHandles, AValue);
}

void TGR32_TransformGroupLayer::SetRefreshDrag(bool AValue)
{
    ChangeSetting(FRefreshDrag, AValue);
}

void TGR32_TransformGroupLayer::LoadSonTags(TZelSonTag* AParent)
{
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        // A value that does not parse as an integer leaves its setting unchanged. Tags other than
        // the three settings are handed to LoadSonTagsUnknown.
        const std::optional<int64_t> v = TryStrToIntSon(tag->Value());
        if (name == QLatin1String("Cropped")) {
            if (v)
                SetCropped(*v != 0);
        } else if (name == QLatin1String("Handles")) {
            if (v)
                SetHandles(int(*v & 0xFF));
        } else if (name == QLatin1String("RefreshDrag")) {
            if (v)
                SetRefreshDrag(*v != 0);
        } else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_TransformGroupLayer::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Cropped"), FCropped ? 1 : 0);
    AParent->AddInt(QStringLiteral("Handles"), FHandles & 0xFF);
    AParent->AddInt(QStringLiteral("RefreshDrag"), FRefreshDrag ? 1 : 0);
    // Unknown tags are written after the known settings.
    SaveSonTagsUnknown(AParent);
}
