#include "TGR32_ZelProjectView.h"

#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_CoreProject.h"
#include "TGR32_MarkerTheme.h"
#include "TGR32_PageCollection.h"
#include "TGR32_ZelSurface.h"
#include "TBitmap32.h"
#include "TZelCursorTheme.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Free space round a page larger than the window, so that its edges can be scrolled into view.
constexpr int ScrollMargin = 16;
// One wheel notch (Qt's unit of angleDelta).
constexpr int WheelNotch = 120;

TZelMouseButton Button(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::LeftButton:
        return TZelMouseButton::Left;
    case Qt::RightButton:
        return TZelMouseButton::Right;
    case Qt::MiddleButton:
        return TZelMouseButton::Middle;
    default:
        return TZelMouseButton::None;
    }
}

// The modifiers held after a key event. Some systems report the state from before the event, so that pressing Ctrl
// says "no Ctrl" and releasing it says "Ctrl": for the modifier keys themselves the key decides.
Qt::KeyboardModifiers KeyModifiers(const QKeyEvent* AEvent, bool APressed)
{
    Qt::KeyboardModifiers mods = AEvent->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (AEvent->key()) {
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    default:
        return mods;
    }
    mods.setFlag(own, APressed);
    return mods;
}

} // namespace

TGR32_ZelProjectView::TGR32_ZelProjectView(QWidget* AParent) : QAbstractScrollArea(AParent)
{
    setObjectName(QStringLiteral("ZelProjectView"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // The back buffer covers the whole viewport; Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);

    FProject = std::make_unique<TGR32_CoreProject>(this);
    FSurface = std::make_unique<TGR32_ZelSurface>(*FProject);
    FSurface->OnRepaint = [this] { RequestRepaint(); };

    FRebuildTimer.setSingleShot(true);
    FRebuildTimer.setInterval(200);
    connect(&FRebuildTimer, &QTimer::timeout, this, [this] {
        if (IsBusy())
            return;
        // Rebuilding the page's layers under a running gesture would pull the layer out from under the frame: the
        // rebuild waits for the gesture's end.
        if (FSurface->IsWork()) {
            FRebuildTimer.start();
            return;
        }
        FProject->RebuildTimerFired();
        viewport()->update();
    });
    FPreviewTimer.setSingleShot(true);
    FPreviewTimer.setInterval(500);
    connect(&FPreviewTimer, &QTimer::timeout, this, [this] {
        if (!IsBusy() && FProject->PreviewRenderTimerActive())
            FProject->PreviewRenderTimerFired();
    });
    FLoadingTimer.setInterval(100);
    connect(&FLoadingTimer, &QTimer::timeout, this, [this] {
        ++FLoadingPhase;
        viewport()->update();
    });
}

TGR32_ZelProjectView::~TGR32_ZelProjectView()
{
    if (FLoadThread) {
        FLoadThread->disconnect(this);
        FLoadThread->wait();
        delete FLoadThread;
        FLoading.reset();
    }
    FRebuildTimer.stop();
    FPreviewTimer.stop();
    // The surface watches the project: it goes first, and the project must not call back into a half-destroyed
    // widget while it clears its pages.
    FSurface.reset();
    FProject->SetHost(nullptr);
    FProject.reset();
}

// --- the project's host --------------------------------------------------------------------------------------------

bool TGR32_ZelProjectView::IsShowing() const
{
    return isVisible();
}

QSize TGR32_ZelProjectView::CanvasSize() const
{
    return viewport()->size();
}

void TGR32_ZelProjectView::Invalidate()
{
    viewport()->update();
}

void TGR32_ZelProjectView::Flush()
{
    viewport()->update();
}

void TGR32_ZelProjectView::ProcessEvents()
{
    // Keeps the window painted and responsive during long work without letting the user start another edit in
    // the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// --- zoom and scroll -----------------------------------------------------------------------------------------------

const QList<double>& TGR32_ZelProjectView::ZoomSteps()
{
    static const QList<double> steps{0.05, 0.1, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.25, 1.5,
                                     2.0,  3.0, 4.0,  6.0,     8.0, 12.0,     16.0};
    return steps;
}

double TGR32_ZelProjectView::Zoom() const
{
    return FZoomFit ? double(FProject->Scale().X) : FZoom;
}

double TGR32_ZelProjectView::MaxZoomNow() const
{
    const TGR32_CorePage* page = FProject->ActivePage();
    if (!page)
        return MaxZoom;
    const QSize size = page->GetSize();
    const double side = std::max(size.width() * double(page->Scale().X), size.height() * double(page->Scale().Y));
    if (!(side > 0))
        return MaxZoom;
    return std::clamp(MaxPageViewSide / side, MinZoom, MaxZoom);
}

void TGR32_ZelProjectView::SetZoomFit()
{
    if (IsBusy())
        return;
    FZoomFit = true;
    FProject->BeginUpdate();
    UpdateViewport();
    FProject->EndUpdate(true);
    StartRebuildTimer();
    emit ZoomChanged();
}

void TGR32_ZelProjectView::SetZoom(double AZoom, QPointF AAnchor)
{
    if (!std::isfinite(AZoom) || IsBusy())
        return;
    const double zoom = std::clamp(AZoom, MinZoom, MaxZoomNow());
    const QSize canvas = CanvasSize();
    if (AAnchor.x() < 0 || AAnchor.y() < 0)
        AAnchor = QPointF(canvas.width() / 2.0, canvas.height() / 2.0);
    // The page point under the anchor stays under it.
    const TFloatPoint scale = FProject->Scale(), shift = FProject->Shift();
    const QPointF pagePoint((AAnchor.x() - shift.X) / std::max(1e-6f, scale.X),
                            (AAnchor.y() - shift.Y) / std::max(1e-6f, scale.Y));
    FZoomFit = false;
    FZoom = zoom;
    FProject->BeginUpdate();
    PlaceScrolled(); // the scroll ranges of the new zoom
    {
        // shift = margin - scroll value, and the anchor wants shift = anchor - point * zoom.
        const QScopedValueRollback guard(FPlacing, true);
        horizontalScrollBar()->setValue(RoundInt(ScrollMargin - AAnchor.x() + pagePoint.x() * zoom));
        verticalScrollBar()->setValue(RoundInt(ScrollMargin - AAnchor.y() + pagePoint.y() * zoom));
    }
    PlaceScrolled();
    FProject->EndUpdate(true);
    StartRebuildTimer();
    emit ZoomChanged();
}

void TGR32_ZelProjectView::ZoomIn(QPointF AAnchor)
{
    const double current = Zoom();
    for (double step : ZoomSteps())
        if (step > current * 1.001) {
            SetZoom(step, AAnchor);
            return;
        }
    SetZoom(MaxZoomNow(), AAnchor);
}

void TGR32_ZelProjectView::ZoomOut(QPointF AAnchor)
{
    const double current = Zoom();
    const QList<double>& steps = ZoomSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < current * 0.999) {
            SetZoom(*it, AAnchor);
            return;
        }
    SetZoom(MinZoom, AAnchor);
}

void TGR32_ZelProjectView::UpdateViewport()
{
    if (FZoomFit) {
        const QScopedValueRollback guard(FPlacing, true);
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        FProject->AdjustPageSize(-1);
        return;
    }
    PlaceScrolled();
}

void TGR32_ZelProjectView::PlaceScrolled()
{
    TGR32_CorePage* page = FProject->ActivePage();
    if (!page)
        return;
    const QSize size = page->GetSize();
    const QSize canvas = CanvasSize();
    const double zoom = FZoom;
    const int width = RoundInt(size.width() * double(page->Scale().X) * zoom);
    const int height = RoundInt(size.height() * double(page->Scale().Y) * zoom);
    const QScopedValueRollback guard(FPlacing, true);
    // A page that fits is centred; a larger one scrolls, with a margin round it.
    const auto axis = [](QScrollBar* ABar, int AContent, int AView) {
        if (AContent + 2 * ScrollMargin <= AView) {
            ABar->setRange(0, 0);
            return float(AView / 2 - AContent / 2);
        }
        ABar->setRange(0, AContent + 2 * ScrollMargin - AView);
        ABar->setPageStep(std::max(1, AView));
        ABar->setSingleStep(std::max(1, AView / 20));
        return float(ScrollMargin - ABar->value());
    };
    const float shiftX = axis(horizontalScrollBar(), width, canvas.width());
    const float shiftY = axis(verticalScrollBar(), height, canvas.height());
    FProject->SetScale({float(zoom), float(zoom)});
    FProject->SetShift({shiftX, shiftY});
    page->SetCachedRect(FProject->GetPageRect(-1));
    page->ResizeLayers();
}

void TGR32_ZelProjectView::scrollContentsBy(int, int)
{
    if (FPlacing || FZoomFit || IsBusy())
        return;
    FProject->BeginUpdate();
    PlaceScrolled();
    FProject->EndUpdate(true);
}

void TGR32_ZelProjectView::resizeEvent(QResizeEvent* AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    if (IsBusy())
        return; // placed when the load ends
    if (FZoomFit) {
        // The project refits at once and skips rendering until the rebuild after the last resize step.
        FProject->Resize();
    } else {
        FProject->BeginUpdate();
        PlaceScrolled();
        FProject->EndUpdate(true);
    }
    StartRebuildTimer();
}

void TGR32_ZelProjectView::FlushRebuild()
{
    if (!FRebuildTimer.isActive() && !FProject->RebuildTimerActive())
        return;
    // A press hit-tests the layers' pixels: a rebuild still waiting (a zoom or resize a moment ago) is done now and
    // the page rendered, so that the press sees the layers as they are shown and no rebuild comes under the gesture.
    FRebuildTimer.stop();
    FProject->RebuildTimerFired();
    FProject->BeginUpdate();
    FProject->EndUpdate(false);
}

void TGR32_ZelProjectView::ApplyPendingRebuild()
{
    if (!FRebuildTimer.isActive() && !FProject->RebuildTimerActive())
        return;
    FRebuildTimer.stop();
    FProject->RebuildTimerFired();
}

void TGR32_ZelProjectView::StartRebuildTimer()
{
    FRebuildTimer.start();
}

void TGR32_ZelProjectView::StartPreviewTimerIfWanted()
{
    if (FProject->PreviewRenderTimerActive() && !FPreviewTimer.isActive())
        FPreviewTimer.start();
}

// --- painting ------------------------------------------------------------------------------------------------------

void TGR32_ZelProjectView::paintEvent(QPaintEvent*)
{
    if (IsLoading()) {
        // A turning ring of dots over the window's colour: the project is being read.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().window());
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(viewport()->rect()).center();
        for (int i = 0; i < 12; ++i) {
            const double angle = (i + FLoadingPhase) * 2 * M_PI / 12;
            QColor colour = palette().color(QPalette::WindowText);
            colour.setAlphaF(0.15 + 0.85 * i / 11.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * 18, 3, 3);
        }
        return;
    }
    // Renders the back buffer when something changed since the last render (nothing while a resize is pending). While
    // the project is held by a worker the buffer is shown as it was.
    if (!FHold)
        FProject->Paint();
    QPainter painter(viewport());
    const QImage& buffer = FProject->Buffer().Image();
    const QSize canvas = CanvasSize();
    if (buffer.isNull() || buffer.size() != canvas)
        painter.fillRect(QRect(QPoint(), canvas), palette().window());
    if (!buffer.isNull())
        painter.drawImage(QPoint(0, 0), buffer);
    if (FHold)
        return;
    FSurface->Paint(painter);
    StartPreviewTimerIfWanted();
}

// --- input ---------------------------------------------------------------------------------------------------------

TZelPointerEvent TGR32_ZelProjectView::PointerEvent(const QMouseEvent* AEvent, bool ADoubleClick) const
{
    TZelPointerEvent event;
    event.Pos = AEvent->position();
    event.Button = Button(AEvent->button());
    event.Buttons = AEvent->buttons();
    event.Modifiers = AEvent->modifiers();
    event.DoubleClick = ADoubleClick;
    return event;
}

void TGR32_ZelProjectView::UpdateCursor()
{
    const TZelCursor shape = FSurface->Cursor();
    if (FCursorTheme)
        viewport()->setCursor(FCursorTheme->Cursor(shape));
    else
        viewport()->setCursor(TZelCursorTheme().Cursor(shape));
}

void TGR32_ZelProjectView::mousePressEvent(QMouseEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    FlushRebuild();
    if (FSurface->MouseDown(PointerEvent(AEvent)))
        Render();
    UpdateCursor();
    AEvent->accept();
}

void TGR32_ZelProjectView::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    FlushRebuild();
    if (FSurface->MouseDown(PointerEvent(AEvent, true)))
        Render();
    UpdateCursor();
    AEvent->accept();
    if (AEvent->button() == Qt::LeftButton)
        emit LayerDoubleClicked();
}

void TGR32_ZelProjectView::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    // A gesture that runs while no button is held lost its release somewhere (another window took the pointer):
    // it ends where it was before this move.
    if (AEvent->buttons() == Qt::NoButton && FSurface->IsWork())
        CancelGesture();
    if (FSurface->MouseMove(PointerEvent(AEvent)))
        Render();
    UpdateCursor();
    AEvent->accept();
}

