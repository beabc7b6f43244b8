#pragma once

#include "TZelSurfaceEvent.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TGR32_CoreLayer;
class TGR32_CoreProject;
class TGR32_MarkerTheme;
class TGR32_TransformCreator;
class TGR32_TransformGrid;
class TGR32_TransformGroupLayer;
class TGR32_TransformLayer;
class TGR32_TransformSelect;
class TGR32_TransformShape;
class TGR32_ZelOverlay;
class TZelGesture;

// The headless editing surface of a project view: the six overlays above the page (in their stacking order from
// the bottom: creator, rubber band, layer frame, group frame, shape editor, grid), the routing of plain mouse and
// key events to them and to the page layers (selection), and the gesture running between a press and its release.
// The view widget only converts its events, paints through Paint and shows Cursor().
//
// The surface registers its overlays' settings as sections of the project's environment file and keeps the
// project's transform tool in step with the active page's active layer.
class TGR32_ZelSurface
{
public:
    explicit TGR32_ZelSurface(TGR32_CoreProject& AProject);
    TGR32_ZelSurface(const TGR32_ZelSurface&) = delete;
    TGR32_ZelSurface& operator=(const TGR32_ZelSurface&) = delete;
    ~TGR32_ZelSurface();

    TGR32_CoreProject& Project() const { return FProject; }

    // Mouse routing (overlays first, then page layers, selection step, rubber band); true when the event was used.
    bool MouseDown(const TZelPointerEvent& AEvent);
    bool MouseMove(const TZelPointerEvent& AEvent);
    bool MouseUp(const TZelPointerEvent& AEvent);
    // Ctrl held switches the layer frame to its secondary drag mode; a key up without Ctrl back.
    void KeyDown(const TZelKeyEvent& AEvent);
    void KeyUp(const TZelKeyEvent& AEvent);
    // A capture lost / drag released outside the window: ends any gesture as a release would.
    void CancelGesture();
    TZelCursor Cursor() const;
    // A gesture is running.
    bool IsWork() const;
    // Paints the overlays (viewport coordinates) over the back buffer.
    void Paint(QPainter& APainter) const;
    // Handles, stipples and the layers' own outline and corner handles; null: simple drawn handles.
    void SetMarkerTheme(std::shared_ptr<const TGR32_MarkerTheme> ATheme);
    // Gives the theme to the overlays and to the layers of every page again (after a project was made or loaded,
    // or layers were added).
    void ApplyMarkerTheme();
    const std::shared_ptr<const TGR32_MarkerTheme>& MarkerTheme() const { return FTheme; }
    // Asks the owner to repaint (set by the view).
    std::function<void()> OnRepaint;
    // The project's hint text was cleared by a move (set by the view when it shows hints).
    std::function<void()> OnClearHint;

    TGR32_TransformCreator& TransformCreator() const { return *FCreator; }
    TGR32_TransformSelect& TransformSelect() const { return *FSelect; }
    TGR32_TransformLayer& TransformLayer() const { return *FLayer; }
    TGR32_TransformGroupLayer& TransformGroupLayer() const { return *FGroup; }
    TGR32_TransformShape& TransformShape() const { return *FShape; }
    TGR32_TransformGrid& TransformGrid() const { return *FGrid; }

    // The overlays in stacking order, bottom first.
    const std::vector<TGR32_ZelOverlay*>& Overlays() const { return FOrder; }
    void MoveOverlay(TGR32_ZelOverlay* AOverlay, int ADelta);
    void BringToFront(TGR32_ZelOverlay* AOverlay);
    // The topmost visible overlay taking a press at the point; null when none.
    TGR32_ZelOverlay* HitOverlay(const QPointF& APos) const;
    // The topmost page layer of the active page under the point (its outline and, when asked, its pixels).
    TGR32_CoreLayer* HitPageLayer(const QPointF& APos) const;
    // Makes the frames follow the selection of the project (active layer or group members).
    void SyncSelection();
    // The gesture running (null when idle) and its replacement.
    TZelGesture* Gesture() const { return FGesture.get(); }
    void StartGesture(std::unique_ptr<TZelGesture> AGesture);
    void RequestRepaint() const;
    // The last pointer position seen (for a cancel).
    const TZelPointerEvent& LastEvent() const { return FLastEvent; }

private:
    // A layer is being destroyed: every overlay and a gesture that holds it let go.
    void ForgetLayer(const TGR32_CoreLayer* ALayer);
    void SelectionStep(TGR32_CoreLayer* ALayer, const TZelPointerEvent& AEvent);
    void EndGesture(const TZelPointerEvent& AEvent, bool ACancel);

    TGR32_CoreProject& FProject;
    std::unique_ptr<TGR32_TransformCreator> FCreator;
    std::unique_ptr<TGR32_TransformSelect> FSelect;
    std::unique_ptr<TGR32_TransformLayer> FLayer;
    std::unique_ptr<TGR32_TransformGroupLayer> FGroup;
    std::unique_ptr<TGR32_TransformShape> FShape;
    std::unique_ptr<TGR32_TransformGrid> FGrid;
    std::vector<TGR32_ZelOverlay*> FOrder;
    std::unique_ptr<TZelGesture> FGesture;
    std::shared_ptr<const TGR32_MarkerTheme> FTheme;
    TZelPointerEvent FLastEvent;
    TZelCursor FHoverCursor = TZelCursor::Default;
};
