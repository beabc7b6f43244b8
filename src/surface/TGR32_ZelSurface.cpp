/*
 * Routes one project's view events to six overlays and to the active page's layers, and runs at
 * most one gesture at a time. A press is tried first on the creation tool, then on the topmost
 * overlay hit, and then as a selection step on the topmost page layer; that step may start the
 * frame drag or a rubber band. Moves and the matching release go to the running gesture, and its
 * end brings the frames back in step with the project's selection. The constructor installs
 * project hooks and environment sections and the destructor removes them; the marker theme's
 * pictures go to the frame handles and to every page's layers.
 */
#include "TGR32_ZelSurface.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MarkerTheme.h"
#include "TGR32_PageCollection.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_TransformCreator.h"
#include "TGR32_TransformGrid.h"
#include "TGR32_TransformGroupLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_TransformSelect.h"
#include "TGR32_TransformShape.h"
#include "TZelGesture.h"
#include "TZelGestureBand.h"
#include "TZelGestureCreate.h"
#include "TZelGestureMove.h"
#include "ZelValues.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TGR32_ZelSurface::TGR32_ZelSurface(TGR32_CoreProject& AProject)
    : FProject(AProject), FCreator(std::make_unique<TGR32_TransformCreator>(*this)),
      FSelect(std::make_unique<TGR32_TransformSelect>(*this)), FLayer(std::make_unique<TGR32_TransformLayer>(*this)),
      FGroup(std::make_unique<TGR32_TransformGroupLayer>(*this)), FShape(std::make_unique<TGR32_TransformShape>(*this)),
      FGrid(std::make_unique<TGR32_TransformGrid>(*this))
{
    // Index 0 is the bottom. HitOverlay walks this list from the back so the top overlay is asked
    // first, and Paint walks it from the front so the top overlay is drawn last.
    FOrder = {FCreator.get(), FSelect.get(), FLayer.get(), FGroup.get(), FShape.get(), FGrid.get()};
    // Both lambdas capture this; the destructor sets them back to null so the project never calls
    // into a destroyed surface.
    FProject.OnToolLayer = [this](TGR32_CoreLayer* ALayer) { FLayer->SetLayer(ALayer); };
    FProject.OnLayerDestroyed = [this](const TGR32_CoreLayer* ALayer) { ForgetLayer(ALayer); };
    // The overlays' settings in the environment file, in their order; the creator and the grid keep none.
    std::vector<TGR32_CoreProject::TEnvSection> sections;
    // Each section's lambdas hold raw pointers to overlays owned here, which is why the destructor
    // replaces the sections with an empty list.
    for (TGR32_ZelOverlay* overlay :
         {static_cast<TGR32_ZelOverlay*>(FSelect.get()), static_cast<TGR32_ZelOverlay*>(FLayer.get()),
          static_cast<TGR32_ZelOverlay*>(FGroup.get()), static_cast<TGR32_ZelOverlay*>(FShape.get())})
        sections.push_back({overlay->ClassName(), [overlay](TZelSonTag* ATag) { overlay->LoadSonTags(ATag); },
                            [overlay](TZelSonTag* ATag) { overlay->SaveSonTags(ATag); }});
    FProject.SetEnvSections(std::move(sections));
    FLayer->SetMinSize({2, 2});
    // Starts the frames on the project's current active layer and group.
    SyncSelection();
}

TGR32_ZelSurface::~TGR32_ZelSurface()
{
    // The gesture is dropped without Cancel or Release, before the layers are detached and the
    // project hooks are cleared.
    FGesture.reset();
    // The layers stop borrowing the theme's pictures before it goes.
    if (FTheme) {
        TGR32_PageCollection& pages = FProject.Pages();
        for (int i = 0; i < pages.Count(); ++i)
            if (TGR32_CorePage* page = pages.Items(i))
                TGR32_MarkerTheme::DetachLayers(*page);
    }
    FProject.OnToolLayer = nullptr;
    FProject.OnLayerDestroyed = nullptr;
    FProject.SetEnvSections({});
    FProject.SetToolDragging(false);
}

// --- routing -------------------------------------------------------------------------------------------------------

namespace {

bool FinitePos(const QPointF& APos)
{
    return std::isfinite(APos.x()) && std::isfinite(APos.y());
}

} // namespace