void TGR32_ZelProjectView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    if (FSurface->MouseUp(PointerEvent(AEvent)))
        Render();
    UpdateCursor();
    AEvent->accept();
}

void TGR32_ZelProjectView::wheelEvent(QWheelEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    // The wheel never reaches the window behind the view: with Ctrl it zooms about the pointer, without it scrolls.
    if (AEvent->modifiers() & Qt::ControlModifier) {
        const int delta = AEvent->angleDelta().y();
        if (delta >= WheelNotch / 2)
            ZoomIn(AEvent->position());
        else if (delta <= -WheelNotch / 2)
            ZoomOut(AEvent->position());
    } else {
        QAbstractScrollArea::wheelEvent(AEvent);
    }
    AEvent->accept();
}

void TGR32_ZelProjectView::keyPressEvent(QKeyEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    if ((mods & Qt::ControlModifier) && !AEvent->isAutoRepeat()) {
        switch (AEvent->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            AEvent->accept();
            return;
        case Qt::Key_Minus:
            ZoomOut();
            AEvent->accept();
            return;
        case Qt::Key_0:
            SetZoomFit();
            AEvent->accept();
            return;
        default:
            break;
        }
    }
    FSurface->KeyDown(TZelKeyEvent{AEvent->key(), KeyModifiers(AEvent, true), AEvent->isAutoRepeat()});
    UpdateCursor();
    Render();
    AEvent->accept();
}

