#pragma once

#include "TGR32_ProjectHost.h"
#include "TZelSurfaceEvent.h"

#include <QAbstractScrollArea>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <memory>

class TGR32_CoreProject;
class TGR32_MarkerTheme;
class TGR32_ZelSurface;
class TZelCursorTheme;
class QThread;

// The project view: shows the active page of its project, paints the editing surface's overlays above it, turns
// Qt's mouse, key and wheel events into the surface's plain events, zooms and scrolls.
//
// Coordinates: the project's back buffer is the viewport's logical pixel grid; the page sits in it at the project's
// Scale (the zoom: 1 = the page's design pixel size) and Shift (centring or scrolling). Fit-to-window is the
// project's own fit (AdjustPageSize). The view drives the project's deferred work: the rebuild after a resize or
// zoom (200 ms after the last change) and the continued page previews (500 ms steps).
//
// Everything here runs on the window's thread.
class TGR32_ZelProjectView : public QAbstractScrollArea, public TGR32_ProjectHost
{
    Q_OBJECT
public:
    explicit TGR32_ZelProjectView(QWidget* AParent = nullptr);
    ~TGR32_ZelProjectView() override;

    TGR32_CoreProject& Project() const { return *FProject; }
    TGR32_ZelSurface& Surface() const { return *FSurface; }

    // TGR32_ProjectHost
    bool IsShowing() const override;
    QSize CanvasSize() const override;
    void Invalidate() override;
    void Flush() override;
    void ProcessEvents() override;

    // Zoom: the steps of ZoomIn/ZoomOut, and the bounds every zoom is held in. The page's layers keep their pictures
    // at the size they are shown, so the upper bound is also one of memory: the page is never shown with a side
    // longer than MaxPageViewSide pixels (a full-page photo then takes about 100 MB), nor above MaxZoom.
    static const QList<double>& ZoomSteps();
    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 16.0;
    static constexpr int MaxPageViewSide = 6000;
    // The largest zoom for the active page.
    double MaxZoomNow() const;
    bool ZoomFit() const { return FZoomFit; }
    double Zoom() const;
    // Sets the zoom keeping the page point under AAnchor (viewport pixels; the centre when negative) in place.
    void SetZoom(double AZoom, QPointF AAnchor = QPointF(-1, -1));
    void SetZoomFit();
    void ZoomIn(QPointF AAnchor = QPointF(-1, -1));
    void ZoomOut(QPointF AAnchor = QPointF(-1, -1));
    // Places the page for the current zoom and scroll (after a page change, a load, a resize).
    void UpdateViewport();

    // Themes: the pointer shapes, and the handles and outlines of the overlays and the page's layers.
    void SetCursorTheme(std::shared_ptr<const TZelCursorTheme> ATheme);
    void SetMarkerTheme(std::shared_ptr<const TGR32_MarkerTheme> ATheme);
    // Gives the active page's layers the marker theme's outlines and corner handles (after a load or new page).
    void ApplyMarker();

    // Opens a project file on a worker thread while the window keeps running (the view shows that it is loading and
    // takes no input meanwhile); ProjectOpened tells the end, after which the first page is shown fitted to the
    // window. The file is read into a new project object that replaces the shown one only when the load succeeded
    // (ProjectReplaced comes first then): a failure leaves the previous project as it was. Ignored while a load runs.
    //
    // So Project() is another object after a successful load or NewProject: hold no reference across them.
    // ANewPath false: the file does not become the project's path (a template read as a new project).
    void OpenProjectAsync(const QString& AFileName, bool ANewPath = true);
    // The same, returning when the project is open (the window's events run meanwhile). False with the reason
    // when it fails.
    bool OpenProject(const QString& AFileName, QString* AError = nullptr, bool ANewPath = true);
    bool IsLoading() const { return FLoadThread != nullptr; }
    // Loading, or the project held by RunOnProject: the view takes no input and leaves the project alone.
    bool IsBusy() const { return FLoadThread != nullptr || FHold; }
    // Runs AWork (a save) on a worker thread and returns its result when it ends; the window's events run
    // meanwhile (user input excluded) and the view shows the page as it was without touching the project. False
    // without running when the view is busy.
    bool RunOnProject(const std::function<bool(TGR32_CoreProject&)>& AWork);
    // Does a rebuild that waits for the end of a resize or zoom now, so that the next paint shows the page (after
    // the window rearranged its panels round the view).
    void RebuildNow() { FlushRebuild(); }
    // Applies a resize or zoom still waiting to the layers without rendering: they are drawn by the next paint.
    void ApplyPendingRebuild();
    // Replaces the project by an empty one with the same settings (the previous project, its history and its
    // temporary folder go).
    void NewProject();

signals:
    void ZoomChanged();
    void ProjectOpened(bool AOk, const QString& AError);
    // Project() is a new object (after a successful load or NewProject): whoever hooked the old one hooks it again.
    void ProjectReplaced();
    // A double click with the left button (the window opens the active layer's properties).
    void LayerDoubleClicked();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;

private:
    TZelPointerEvent PointerEvent(const QMouseEvent* AEvent, bool ADoubleClick = false) const;
    void UpdateCursor();
    // Ends a gesture whose release the view will never see.
    void CancelGesture();
    void StartRebuildTimer();
    void FlushRebuild();
    void StartPreviewTimerIfWanted();
    void PlaceScrolled();
    void FinishOpen(bool AOk);
    std::unique_ptr<TGR32_CoreProject> MakeProjectLike(const TGR32_CoreProject& AModel) const;
    // Shows AProject instead of the current one, with a new surface that keeps the overlays' settings and themes.
    void SwapProject(std::unique_ptr<TGR32_CoreProject> AProject);
    // Renders the back buffer anew at the next paint, and repaints: after the surface used an event.
    void Render();
    // Repaint requests may come from the loading thread (the surface follows the project while it is cleared).
    void RequestRepaint();

    std::unique_ptr<TGR32_CoreProject> FProject;
    std::unique_ptr<TGR32_ZelSurface> FSurface;
    std::shared_ptr<const TZelCursorTheme> FCursorTheme;
    std::shared_ptr<const TGR32_MarkerTheme> FMarkerTheme;
    QTimer FRebuildTimer;
    QTimer FPreviewTimer;
    bool FZoomFit = true;
    double FZoom = 1.0;
    // Set while the view moves its own scroll bars, so that their signals do not place the page twice.
    bool FPlacing = false;
    // The thread loading a project; while it runs the window's thread leaves the project alone.
    QThread* FLoadThread = nullptr;
    // The project the loading thread reads into; it replaces FProject when the load succeeds.
    std::unique_ptr<TGR32_CoreProject> FLoading;
    // Set while RunOnProject's worker has the project.
    bool FHold = false;
    QTimer FLoadingTimer;
    int FLoadingPhase = 0;
};