bool TGR32_ZelSurface::MouseDown(const TZelPointerEvent& AEvent)
{
    // Double-clicks and non-finite positions are refused with false before anything is touched,
    // including a running gesture.
    if (AEvent.DoubleClick || !FinitePos(AEvent.Pos))
        return false;
    // A press while a gesture runs (a second button) ends that gesture first, so that nothing is left half done.
    if (FGesture)
        EndGesture(FLastEvent, true);
    // The press is stored whole. MouseMove refreshes only position, buttons and modifiers, so
    // Button stays the one that MouseUp must match and that CancelGesture replays.
    FLastEvent = AEvent;
    const bool left = AEvent.Button == TZelMouseButton::Left, right = AEvent.Button == TZelMouseButton::Right;
    // While the creation tool is enabled it takes every left press, before any overlay or layer
    // hit test.
    if (FCreator->Enable() && left) {
        StartGesture(std::make_unique<TZelGestureCreate>(*this));
        FCreator->BandDown(AEvent.Pos);
        RequestRepaint();
        return true;
    }
    const bool shift = AEvent.Modifiers & Qt::ShiftModifier;
    TGR32_CoreLayer* pageLayer = HitPageLayer(AEvent.Pos);
    TGR32_ZelOverlay* overlay = HitOverlay(AEvent.Pos);
    // Shift-clicks build and thin the selection: the inside of a frame does not take them, its handles do.
    if (overlay && shift) {
        // Example: a shift-click in the middle of the layer frame gives tldsMove, so overlay
        // becomes null and the click only changes the selection; a shift-click on a corner handle
        // still reaches the frame.
        const bool inside = (overlay == FLayer.get() && FLayer->GetDragState(AEvent.Pos) == tldsMove) ||
                            (overlay == FGroup.get() && FGroup->GetDragState(AEvent.Pos) == tgldsMove);
        if (inside)
            overlay = nullptr;
    }
    if (overlay && left) {
        // A press inside the frame on a layer stacked above the framed one selects that layer and moves it.
        if (overlay == FLayer.get() && pageLayer && pageLayer != FLayer->Layer() && FLayer->Layer() &&
            pageLayer->Index() > FLayer->Layer()->Index() && FLayer->GetDragState(AEvent.Pos) == tldsMove) {
            SelectionStep(pageLayer, AEvent);
            SyncSelection();
        }
        if (overlay->MouseDown(AEvent)) {
            // Only work on the layer or group frame marks the project as tool-dragging; EndGesture
            // clears the flag again.
            FProject.SetToolDragging(FLayer->IsWork() || FGroup->IsWork());
            RequestRepaint();
            return true;
        }
    }
    // Middle and other buttons never touch the selection; they report only whether an overlay lay
    // under the point.
    if (!left && !right)
        return overlay != nullptr;
    // This is also reached when an overlay was hit but its MouseDown declined the press.
    SelectionStep(pageLayer, AEvent);
    SyncSelection();
    // Example: a plain left press on an unselected layer selects it in SelectionStep,
    // SyncSelection moves the frame onto it, and this branch starts its drag within the same
    // press.
    if (left && !shift && pageLayer && FLayer->Layer() == pageLayer && FLayer->Visible() &&
        FLayer->GetDragState(AEvent.Pos) == tldsMove) {
        // The layer just selected can be dragged at once.
        FLayer->MouseDown(AEvent);
    } else if (left && !pageLayer && FSelect->Enable() && FProject.SelectedLayer()) {
        // The band starts only on empty page area, only with the select tool enabled and only when
        // the project has a selected layer.
        StartGesture(std::make_unique<TZelGestureBand>(*this));
        FSelect->BandDown(AEvent.Pos);
    }
    RequestRepaint();
    return true;
}