void TGR32_ZelProjectView::keyReleaseEvent(QKeyEvent* AEvent)
{
    if (IsBusy()) {
        AEvent->accept();
        return;
    }
    // A held key repeats as release-press pairs on some systems; the key is still down, so such a release is no
    // key up (a repeated Ctrl must not flip the drag mode back and forth).
    if (AEvent->isAutoRepeat()) {
        AEvent->accept();
        return;
    }
    FSurface->KeyUp(TZelKeyEvent{AEvent->key(), KeyModifiers(AEvent, false), false});
    UpdateCursor();
    Render();
    AEvent->accept();
}

void TGR32_ZelProjectView::CancelGesture()
{
    if (!FSurface->IsWork())
        return;
    FSurface->CancelGesture();
    UpdateCursor();
    Render();
}

void TGR32_ZelProjectView::focusOutEvent(QFocusEvent* AEvent)
{
    // A popup or another window taking the focus also takes the pointer: the release will not come here.
    if (AEvent->reason() == Qt::PopupFocusReason || AEvent->reason() == Qt::ActiveWindowFocusReason)
        CancelGesture();
    QAbstractScrollArea::focusOutEvent(AEvent);
}

void TGR32_ZelProjectView::changeEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelGesture();
    QAbstractScrollArea::changeEvent(AEvent);
}