void TGR32_ZelSurface::SelectionStep(TGR32_CoreLayer* ALayer, const TZelPointerEvent& AEvent)
{
    const bool left = AEvent.Button == TZelMouseButton::Left, right = AEvent.Button == TZelMouseButton::Right;
    // With neither the left nor the right button, or with no selected layer in the project, the
    // selection is left alone.
    if ((!left && !right) || !FProject.SelectedLayer())
        return;
    const bool shift = AEvent.Modifiers & Qt::ShiftModifier;
    if (ALayer && !ALayer->Deleted()) {
        // With Shift the layer goes through SelectLayer with true. A right press on a layer that
        // is already selected keeps the current selection; any other press makes the layer the
        // selection.
        if (FProject.CanSelectPictureOnly(ALayer)) {
            if (shift)
                FProject.SelectLayer(ALayer, true);
            else if (!(right && FProject.IsSelectLayer(ALayer)))
                FProject.SelectLayer(ALayer, false);
        } else if (!shift) {
            // A layer that cannot be selected clears the selection on a plain press and is ignored
            // with Shift.
            FProject.ClearSelect();
        }
        return;
    }
    // On empty area a plain press clears the selection and a shift press keeps it.
    if (!shift)
        FProject.ClearSelect();
}

bool TGR32_ZelSurface::MouseMove(const TZelPointerEvent& AEvent)
{
    if (!FinitePos(AEvent.Pos))
        return false;
    FLastEvent.Pos = AEvent.Pos;
    FLastEvent.Buttons = AEvent.Buttons;
    FLastEvent.Modifiers = AEvent.Modifiers;
    if (OnClearHint)
        OnClearHint();
    // While a gesture runs it takes every move, and the hover cursor is not updated until the
    // gesture ends.
    if (FGesture) {
        FGesture->Move(AEvent);
        RequestRepaint();
        return true;
    }
    TZelCursor cursor = TZelCursor::Default;
    bool used = false;
    if (TGR32_ZelOverlay* overlay = HitOverlay(AEvent.Pos)) {
        cursor = overlay->CursorAt(AEvent.Pos);
        used = true;
    }
    // A move also counts as used when only the hover cursor changed, so the view can refresh the
    // cursor it shows.
    if (cursor != FHoverCursor) {
        FHoverCursor = cursor;
        used = true;
    }
    return used;
}

bool TGR32_ZelSurface::MouseUp(const TZelPointerEvent& AEvent)
{
    if (!FGesture)
        return false;
    // A release at a non-finite position ends the gesture at the last seen position instead of
    // being dropped.
    TZelPointerEvent event = AEvent;
    if (!FinitePos(event.Pos))
        event.Pos = FLastEvent.Pos;
    // Only the button that started the gesture ends it.
    if (event.Button != FLastEvent.Button)
        return false;
    EndGesture(event, false);
    return true;
}

void TGR32_ZelSurface::EndGesture(const TZelPointerEvent& AEvent, bool ACancel)
{
    // The gesture is taken first: whatever its end does (notifications that come back here) sees none running.
    std::unique_ptr<TZelGesture> gesture = std::move(FGesture);
    if (gesture) {
        // On a throw, the drag flag, the frames and the repaint are still brought back in step
        // before the exception goes on. FGesture is already empty at that point, so the surface is
        // left idle.
        try {
            if (ACancel)
                gesture->Cancel();
            else
                gesture->Release(AEvent);
        } catch (...) {
            FProject.SetToolDragging(false);
            SyncSelection();
            RequestRepaint();
            throw;
        }
    }
    FProject.SetToolDragging(false);
    SyncSelection();
    // The hover cursor is recomputed at the end point, so Cursor() switches from the gesture's
    // cursor straight to the right hover cursor.
    FHoverCursor = HitOverlay(AEvent.Pos) ? HitOverlay(AEvent.Pos)->CursorAt(AEvent.Pos) : TZelCursor::Default;
    RequestRepaint();
}

void TGR32_ZelSurface::CancelGesture()
{
    // The stored press event is replayed, so the overlays end at the last seen position.
    if (FGesture)
        EndGesture(FLastEvent, true);
}

void TGR32_ZelSurface::KeyDown(const TZelKeyEvent& AEvent)
{
    // Any key pressed with Ctrl held turns the secondary mode on.
    if (AEvent.Modifiers & Qt::ControlModifier)
        FLayer->SwapDragMode(true);
}

void TGR32_ZelSurface::KeyUp(const TZelKeyEvent& AEvent)
{
    // The mode goes off only when Ctrl is no longer among the modifiers, so releasing another key
    // while Ctrl is held keeps it.
    if (!(AEvent.Modifiers & Qt::ControlModifier))
        FLayer->SwapDragMode(false);
}