void TGR32_ZelProjectView::hideEvent(QHideEvent* AEvent)
{
    CancelGesture();
    QAbstractScrollArea::hideEvent(AEvent);
}

bool TGR32_ZelProjectView::viewportEvent(QEvent* AEvent)
{
    // The pointer grab ended without a release (a window manager move, a grab by another client).
    if (AEvent->type() == QEvent::UngrabMouse)
        CancelGesture();
    return QAbstractScrollArea::viewportEvent(AEvent);
}

// --- themes and files ----------------------------------------------------------------------------------------------

void TGR32_ZelProjectView::SetCursorTheme(std::shared_ptr<const TZelCursorTheme> ATheme)
{
    FCursorTheme = std::move(ATheme);
    UpdateCursor();
}

void TGR32_ZelProjectView::SetMarkerTheme(std::shared_ptr<const TGR32_MarkerTheme> ATheme)
{
    FMarkerTheme = ATheme;
    FSurface->SetMarkerTheme(std::move(ATheme));
    ApplyMarker();
    viewport()->update();
}

void TGR32_ZelProjectView::ApplyMarker()
{
    if (!FMarkerTheme)
        return;
    TGR32_PageCollection& pages = FProject->Pages();
    for (int i = 0; i < pages.Count(); ++i)
        FMarkerTheme->ApplyToLayers(*pages.Items(i));
}