TZelCursor TGR32_ZelSurface::Cursor() const
{
    // While a gesture runs, its cursor takes precedence over the hover cursor.
    return FGesture ? FGesture->Cursor() : FHoverCursor;
}

bool TGR32_ZelSurface::IsWork() const
{
    return FGesture != nullptr;
}

void TGR32_ZelSurface::StartGesture(std::unique_ptr<TZelGesture> AGesture)
{
    FGesture = std::move(AGesture);
}

void TGR32_ZelSurface::RequestRepaint() const
{
    if (OnRepaint)
        OnRepaint();
}

void TGR32_ZelSurface::ForgetLayer(const TGR32_CoreLayer* ALayer)
{
    // The creator counts as holding the layer, but only the frames and the shape editor cause the
    // running gesture to be dropped.
    const bool held = FLayer->Layer() == ALayer || FGroup->FindLayer(ALayer) ||
                      static_cast<const TGR32_CoreLayer*>(FShape->Layer()) == ALayer || FCreator->Layer() == ALayer;
    if (!held)
        return;
    // The gesture on it is dropped as it stands: its release would touch the layer.
    if (FGesture && (FLayer->Layer() == ALayer || FGroup->FindLayer(ALayer) ||
                     static_cast<const TGR32_CoreLayer*>(FShape->Layer()) == ALayer)) {
        // The gesture is reset without Cancel or Release.
        FGesture.reset();
        FProject.SetToolDragging(false);
    }
    FLayer->ForgetLayer(ALayer);
    FGroup->ForgetLayer(ALayer);
    if (static_cast<const TGR32_CoreLayer*>(FShape->Layer()) == ALayer)
        FShape->SetLayer(nullptr);
    if (FCreator->Layer() == ALayer)
        FCreator->SetLayer(nullptr);
    RequestRepaint();
}

// --- hit tests -----------------------------------------------------------------------------------------------------

TGR32_ZelOverlay* TGR32_ZelSurface::HitOverlay(const QPointF& APos) const
{
    for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it)
        if ((*it)->Visible() && (*it)->DoHitTest(APos))
            return *it;
    return nullptr;
}

TGR32_CoreLayer* TGR32_ZelSurface::HitPageLayer(const QPointF& APos) const
{
    TGR32_CorePage* page = FProject.ActivePage();
    if (!page)
        return nullptr;
    // The layers hit-test on ints; the position is converted through RoundIntClamped with a bound
    // of 1 << 24.
    const int x = RoundIntClamped(APos.x(), 1 << 24), y = RoundIntClamped(APos.y(), 1 << 24);
    TGR32_LayerCollection& layers = page->Layers();
    // Later items in the collection are tried first, so among overlapping layers the later one
    // wins; deleted and hidden layers are skipped.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        if (!layer->Deleted() && layer->Visible() && layer->DoHitTest(x, y))
            return layer;
    }
    return nullptr;
}

// --- overlays ------------------------------------------------------------------------------------------------------

void TGR32_ZelSurface::SyncSelection()
{
    TGR32_CorePage* page = FProject.ActivePage();
    TGR32_CoreLayer* active = page ? page->ActiveLayer() : nullptr;
    if (FLayer->Layer() != active)
        FLayer->SetLayer(active);
    const std::vector<TGR32_CoreLayer*>& group = FProject.SelectedGroup();
    // Example: a group {A, B} against frame members {B, A} has equal sizes but differs at index 0,
    // so the group frame is cleared and refilled as A, B. Identical lists leave the frame
    // untouched.
    bool same = int(group.size()) == FGroup->LayerCount();
    for (int i = 0; same && i < FGroup->LayerCount(); ++i)
        same = group[size_t(i)] == FGroup->Layers(i);
    if (!same) {
        FGroup->ClearLayers();
        for (TGR32_CoreLayer* layer : group)
            FGroup->AddLayer(layer);
    }
}