void TGR32_ZelProjectView::Render()
{
    // The surface edits layers with the history paused while a gesture runs, which tells the project nothing: an
    // empty update marks the back buffer for rendering at the next paint (several events before it render once).
    FProject->BeginUpdate();
    FProject->EndUpdate(true);
    viewport()->update();
}

void TGR32_ZelProjectView::RequestRepaint()
{
    if (QThread::currentThread() == thread() && !IsBusy())
        Render();
    else if (QThread::currentThread() == thread())
        viewport()->update();
    else
        QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

std::unique_ptr<TGR32_CoreProject> TGR32_ZelProjectView::MakeProjectLike(const TGR32_CoreProject& AModel) const
{
    // A project made on the window's thread (its owner thread), without a host until it is shown, with the settings
    // the window and the environment file gave the one shown now.
    auto project = std::make_unique<TGR32_CoreProject>(nullptr);
    project->SetCompanyName(AModel.CompanyName());
    project->SetProgramName(AModel.ProgramName());
    project->prefixTempFolder = AModel.prefixTempFolder;
    project->CanClearTemp = AModel.CanClearTemp;
    project->IsRenderPagesPreviewRestricted = AModel.IsRenderPagesPreviewRestricted;
    project->RenderPagesInTread = AModel.RenderPagesInTread;
    project->SelectPictureOnly = AModel.SelectPictureOnly;
    project->CanMultiply = AModel.CanMultiply;
    project->ProgressVisible = AModel.ProgressVisible;
    project->OnPreviewRenderTimerCallback = AModel.OnPreviewRenderTimerCallback;
    project->SetColor(AModel.Color());
    project->SetFrameColor(AModel.FrameColor());
    project->SetPreviewWidth(AModel.PreviewWidth());
    project->SetPreviewHeight(AModel.PreviewHeight());
    project->SetMinSize(AModel.MinSize());
    {
        TGR32_HistoryPause pause(&project->History());
        if (!AModel.Background().Empty())
            project->Background().Assign(AModel.Background());
    }
    // The editor settings (quality, resamplers, history depth); the overlays' sections follow with the surface.
    TZelSonTag env(QStringLiteral("Env"), QString());
    AModel.SaveEnvSonTags(&env);
    project->LoadEnvSonTags(&env);
    project->History().SetEnable(AModel.History().Enable());
    return project;
}

void TGR32_ZelProjectView::OpenProjectAsync(const QString& AFileName, bool ANewPath)
{
    if (IsBusy())
        return;
    CancelGesture();
    FRebuildTimer.stop();
    FPreviewTimer.stop();
    // The file is read into a fresh project while the one shown stays as it is: a file that fails to load leaves
    // the previous project usable, and only a complete load replaces it (SwapProject).
    FLoading = MakeProjectLike(*FProject);
    FLoading->SetCanvasSize(CanvasSize());
    auto ok = std::make_shared<bool>(false);
    FLoadThread = QThread::create([project = FLoading.get(), AFileName, ANewPath, ok] {
        // Reading pages changes their format one by one, and each change asks the project to render at once: with
        // rendering off the load renders nothing (and fires no change notification, which belongs to the window's
        // thread); the window renders once when the load ends.
        const bool rendered = project->RenderedEnable();
        project->SetRenderedEnable(false);
        *ok = project->Load(AFileName, ANewPath);
        project->SetRenderedEnable(rendered);
        if (!*ok || !project->ActivePage())
            return;
        // The first page is built here too, fitted to the canvas as it will be shown: its photos are decoded for
        // that size and its layers keep their pictures, so the window's first paint only puts them together. The
        // page is painted directly, not through the project's render, whose change notification belongs to the
        // window's thread (keys raised here wait in the project's queue).
        project->AdjustPageSize(-1);
        const QSize canvas = project->CanvasSize();
        TBitmap32 scratch;
        if (scratch.SetSize(canvas.width(), canvas.height()))
            project->DoPaintPage(scratch, -1);
    });
    connect(FLoadThread, &QThread::finished, this, [this, ok] { FinishOpen(*ok); });
    FLoadingPhase = 0;
    FLoadingTimer.start();
    viewport()->update();
    FLoadThread->start();
}

void TGR32_ZelProjectView::SwapProject(std::unique_ptr<TGR32_CoreProject> AProject)
{
    // The overlays' settings go over to the new surface through the environment tags.
    TZelSonTag env(QStringLiteral("Env"), QString());
    FProject->SaveEnvSonTags(&env);
    // The surface watches its project: the old one goes first, then the project it watched.
    FSurface.reset();
    FProject->SetHost(nullptr);
    FProject = std::move(AProject);
    FSurface = std::make_unique<TGR32_ZelSurface>(*FProject);
    FSurface->OnRepaint = [this] { RequestRepaint(); };
    FProject->LoadEnvSonTags(&env);
    if (FMarkerTheme)
        FSurface->SetMarkerTheme(FMarkerTheme);
}

void TGR32_ZelProjectView::FinishOpen(bool AOk)
{
    FLoadThread->wait();
    delete FLoadThread;
    FLoadThread = nullptr;
    FLoadingTimer.stop();
    std::unique_ptr<TGR32_CoreProject> loaded = std::move(FLoading);
    const QString error = AOk ? QString() : loaded->LastError();
    if (AOk) {
        SwapProject(std::move(loaded));
        FProject->SetHost(this);
        FZoomFit = true;
    } else {
        // The failed project (empty already) goes; the one shown before is shown again as it was.
        loaded.reset();
    }
    ApplyMarker();
    FSurface->SyncSelection();
    FProject->BeginUpdate();
    UpdateViewport();
    FProject->EndUpdate(true);
    if (!AOk)
        StartRebuildTimer();
    viewport()->update();
    emit ZoomChanged();
    if (AOk)
        emit ProjectReplaced();
    emit ProjectOpened(AOk, error);
}

void TGR32_ZelProjectView::NewProject()
{
    if (IsBusy())
        return;
    CancelGesture();
    FRebuildTimer.stop();
    FPreviewTimer.stop();
    SwapProject(MakeProjectLike(*FProject));
    FProject->SetHost(this);
    ApplyMarker();
    FSurface->SyncSelection();
    FZoomFit = true;
    viewport()->update();
    emit ZoomChanged();
    emit ProjectReplaced();
}

bool TGR32_ZelProjectView::OpenProject(const QString& AFileName, QString* AError, bool ANewPath)
{
    if (IsBusy())
        return false;
    bool result = false;
    QEventLoop loop;
    const QMetaObject::Connection done =
        connect(this, &TGR32_ZelProjectView::ProjectOpened, &loop, [&](bool AOk, const QString& AError_) {
            result = AOk;
            if (AError)
                *AError = AError_;
            loop.quit();
        });
    OpenProjectAsync(AFileName, ANewPath);
    if (IsLoading())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
    return result;
}

bool TGR32_ZelProjectView::RunOnProject(const std::function<bool(TGR32_CoreProject&)>& AWork)
{
    if (IsBusy())
        return false;
    CancelGesture();
    const bool rebuild = FRebuildTimer.isActive();
    FRebuildTimer.stop();
    FPreviewTimer.stop();
    FHold = true;
    // Without a host the project asks the window for nothing from the worker.
    FProject->SetCanvasSize(CanvasSize());
    FProject->SetHost(nullptr);
    bool result = false;
    QEventLoop loop;
    QThread* worker = QThread::create([this, &AWork, &result] { result = AWork(*FProject); });
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    FProject->SetHost(this);
    FHold = false;
    // Change keys the work raised wait in the project's queue: an empty update delivers them here.
    FProject->BeginUpdate();
    UpdateViewport();
    FProject->EndUpdate(true);
    if (rebuild)
        StartRebuildTimer();
    viewport()->update();
    return result;
}