void TGR32_ZelSurface::MoveOverlay(TGR32_ZelOverlay* AOverlay, int ADelta)
{
    const auto it = std::find(FOrder.begin(), FOrder.end(), AOverlay);
    if (it == FOrder.end())
        return;
    const int from = int(it - FOrder.begin());
    // Example: with six overlays, moving index 4 by +3 clamps to 5 (the top) and moving it by -9
    // clamps to 0 (the bottom); out-of-range deltas saturate rather than fail.
    const int to = std::clamp(from + ADelta, 0, int(FOrder.size()) - 1);
    if (from == to)
        return;
    FOrder.erase(FOrder.begin() + from);
    FOrder.insert(FOrder.begin() + to, AOverlay);
}

void TGR32_ZelSurface::BringToFront(TGR32_ZelOverlay* AOverlay)
{
    // Any delta of at least the list size clamps to the last index, which is the top.
    MoveOverlay(AOverlay, int(FOrder.size()));
}

void TGR32_ZelSurface::Paint(QPainter& APainter) const
{
    for (TGR32_ZelOverlay* overlay : FOrder)
        if (overlay->Visible() || overlay->IsWork()) {
            APainter.save();
            overlay->Paint(APainter);
            APainter.restore();
        }
}

void TGR32_ZelSurface::SetMarkerTheme(std::shared_ptr<const TGR32_MarkerTheme> ATheme)
{
    // The layers borrow the old theme's pictures: they take the new ones (or none) before the old theme may go.
    const std::shared_ptr<const TGR32_MarkerTheme> old = std::move(FTheme);
    FTheme = std::move(ATheme);
    // old is released only when this function returns, after every layer has switched over.
    ApplyMarkerTheme();
}

void TGR32_ZelSurface::ApplyMarkerTheme()
{
    // With no theme, an empty default theme is applied, so the handles and stipples are reset
    // through the same code path.
    static const TGR32_MarkerTheme none;
    const TGR32_MarkerTheme& theme = FTheme ? *FTheme : none;
    FLayer->Stipple().Assign(theme.Stipple(QStringLiteral("TransformLayerStipple")));
    const std::pair<const char*, TGR32_BitmapHandle*> frame[] = {
        {"TransformLayerSubMove", &FLayer->SubMoveHandle()},
        {"TransformLayerRotate", &FLayer->RotateHandle()},
        {"TransformLayerCornerTL", &FLayer->TLCornerHandle()},
        {"TransformLayerCornerTR", &FLayer->TRCornerHandle()},
        {"TransformLayerCornerBR", &FLayer->BRCornerHandle()},
        {"TransformLayerCornerBL", &FLayer->BLCornerHandle()},
        {"TransformLayerSideT", &FLayer->TSideHandle()},
        {"TransformLayerSideR", &FLayer->RSideHandle()},
        {"TransformLayerSideB", &FLayer->BSideHandle()},
        {"TransformLayerSideL", &FLayer->LSideHandle()},
        {"TransformLayerHighlight", &FLayer->HighlightPointHandle()},
        {"TransformGroupLayerCornerTL", &FGroup->TLCornerHandle()},
        {"TransformGroupLayerCornerTR", &FGroup->TRCornerHandle()},
        {"TransformGroupLayerCornerBR", &FGroup->BRCornerHandle()},
        {"TransformGroupLayerCornerBL", &FGroup->BLCornerHandle()},
        {"TransformShapePoint", &FShape->PointHandle()}};
    for (const auto& [name, handle] : frame) {
        // Attaching keeps the handle's point; only the pictures change.
        const TFloatPoint point = handle->Point();
        theme.ApplyHandle(QString::fromLatin1(name), *handle);
        handle->SetPoint(point);
    }
    FGroup->Stipple().Assign(theme.Stipple(QStringLiteral("TransformGroupLayerStipple")));
    FShape->Stipple().Assign(theme.Stipple(QStringLiteral("TransformShapeStipple")));
    TGR32_PageCollection& pages = FProject.Pages();
    for (int i = 0; i < pages.Count(); ++i)
        if (TGR32_CorePage* page = pages.Items(i)) {
            // Layers on every page, not only the active page, take the theme or are detached from
            // it.
            if (FTheme)
                FTheme->ApplyToLayers(*page);
            else
                TGR32_MarkerTheme::DetachLayers(*page);
        }
    RequestRepaint();
}
