/*
 * The editor's main window: it wraps a project view with menus, a start panel, page and gallery
 * docks, a zoom bar, a layer strip and a status bar, and sends each command (new, open, save,
 * export, undo, zoom, select, delete) to the project that view holds. A busy counter, together
 * with the view's own busy flag, blocks nearly every action while a load, save or export runs;
 * Busy raises that counter, shows the progress window and refreshes the command table before and
 * after the work. Three timers keep the status bar, the page previews and the zoom after a resize
 * current. DoInitialization reapplies language, themes, skin, markers and the recent list, and
 * DoRefreshProject redraws title, recent lists and work area from the project's state.
 */
#include "TWPlimsorMain.h"

#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TLangWidgets.h"
#include "TMainThemes.h"
#include "TManagerFolder.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TMessageCatalog.h"
#include "TSkinApplier.h"
#include "TWControlLayerPanel.h"
#include "TWPagePreviewList.h"
#include "TWProgress.h"
#include "TWWizardGenerateCollage.h"
#include "TZelClipboard.h"
#include "TZelCommandTable.h"
#include "TZelMenuTables.h"
#include "TZelDoProperty.h"
#include "TZelMessageBox.h"
#include "ZelValues.h"

#include <QAction>
#include <memory>
#include <utility>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks a key up in the message catalog; the key is a Latin-1 C string, so every call site passes
// a plain ASCII literal.
QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// Only the last suffix counts, in any case: "a.ZPJ" and "b.ztm" pass, while "a.zpj.bak" fails
// because its suffix is "bak".
bool IsProjectFile(const QString& AName)
{
    const QString suffix = QFileInfo(AName).suffix();
    return suffix.compare(QLatin1String("zpj"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ztm"), Qt::CaseInsensitive) == 0;
}

// Templates are the ".ztm" subset of project files; DoOpenProject uses this test to keep templates
// out of the recent list and the save folder.
bool IsTemplateFile(const QString& AName)
{
    return QFileInfo(AName).suffix().compare(QLatin1String("ztm"), Qt::CaseInsensitive) == 0;
}

// Whether two names are one file: the same file when both exist, else the same absolute name.
bool SameFile(const QString& A, const QString& B)
{
    // An empty name never matches, so a project without a path is never the same file as anything.
    if (A.isEmpty() || B.isEmpty())
        return false;
    const QFileInfo a(A), b(B);
    // canonicalFilePath resolves links and ".." but is empty for a file that does not exist, so it
    // is only compared when both exist; otherwise the absolute names are compared as text.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// The page presets of the current language: the book formats or the page formats.
QString PresetFile(bool ABook)
{
    // The result is empty when neither the advance nor the base resource root has the file, and
    // NewPageFormat then keeps its fallback.
    const QString language = TMainThemes::Folder(TMainThemes::tkLanguage);
    return TManagerFolder::Global().ResolveResourceName(
        language + (ABook ? QStringLiteral("/BookPreset.son") : QStringLiteral("/Preset.son")), mffAdvance | mffBase);
}

// The format of a new project's page: the remembered preset (by caption), else A4 for a collage or the first book
// format, else A4 landscape at 300 dpi.
void NewPageFormat(bool ABook, TGR32_PageFormat& AFormat)
{
    // The fallback is set first, so every early return below still leaves a complete format: 297 x
    // 210 mm at 300 dpi.
    AFormat.SetUnits(pfuMm);
    AFormat.SetWidth(297);
    AFormat.SetHeight(210);
    AFormat.SetQuality(300);
    TManagerPreset presets;
    const QString file = PresetFile(ABook);
    // A missing file, a file that fails to load or an empty preset list all keep the fallback
    // format.
    if (file.isEmpty() || !presets.LoadSon(file) || presets.Page().empty())
        return;
    // Books and collages remember their last preset under separate setting keys, so one kind's
    // choice never changes the other's default.
    const QString remembered =
        TMainThemes::ReadSetting(ABook ? QStringLiteral("LastBookPreset") : QStringLiteral("LastPagePreset"), QString());
    const TManagerPagePreset* chosen = nullptr;
    // The remembered caption is tested inside the loop, so with nothing remembered the loop only
    // walks the list and picks nothing.
    for (const auto& preset : presets.Page())
        if (!remembered.isEmpty() && preset->Caption() == remembered) {
            chosen = preset.get();
            break;
        }
    // Only a collage falls back to the first caption starting with "A4"; a book goes straight to
    // the list's first entry. Example: remembered "Custom" is gone and the list is "Letter, A4
    // portrait, A4 landscape", so "A4 portrait" is chosen.
    if (!chosen && !ABook)
        for (const auto& preset : presets.Page())
            if (preset->Caption().startsWith(QLatin1String("A4"))) {
                chosen = preset.get();
                break;
            }
    // The list was checked non-empty above, so front() always has an element here.
    if (!chosen)
        chosen = presets.Page().front().get();
    chosen->ReadPageFormat(AFormat);
}

} // namespace

// Raises the busy count and refreshes the commands so they show disabled while AWork runs; the
// scope guard closes the progress window, lowers the count and refreshes again even when AWork
// throws. An empty title skips starting the progress window, though Finish is still called. Nested
// calls stack on the counter, and AWork's result is returned unchanged.
template <typename F>
auto TWPlimsorMain::Busy(const QString& ATitle, const QString& ADetail, F AWork)
{
    ++FBusy;
    FCommands->Refresh();
    if (!ATitle.isEmpty())
        FProgress->Start(ATitle, ADetail);
    const auto done = qScopeGuard([this] {
        FProgress->Finish();
        --FBusy;
        FCommands->Refresh();
    });
    return AWork();
}

// The order matters: the command table is filled before any menu or toolbar looks its actions up
// by id, the stack needs the start panel built, FThemes needs FOptionsMenu, and DoInitialization
// runs last, once every widget exists.
TWPlimsorMain::TWPlimsorMain(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("WPlimsorMain"));
    setWindowTitle(Msg("LANG_PROGRAM_CAPTION"));
    setAcceptDrops(true);
    resize(1344, 768);
    FProjectView = new TGR32_ZelProjectView(this);
    FProjectView->setObjectName(QStringLiteral("WProject"));
    FProgress = new TWProgress(this);
    FClipboard = new TZelClipboard(this);
    FCommands = new TZelCommandTable(this);
    // RegisterMainCommands binds the command ids to this window's methods; BuildMenus,
    // BuildZoomBar and the start panel's buttons find actions only by those ids.
    RegisterMainCommands(*FCommands, *this);

    BuildMenus();
    BuildStartPanel();
    FStack = new QStackedWidget(this);
    // The stack holds just these two pages; ShowWorkArea switches between them by widget, not by
    // index.
    FStack->addWidget(FStartPanel);
    FStack->addWidget(FProjectView);
    setCentralWidget(FStack);
    BuildPanels();
    BuildZoomBar();
    BuildStatusBar();

    // The settings item and the language, skin and marker menus; a choice re-initialises the window.
    FThemes = new TMainThemes(this);
    // The themes refuse to switch language or skin while a load, save or export is running.
    FThemes->SetBusyCheck([this] { return IsBusy(); });
    FThemes->Attach(this, FOptionsMenu, [this] { DoInitialization(); }, FProjectView);
    FOptionsMenu->addSeparator();
    ZelBuildMenu(*FCommands, FOptionsMenu, QStringLiteral("MainMenuSettings"), {QStringLiteral("@Magnet")});
    addToolBarBreak();
    // The strip asks LayerStripState for its state each time it refreshes, so it never keeps a
    // stale copy.
    FLayerStrip = new TWControlLayerPanel(*FCommands, [this] { return LayerStripState(); }, this);
    addToolBar(Qt::TopToolBarArea, FLayerStrip);
    FLayerStrip->AddPageButtons(FCommands->Action(QStringLiteral("WButtonAddPage")), FNewPageMenu);
    FLanguage.SetMainWindow(this);
    FLanguage.SetIgnored([this] { return FThemes->IgnoredObjects(); });
    FLanguage.SetOnError([this](const QString& AText, const QString& ACaption) {
        TZelMessageBox::Show(this, AText, TZelMessageBox::mbIconError, ACaption);
    });

    // The view may replace its project object; HookProject installs the window's callbacks on each
    // new one.
    connect(FProjectView, &TGR32_ZelProjectView::ProjectReplaced, this, &TWPlimsorMain::HookProject);
    connect(FProjectView, &TGR32_ZelProjectView::ZoomChanged, this, &TWPlimsorMain::ZoomFromView);
    // After the click's own events: the property dialog is modal.
    connect(FProjectView, &TGR32_ZelProjectView::LayerDoubleClicked, this, [this] { DoProperty(*this); },
            Qt::QueuedConnection);
    // The view's first project already exists, so it is hooked once by hand.
    HookProject();

    // The status bar follows the project while the window is idle; the page previews catch up once a second.
    FStatusTimer.setInterval(300);
    // Every 300 ms the status bar catches up, skipped while busy.
    connect(&FStatusTimer, &QTimer::timeout, this, [this] {
        if (!IsBusy())
            DoRefreshStatus();
    });
    FStatusTimer.start();
    FPreviewTimer.setInterval(1000);
    // This tick does not test IsBusy itself; the previews and the page list are asked to refresh
    // once a second in any case.
    connect(&FPreviewTimer, &QTimer::timeout, this, [this] {
        DoRefreshAllPagesPreview();
        DoRefreshPages();
    });
    FPreviewTimer.start();
    // Single-shot and restarted by every resizeEvent: dragging a window edge reapplies the zoom
    // once, 200 ms after the last resize. Index 4 (fit) and -1 (a free zoom) are left as they are.
    FZoomResizeTimer.setSingleShot(true);
    FZoomResizeTimer.setInterval(200);
    connect(&FZoomResizeTimer, &QTimer::timeout, this, [this] {
        if (FZoomIndex >= 0 && FZoomIndex != 4)
            ApplyZoomIndex();
    });

    // The first pass of language, skin, markers and recent list, with every widget in place.
    DoInitialization();
}

TWPlimsorMain::~TWPlimsorMain()
{
    // Stopped first, so no timer tick runs into a window that is being destroyed.
    FStatusTimer.stop();
    FPreviewTimer.stop();
    // The project (in the view, destroyed after this) must not call back into the window while it goes.
    TGR32_CoreProject& project = Project();
    // Both callbacks capture this; cleared so the project cannot call them after the window's
    // members are gone.
    project.SetOnRefresh(nullptr);
    project.ProgressVisible = nullptr;
}

// The project belongs to the view and may be replaced by it, so callers should not keep this
// reference across a new or opened project.
TGR32_CoreProject& TWPlimsorMain::Project() const
{
    return FProjectView->Project();
}

bool TWPlimsorMain::IsBusy() const
{
    // Busy either through this window's own Busy calls or through work the view runs by itself.
    return FBusy > 0 || FProjectView->IsBusy();
}

// --- building --------------------------------------------------------------------------------------------------------

void TWPlimsorMain::BuildMenus()
{
    // Menus are filled from command ids, where "-" is a separator; each menu refreshes the
    // commands when it opens, so enabled states match the moment it is shown.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("WMenu"));
    FFileMenu = bar->addMenu(QStringLiteral("Файл"));
    FFileMenu->setObjectName(QStringLiteral("MainMenuFile"));
    FCommands->AddToMenu(FFileMenu, {QStringLiteral("MainMenuFileNewCollage"), QStringLiteral("MainMenuFileNewPhotoBook"),
                                     QStringLiteral("-"), QStringLiteral("MainMenuFileOpen")});
    // Filled by DoRefreshProject from the recent list each time the project is refreshed.
    FRecentMenu = FFileMenu->addMenu(QStringLiteral("Недавние проекты"));
    FRecentMenu->setObjectName(QStringLiteral("MainMenuFileRecent"));
    FCommands->AddToMenu(FFileMenu,
                         {QStringLiteral("-"), QStringLiteral("MainMenuFileSave"), QStringLiteral("MainMenuFileSaveAs"),
                          QStringLiteral("MainMenuFileSaveAsTemplate"), QStringLiteral("-"),
                          QStringLiteral("MainMenuFileSaveAsImage"), QStringLiteral("MainMenuFileSaveAsJPEG"),
                          QStringLiteral("MainMenuFileSaveAsPDF"), QStringLiteral("-"),
                          QStringLiteral("MainMenuFileClose"), QStringLiteral("MainMenuFileExit")});
    connect(FFileMenu, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);

    FEditMenu = bar->addMenu(QStringLiteral("Правка"));
    FEditMenu->setObjectName(QStringLiteral("MainMenuEdit"));
    FCommands->AddToMenu(FEditMenu, {QStringLiteral("MainMenuEditUndo"), QStringLiteral("MainMenuEditRedo"),
                                     QStringLiteral("-"), QStringLiteral("MainMenuEditDelete"), QStringLiteral("-"),
                                     QStringLiteral("MainMenuEditSelectAll")});
    connect(FEditMenu, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);

    FAddMenu = bar->addMenu(QStringLiteral("Добавить"));
    FAddMenu->setObjectName(QStringLiteral("WMenuAdd"));
    FCommands->AddToMenu(FAddMenu, {QStringLiteral("WMenuAddCollageGrid")});
    connect(FAddMenu, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);

    BuildEditMenus();
    BuildClipMenus();

    FOptionsMenu = bar->addMenu(QStringLiteral("Настройки"));
    FOptionsMenu->setObjectName(QStringLiteral("MainMenuSettings"));
    // Hidden while nobody has put anything into it.
    FOptionsMenu->menuAction()->setVisible(false);
    // The event filter watches actions being added to or removed from this menu to show or hide
    // it.
    FOptionsMenu->installEventFilter(this);
}

void TWPlimsorMain::BuildStartPanel()
{
    // Auto-filled so the panel paints with the palette's window colour, which the skin sets.
    FStartPanel = new QWidget(this);
    FStartPanel->setObjectName(QStringLiteral("WStartPanel"));
    FStartPanel->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(FStartPanel);
    auto* box = new QWidget(FStartPanel);
    box->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(10);
    auto* title = new QLabel(Msg("LANG_PROGRAM_CAPTION"), box);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    // Each start button runs its command through the table, so it acts exactly as the matching
    // menu item does.
    const auto button = [&](const char* AName, const QString& ACaption, const QString& ACommand) {
        auto* b = new QPushButton(ACaption, box);
        b->setObjectName(QString::fromLatin1(AName));
        b->setMinimumHeight(36);
        connect(b, &QPushButton::clicked, this, [this, ACommand] { FCommands->Run(ACommand); });
        layout->addWidget(b);
    };
    button("ButtonNewCollage", QStringLiteral("Новый коллаж"), QStringLiteral("MainMenuFileNewCollage"));
    button("ButtonNewPhotoBook", QStringLiteral("Новая фотокнига"), QStringLiteral("MainMenuFileNewPhotoBook"));
    button("ButtonOpenProject", QStringLiteral("Открыть проект"), QStringLiteral("MainMenuFileOpen"));
    layout->addSpacing(12);
    FStartRecentTitle = new QLabel(QStringLiteral("Недавние проекты: "), box);
    FStartRecentTitle->setObjectName(QStringLiteral("LabelRecentProjects"));
    layout->addWidget(FStartRecentTitle);
    // Four fixed slots; DoRefreshProject gives each a file name or disables it when the list is
    // shorter.
    for (int i = 0; i < 4; ++i) {
        auto* recent = new QPushButton(box);
        // Named for tests and scripts only; their texts are file names, never translated.
        recent->setObjectName(QStringLiteral("StartRecent%1").arg(i + 1));
        recent->setFlat(true);
        recent->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
        // The index is checked against the list at click time, since the list can have changed
        // since the button's text was set.
        connect(recent, &QPushButton::clicked, this, [this, i] {
            if (i < FRecent.Count())
                DoOpenProject(FRecent.List().at(i));
        });
        FStartRecent << recent;
        layout->addWidget(recent);
    }
    // Stretch 1 above and 2 below puts the box a third of the way down the free height.
    outer->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

void TWPlimsorMain::BuildPanels()
{
    FPagesDock = new QDockWidget(QStringLiteral("Страницы"), this);
    FPagesDock->setObjectName(QStringLiteral("WPagesDock"));
    // Neither movable, floating nor closable.
    FPagesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The page list shows no title: folded, it is only its narrow toggle strip.
    FPagesDock->setTitleBarWidget(new QWidget(FPagesDock));
    // BuildPageList must create FPageList before it is placed in the dock.
    BuildPageList();
    FPagesDock->setWidget(FPageList);
    addDockWidget(Qt::RightDockWidgetArea, FPagesDock);

    // The side gallery's place: its panels (backgrounds, frames, cliparts …) come later.
    FGalleryDock = new QDockWidget(QStringLiteral("Галерея"), this);
    FGalleryDock->setObjectName(QStringLiteral("WGalleryDock"));
    FGalleryDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* gallery = new QWidget(FGalleryDock);
    gallery->setObjectName(QStringLiteral("WGallery"));
    gallery->setMinimumWidth(220);
    FGalleryDock->setWidget(gallery);
    addDockWidget(Qt::LeftDockWidgetArea, FGalleryDock);
}

const QList<double>& TWPlimsorMain::ZoomFactors()
{
    // Multiples of the fit zoom, from large to small; index 4 is 1.0, the page fitted. Lower
    // indices zoom in, so ZoomStep(+1) from index 4 goes to index 3, 1.5 times the fit.
    static const QList<double> factors{3.0, 2.5, 2.0, 1.5, 1.0, 0.75, 0.5, 0.25};
    return factors;
}

void TWPlimsorMain::BuildZoomBar()
{
    FZoomBar = addToolBar(QStringLiteral("Масштаб"));
    FZoomBar->setObjectName(QStringLiteral("WZoomBar"));
    FZoomBar->setMovable(false);
    QAction* out = FCommands->Action(QStringLiteral("MainMenuZoomOut"));
    QAction* in = FCommands->Action(QStringLiteral("MainMenuZoomIn"));
    // Short symbols for the toolbar buttons; the menu texts of these actions stay as they are.
    out->setIconText(QStringLiteral("−"));
    in->setIconText(QStringLiteral("+"));
    FZoomBar->addAction(out);
    FZoomBox = new QComboBox(FZoomBar);
    FZoomBox->setObjectName(QStringLiteral("WZoomBox"));
    for (double factor : ZoomFactors())
        FZoomBox->addItem(QStringLiteral("%1%").arg(RoundInt(factor * 100)));
    // Starts at index 4, the fitted page.
    FZoomBox->setCurrentIndex(4);
    FZoomBox->setMinimumContentsLength(5);
    // activated fires only on the user's choice, so setCurrentIndex calls made by the code never
    // come back into SetZoomIndex.
    connect(FZoomBox, &QComboBox::activated, this, [this](int AIndex) { SetZoomIndex(AIndex); });
    FZoomBar->addWidget(FZoomBox);
    FZoomBar->addAction(in);
    FZoomBar->addAction(FCommands->Action(QStringLiteral("MainMenuZoomFit")));
    // The zoom shortcuts work while the zoom bar is hidden too.
    addAction(out);
    addAction(in);
    addAction(FCommands->Action(QStringLiteral("MainMenuZoomFit")));
}

void TWPlimsorMain::BuildStatusBar()
{
    // Four labels: project, size, layers, help; the first takes the spare width and all four show
    // plain text, so a path is never read as markup.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("WStatusBar"));
    const char* names[] = {"StatusProject", "StatusSize", "StatusLayers", "StatusHelp"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setTextFormat(Qt::PlainText);
        bar->addPermanentWidget(label, i == 0 ? 1 : 0);
        FStatus << label;
    }
}

bool TWPlimsorMain::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Deferred by a zero-length timer, so the menu's emptiness is read after the added or removed
    // action has been handled.
    if (AWatched == FOptionsMenu && (AEvent->type() == QEvent::ActionAdded || AEvent->type() == QEvent::ActionRemoved))
        QTimer::singleShot(0, this, [this] { FOptionsMenu->menuAction()->setVisible(!FOptionsMenu->isEmpty()); });
    return QMainWindow::eventFilter(AWatched, AEvent);
}

void TWPlimsorMain::HookProject()
{
    TGR32_CoreProject& project = Project();
    project.SetCompanyName(QStringLiteral("Vorlane"));
    project.SetProgramName(QStringLiteral("Plimsor"));
    // Lets the project ask whether the progress window is open.
    project.ProgressVisible = [this] { return FProgress->isVisible(); };
    // The page previews of the page list, rendered by the project a page at a time between its renders, at the
    // size the list sets.
    project.SetOnRefresh([this](TGR32_RebuildEvent*) {
        // IsBusy is tested both when the project calls and when the deferred call runs, since work
        // may start in between.
        if (!IsBusy())
            QTimer::singleShot(0, this, [this] {
                if (!IsBusy())
                    DoRefreshStatus();
            });
    });
}

// The layer menu and the editing area's context menus, all from the same commands. The menu bar holds the
// shortcuts; the context menus only show the items.
void TWPlimsorMain::BuildEditMenus()
{
    FLayerMenu = menuBar()->addMenu(QStringLiteral("Слой"));
    FLayerMenu->setObjectName(QStringLiteral("MainMenuLayer"));
    ZelBuildMenu(*FCommands, FLayerMenu, QStringLiteral("MainMenuLayer"), ZelLayerMenuItems());
    connect(FLayerMenu, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);

    FLayerPopup = new QMenu(this);
    FLayerPopup->setObjectName(QStringLiteral("WProjectPopup"));
    FLayerPopup->setSeparatorsCollapsible(true);
    ZelBuildMenu(*FCommands, FLayerPopup, QStringLiteral("WProjectPopup"), ZelLayerPopupItems());
    // The layer's class leaves some items out while the menu shows.
    auto hidden = std::make_shared<QList<QAction*>>();
    connect(FLayerPopup, &QMenu::aboutToShow, this, [this, hidden] {
        const TGR32_CorePage* page = Project().ActivePage();
        *hidden = ZelApplyLayerPopupClass(FLayerPopup, QStringLiteral("WProjectPopup"),
                                          page ? page->ActiveLayer() : nullptr);
    });
    connect(FLayerPopup, &QMenu::aboutToHide, this, [hidden] { ZelRestorePopup(std::exchange(*hidden, {})); });

    FGroupPopup = new QMenu(this);
    FGroupPopup->setObjectName(QStringLiteral("WProjectPopupGroup"));
    ZelBuildMenu(*FCommands, FGroupPopup, QStringLiteral("WProjectPopupGroup"), ZelGroupPopupItems());

    FEmptyPopup = new QMenu(this);
    FEmptyPopup->setObjectName(QStringLiteral("WProjectPopupNoLayers"));
    FCommands->AddToMenu(FEmptyPopup, {QStringLiteral("MainMenuEditUndo"), QStringLiteral("MainMenuEditRedo"),
                                       QStringLiteral("-"), QStringLiteral("MainMenuEditSelectAll")});

    // Every popup refreshes the commands when it opens, as the menu bar's menus do.
    for (QMenu* popup : {FLayerPopup, FGroupPopup, FEmptyPopup})
        connect(popup, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);
    // The popup is chosen by ProjectPopup at the moment of the request; while busy no menu opens.
    FProjectView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FProjectView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (!IsBusy())
            ProjectPopup()->popup(FProjectView->mapToGlobal(APos));
    });
}

TWControlLayerPanel::TState TWPlimsorMain::LayerStripState() const
{
    // A default state is returned while busy, so the strip shows no page or layer then.
    TWControlLayerPanel::TState state;
    if (IsBusy())
        return state;
    const TGR32_CorePage* page = Project().ActivePage();
    const TGR32_CoreLayer* layer = page ? page->ActiveLayer() : nullptr;
    state.WorkArea = FStack->currentWidget() == FProjectView;
    state.Page = page != nullptr;
    // A deleted layer still sitting in the collection counts as no layer.
    state.Layer = layer && !layer->Deleted();
    state.Locked = state.Layer && layer->Lock();
    state.GroupCount = int(Project().SelectedGroup().size());
    return state;
}

QMenu* TWPlimsorMain::ProjectPopup() const
{
    // A selected group wins over an active layer; with neither, the popup for an empty page is
    // used.
    const TGR32_CorePage* page = Project().ActivePage();
    if (!Project().SelectedGroup().empty())
        return FGroupPopup;
    if (page && page->ActiveLayer() && !page->ActiveLayer()->Deleted())
        return FLayerPopup;
    return FEmptyPopup;
}

// --- editing ---------------------------------------------------------------------------------------------------------

void TWPlimsorMain::StepHistory(bool AUndo)
{
    // Ignored while busy; undo and redo also reach here from the menu and shortcuts.
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    // The active page's original size, or 0 x 0 when there is no page.
    const auto pageSize = [&project] {
        int w = 0, h = 0;
        if (const TGR32_CorePage* page = project.ActivePage())
            page->PageFormat().OriginalSize(w, h);
        return QSize(w, h);
    };
    const QSize before = pageSize();
    // Undoing a page size change leaves the old zoom on a page of another size: fit it again, even when the step
    // failed half way.
    const auto refit = qScopeGuard([&] {
        // Example: undoing a change from A3 to A4 makes the size differ from before, so the page
        // is fitted again.
        if (project.ActivePage() && pageSize() != before)
            ZoomFit();
        FCommands->Refresh();
    });
    project.BeginUpdate();
    // Declared after the refit guard, so it is destroyed first: EndUpdate has run before the refit
    // measures the page.
    const auto update = qScopeGuard([&project] { project.EndUpdate(false); });
    if (AUndo)
        project.History().Undo();
    else
        project.History().Redo();
}

void TWPlimsorMain::DoUndo()
{
    StepHistory(true);
}

void TWPlimsorMain::DoRedo()
{
    StepHistory(false);
}

// Needs an idle window and an active page, else nothing happens. AWork runs inside
// BeginUpdate/EndUpdate and a history change scope committed only when AWork returns normally; the
// braces end the update before the commands are refreshed.
void TWPlimsorMain::EditPage(const std::function<void(TGR32_CorePage&)>& AWork, bool AHistoryStep)
{
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    TGR32_CorePage* page = project.ActivePage();
    if (!page)
        return;
    {
        project.BeginUpdate();
        const auto update = qScopeGuard([&project] { project.EndUpdate(false); });
        // Switched off, the scope records nothing: a selection is no step of the history.
        TGR32_HistoryChange change(AHistoryStep ? &project.History() : nullptr);
        AWork(*page);
        change.Commit();
    }
    FCommands->Refresh();
}

void TWPlimsorMain::DeleteActiveLayer()
{
    EditPage(
        [this](TGR32_CorePage& APage) {
            // A live active layer is deleted on its own; without one, every member of the selected
            // group is deleted.
            if (TGR32_CoreLayer* layer = APage.ActiveLayer(); layer && !layer->Deleted()) {
                layer->Delete();
                return;
            }
            // A deleted layer leaves the group, and the last one left becomes the active layer: go through a copy.
            const std::vector<TGR32_CoreLayer*> group = Project().SelectedGroup();
            for (TGR32_CoreLayer* member : group)
                member->Delete();
        },
        true);
}

void TWPlimsorMain::DoSelectAll()
{
    EditPage(
        [this](TGR32_CorePage& APage) {
            TGR32_CoreProject& project = Project();
            // Clears the active layer and group first, then adds every visible, live layer; hidden
            // layers stay unselected.
            APage.SetActiveLayer(nullptr);
            project.ClearGroup();
            const TGR32_LayerCollection& layers = APage.Layers();
            for (int i = 0; i < layers.Count(); ++i)
                if (TGR32_CoreLayer* layer = layers.Items(i); layer->Visible() && !layer->Deleted())
                    project.SelectLayer(layer, true);
        },
        false);
    // Focus goes back to the view so the keys act on the new selection.
    if (!IsBusy())
        FProjectView->setFocus();
}

void TWPlimsorMain::EditActiveLayer(const std::function<void(TGR32_CoreLayer&)>& AWork)
{
    EditPage(
        [&AWork](TGR32_CorePage& APage) {
            // With no live active layer AWork is not called, though the history scope is still
            // opened and committed.
            if (TGR32_CoreLayer* layer = APage.ActiveLayer(); layer && !layer->Deleted())
                AWork(*layer);
        },
        true);
}

// --- initialisation and language -------------------------------------------------------------------------------------

void TWPlimsorMain::DoInitialization()
{
    // The language (every open form), the theme menus in it, the skin with the view's background, the markers.
    FLanguage.Apply(TMainThemes::Folder(TMainThemes::tkLanguage));
    FThemes->Rebuild();
    TSkinApplier::Apply(TMainThemes::Folder(TMainThemes::tkSkin), &Project());
    TMainThemes::ApplyMarker(*FProjectView);
    // Loaded before DoRefreshProject, which fills the recent menu and start buttons from the list.
    LoadRecent();
    TranslateTexts();
    DoRefreshProject();
}

void TWPlimsorMain::TranslateTexts()
{
    // The menus' texts come through the language pass; only items outside the menus are loaded
    // here by hand.
    TLangWidgets lang;
    // The zoom commands live on the zoom bar, outside the menus: their texts sit under the window's tag.
    for (const QString& id : {QStringLiteral("MainMenuZoomIn"), QStringLiteral("MainMenuZoomOut"),
                              QStringLiteral("MainMenuZoomFit")})
        if (QAction* action = FCommands->Action(id))
            lang.LoadComponent(objectName(), action);
    // The editing area's context menus are popups of their own, under the window's tag as well.
    for (QMenu* popup : {FLayerPopup, FGroupPopup, FEmptyPopup, FPageList->PopupMenu()})
        lang.LoadComponent(objectName(), popup);
}

// --- recent projects -------------------------------------------------------------------------------------------------

void TWPlimsorMain::LoadRecent()
{
    // The list lives in the user's data folder; without one (no user folder set up) it is kept for this run only.
    TManagerFolder& folders = TManagerFolder::Global();
    // Cleared first, so a run without a user folder never saves into a path from an earlier pass.
    FRecentFile.clear();
    if (folders.AdvanceFolder().isEmpty())
        return;
    const QString name = QStringLiteral("Config/Projects.son");
    // The name is synchronised between the base and advance roots, then its path in the advance
    // root is used.
    folders.Synchronization(name, mffBase, mffAdvance);
    FRecentFile = folders.PathCollapse(name, TManagerFolderFlag(mffAdvance | mffOverride));
    // With no file yet, FRecent keeps whatever it already held.
    if (QFileInfo(FRecentFile).isFile())
        FRecent.LoadSon(FRecentFile);
}

void TWPlimsorMain::AddRecent(const QString& APath)
{
    // Stored as an absolute path with native separators, so one file is always recorded in one
    // form.
    FRecent.AddProject(QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath()));
    // Without a file the list lives only in memory for this run.
    if (!FRecentFile.isEmpty())
        FRecent.SaveSon(FRecentFile);
}

QString TWPlimsorMain::RecentDisplayName(const QString& APath)
{
    // Example: a 50-character path becomes its first 20 characters, "...", and its last 20, 43 in
    // all; 40 or fewer stay whole.
    if (APath.size() <= 40)
        return APath;
    return APath.left(20) + QStringLiteral("...") + APath.right(20);
}

// --- refresh ---------------------------------------------------------------------------------------------------------

void TWPlimsorMain::ShowWorkArea(bool AProject)
{
    // The cast gives both branches of the conditional one type.
    FStack->setCurrentWidget(AProject ? static_cast<QWidget*>(FProjectView) : FStartPanel);
    FGalleryDock->setVisible(AProject);
    FZoomBar->setVisible(AProject);
    if (FLayerStrip)
        FLayerStrip->Refresh();
    // The page list is shown only for a project with at least two active pages.
    FPagesDock->setVisible(AProject && Project().Pages().ActivePagesCount() >= 2);
}

void TWPlimsorMain::DoRefreshProject()
{
    // Skipped while busy; Busy's callers refresh once their work is done.
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    const QString path = project.Path();
    const QString caption = Msg("LANG_PROGRAM_CAPTION");
    setWindowTitle(path.isEmpty() ? caption : caption + QStringLiteral(" - ") + path);

    // Rebuilt in full each time; clear deletes the old actions, and their connections go with
    // them.
    FRecentMenu->clear();
    const QStringList& list = FRecent.List();
    for (int i = 0; i < list.size(); ++i) {
        const QString entry = list.at(i);
        QAction* action = FRecentMenu->addAction(RecentDisplayName(entry));
        action->setCheckable(true);
        // Only the first entry can be checked, and only when it names the open project.
        action->setChecked(i == 0 && SameFile(entry, path));
        action->setToolTip(entry);
        // The entry is captured by value, so the action opens that name even after the list
        // changes.
        connect(action, &QAction::triggered, this, [this, entry] { DoOpenProject(entry); });
    }
    FRecentMenu->setEnabled(!list.isEmpty());
    for (int i = 0; i < FStartRecent.size(); ++i) {
        QPushButton* button = FStartRecent.at(i);
        const bool has = i < list.size();
        button->setText(has ? RecentDisplayName(list.at(i)) : Msg("LANG_EMPTY"));
        button->setToolTip(has ? list.at(i) : QString());
        button->setEnabled(has);
    }
    // The start panel shows when the project has no path or no active page.
    ShowWorkArea(!path.isEmpty() && project.ActivePage());
    FCommands->Refresh();
    DoRefreshStatus();
}

void TWPlimsorMain::DoRefreshStatus()
{
    if (IsBusy())
        return;
    const TGR32_CoreProject& project = Project();
    const TGR32_CorePage* page = project.ActivePage();
    FStatus[0]->setText(Msg("LANG_PROJECT_NAME") + QStringLiteral(" ") + project.Path());
    if (page) {
        int w = 0, h = 0;
        page->PageFormat().OriginalSize(w, h);
        int layers = 0;
        const TGR32_LayerCollection& collection = page->Layers();
        // Deleted layers stay in the collection, so only live ones are counted.
        for (int i = 0; i < collection.Count(); ++i)
            if (!collection.Items(i)->Deleted())
                ++layers;
        FStatus[1]->setText(Msg("LANG_PROJECT_SIZE") + QStringLiteral(" %1x%2").arg(w).arg(h));
        FStatus[2]->setText(Msg("LANG_PROJECT_LAYER") + QStringLiteral(" %1").arg(layers));
    } else {
        FStatus[1]->clear();
        FStatus[2]->clear();
    }
    FStatus[3]->setText(Msg("LANG_PROJECT_HELP"));
    FCommands->Refresh();
}

// --- zoom ------------------------------------------------------------------------------------------------------------

double TWPlimsorMain::FitZoom() const
{
    // The scale at which the whole page fits the viewport, the smaller of both ratios. Example:
    // viewport 1000 x 600 and page 2000 x 1000 give min(0.5, 0.6) = 0.5. Returns 1 without a page
    // or with an empty size, so it never divides by zero.
    const TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return 1;
    const QSize size = page->GetSize();
    const QSize canvas = FProjectView->viewport()->size();
    if (size.isEmpty() || canvas.isEmpty())
        return 1;
    return std::min(double(canvas.width()) / size.width(), double(canvas.height()) / size.height());
}

void TWPlimsorMain::ApplyZoomIndex()
{
    // The box is updated even when busy or without a page, so it always shows the chosen entry.
    FZoomBox->setCurrentIndex(FZoomIndex);
    if (IsBusy() || !Project().ActivePage() || FZoomIndex < 0)
        return;
    // Marks the change as the box's own, so ZoomFromView ignores the view's ZoomChanged echo.
    FZoomByBox = true;
    // Index 4 puts the view in its own fit mode; any other index is a fixed zoom computed now.
    // Example: fit 0.5 and index 2 (2.0) give SetZoom(1.0).
    if (FZoomIndex == 4)
        FProjectView->SetZoomFit();
    else
        FProjectView->SetZoom(FitZoom() * ZoomFactors().at(FZoomIndex));
    FZoomByBox = false;
}

void TWPlimsorMain::SetZoomIndex(int AIndex)
{
    if (IsBusy())
        return;
    // Out-of-range indices are clamped to 0..7.
    FZoomIndex = std::clamp(AIndex, 0, int(ZoomFactors().size()) - 1);
    ApplyZoomIndex();
}

void TWPlimsorMain::ZoomStep(int ADirection)
{
    // From a free zoom (-1) a step goes back to fit rather than moving from the current zoom.
    if (FZoomIndex < 0)
        SetZoomIndex(4);
    else
        SetZoomIndex(FZoomIndex - ADirection);
}

void TWPlimsorMain::ZoomFit()
{
    SetZoomIndex(4);
}

void TWPlimsorMain::ZoomFromView()
{
    if (FZoomByBox)
        return;
    // The view zoomed by itself (Ctrl+wheel, its keys, a load): the box shows the entry when there is one.
    if (FProjectView->ZoomFit()) {
        FZoomIndex = 4;
    } else {
        // -1 leaves no entry selected; the placeholder shows the zoom as a percentage of fit.
        // Example: zoom 0.6 with fit 0.5 shows "120%".
        FZoomIndex = -1;
        const double fit = FitZoom();
        FZoomBox->setPlaceholderText(
            QStringLiteral("%1%").arg(RoundInt(fit > 0 ? FProjectView->Zoom() / fit * 100 : 100)));
    }
    FZoomBox->setCurrentIndex(FZoomIndex);
}

void TWPlimsorMain::resizeEvent(QResizeEvent* AEvent)
{
    QMainWindow::resizeEvent(AEvent);
    // Restarted on each resize, so the zoom is reapplied only once the resizing stops.
    FZoomResizeTimer.start();
}

// --- the project's lifecycle -----------------------------------------------------------------------------------------

bool TWPlimsorMain::QuerySave()
{
    // True when there is nothing to lose (saved, or no page); false only on Cancel or when the
    // chosen save fails.
    const TGR32_CoreProject& project = Project();
    if (project.Saved() || !project.ActivePage())
        return true;
    const int answer = TZelMessageBox::Show(this, Msg("LANG_PROJECT_SAVEQUERY"),
                                            TZelMessageBox::mbYesNoCancel | TZelMessageBox::mbIconQuestion,
                                            Msg("LANG_WARNING"));
    if (answer == TZelMessageBox::idCancel)
        return false;
    if (answer == TZelMessageBox::idYes)
        return DoSaveProject(sdtProject);
    return true;
}

void TWPlimsorMain::DoCreateProject(TProjectType AProjectType)
{
    // A running job or a refused save query stops the creation before the project is replaced.
    if (IsBusy() || !QuerySave())
        return;
    const bool book = AProjectType == ptBook;
    FProjectView->NewProject();
    TGR32_CoreProject& project = Project();
    {
        // The page is built with the history paused, so it is no undo step; the history is
        // switched on only once the project is set up.
        TGR32_HistoryPause pause(&project.History());
        auto* page = new TGR32_CorePage(&project.Pages());
        NewPageFormat(book, page->PageFormat());
        // An opaque white fill in ARGB.
        page->SetFillSolidColor(0xFFFFFFFF);
        project.SetActivePage(page);
    }
    // Not written anywhere yet: the default name, which "Save" turns into "Save as".
    project.SetPath(TGR32_CoreProject::DefaultProjectName);
    // Marked saved, so an untouched new project is not offered for saving when closed.
    project.SetSaved(true);
    project.History().SetEnable(true);
    FProjectView->ApplyMarker();
    TGR32_Bitmap::ClearMissingFiles();
    FZoomIndex = 4;
    DoRefreshProject();
    // The layout is activated so the view has its final size before the page is fitted.
    if (layout())
        layout()->activate();
    ApplyZoomIndex();
    project.SetAllPagesPreviewNeeded(true);
    FProjectView->setFocus();
}

bool TWPlimsorMain::DoOpenProject(const QString& AName)
{
    if (IsBusy())
        return false;
    // A name from the command line may be relative to the folder the program started in: the project's path (title,
    // recent list, later saves) is the full one.
    QString name = AName.isEmpty() ? AName : QFileInfo(AName).absoluteFilePath();
    if (!name.isEmpty() && !QFileInfo(name).isFile()) {
        TZelMessageBox::Show(this, Msg("LANG_PROJECT_LOAD_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
        return false;
    }
    // When the file is already open: saved, nothing happens; unsaved, the user is asked and the
    // open project is kept rather than loaded anew.
    const bool open = !name.isEmpty() && SameFile(name, Project().Path());
    if (open && Project().Saved())
        return true;
    if (!QuerySave())
        return false;
    if (open)
        return true;
    if (name.isEmpty()) {
        const QString folder = FSaveFolder.isEmpty() ? DefaultProjectFolder() : FSaveFolder;
        if (FUi.ChooseProjectToOpen)
            name = FUi.ChooseProjectToOpen(this, folder);
        else
            name = QFileDialog::getOpenFileName(
                this, QString(), folder,
                QStringLiteral("All Collage (*.zpj *.ztm);;Collage Project (*.zpj);;Collage Template (*.ztm)"));
        if (name.isEmpty())
            return false;
        // Picking the file that is already open keeps it as it is.
        if (SameFile(name, Project().Path()))
            return true;
    }
    const bool isTemplate = IsTemplateFile(name);
    TGR32_Bitmap::ClearMissingFiles();
    // The view shows its loading ring meanwhile, and has its final size when the page is fitted.
    FStack->setCurrentWidget(FProjectView);
    QString error;
    // Raised only for the duration of the load.
    FLoadingInProgress = true;
    const bool ok = Busy(Msg("LANG_PROJECT_LOAD"), QFileInfo(name).fileName(),
                         [&] { return FProjectView->OpenProject(name, &error, !isTemplate); });
    FLoadingInProgress = false;
    if (!ok) {
        // The previous project is still shown and usable.
        TZelMessageBox::Show(this, Msg("LANG_PROJECT_LOAD_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
        DoRefreshProject();
        return false;
    }
    // Templates leave the save folder and the recent list untouched.
    if (!isTemplate) {
        FSaveFolder = QFileInfo(name).absolutePath();
        AddRecent(name);
    }
    AfterLoad();
    // A template opened from a file is offered for installing among the user's templates.
    if (isTemplate)
        SaveAsTemplate();
    DoRefreshAllPagesPreview();
    return true;
}

// Loads a file as a new, unsaved copy: no recent entry and no save folder; it is marked unsaved
// and modified, so closing asks to save it.
bool TWPlimsorMain::OpenCopy(const QString& AFile)
{
    if (IsBusy() || !QuerySave())
        return false;
    TGR32_Bitmap::ClearMissingFiles();
    FStack->setCurrentWidget(FProjectView);
    QString error;
    const bool ok = Busy(Msg("LANG_PROJECT_LOAD"), QFileInfo(AFile).fileName(),
                         [&] { return FProjectView->OpenProject(AFile, &error, false); });
    if (!ok) {
        TZelMessageBox::Show(this, Msg("LANG_PROJECT_LOAD_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
        DoRefreshProject();
        return false;
    }
    Project().SetSaved(false);
    Project().SetModifed(true);
    AfterLoad();
    return true;
}

void TWPlimsorMain::AfterLoad()
{
    TGR32_CoreProject& project = Project();
    // Placeholders are replaced before the history is switched on, so the change is no undo step.
    ReplaceTemplatePlaceholders();
    project.History().SetEnable(true);
    FZoomIndex = 4;
    FZoomBox->setCurrentIndex(4);
    project.SetAllPagesPreviewNeeded(true);
    DoRefreshProject();
    // The panels shown for the project took their room from the view: it is fitted and rendered anew at once, so
    // that the first paint shows the page.
    if (layout())
        layout()->activate();
    FProjectView->RebuildNow();
    // Reported last, once the project is shown, so the message appears over the loaded page.
    ReportMissingFiles();
}

void TWPlimsorMain::ReplaceTemplatePlaceholders()
{
    TGR32_CoreProject& project = Project();
    TGR32_CorePage* page = project.ActivePage();
    if (!page)
        return;
    static const QString templatePlace = QStringLiteral("Image/BlankTemplates.png");
    // Not an edit of the user's: no history step, and the project stays as saved as it was.
    TGR32_HistoryPause pause(&project.History());
    const bool saved = project.Saved();
    TGR32_LayerCollection& layers = page->Layers();
    // Only the active page is scanned; names are compared with forward slashes in any case, so
    // "Image\blanktemplates.png" matches too.
    for (int i = 0; i < layers.Count(); ++i)
        if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i));
            picture && QDir::fromNativeSeparators(picture->Picture().Name()).compare(templatePlace,
                                                                                   Qt::CaseInsensitive) == 0)
            picture->Picture().SetName(TGR32_Bitmap::ImageBlank);
    // The saved flag is restored, so the replacement alone never makes the project ask to be
    // saved.
    project.SetSaved(saved);
}

void TWPlimsorMain::OfferToOpen(const QString& AFile)
{
    int choice = 0;
    // When set, the FUi hook gives the choice instead of the message box: 1 opens the file, 2 its
    // folder, anything else nothing.
    if (FUi.OfferToOpen) {
        choice = FUi.OfferToOpen(this, AFile);
    } else {
        QMessageBox box(QMessageBox::Question, Msg("LANG_PROGRAM_CAPTION"),
                        QStringLiteral("Файл успешно сохранен. Хотите открыть его для просмотра?"), QMessageBox::NoButton,
                        this);
        QPushButton* file = box.addButton(QStringLiteral("Открыть файл"), QMessageBox::AcceptRole);
        QPushButton* folder = box.addButton(QStringLiteral("Открыть папку c файлом"), QMessageBox::ActionRole);
        box.addButton(Msg("CAPTION_DLG_CLOSE"), QMessageBox::RejectRole);
        box.exec();
        choice = box.clickedButton() == file ? 1 : box.clickedButton() == folder ? 2 : 0;
    }
    if (choice == 1)
        QDesktopServices::openUrl(QUrl::fromLocalFile(AFile));
    else if (choice == 2)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(AFile).absolutePath()));
}

void TWPlimsorMain::ReportMissingFiles()
{
    if (!TGR32_Bitmap::HasMissingFiles())
        return;
    const QStringList missing = TGR32_Bitmap::MissingFiles();
    // Cleared once read, so the next load reports only its own missing files.
    TGR32_Bitmap::ClearMissingFiles();
    TZelMessageBox::Show(this, Msg("LANG_FILE_NOT_FOUND") + QStringLiteral("\n") + missing.join(QStringLiteral("\n")),
                         TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
}

QString TWPlimsorMain::DefaultProjectFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir(documents).filePath(QStringLiteral("Plimsor"));
    // A subfolder of the documents folder, created when needed; if it cannot be made, the
    // documents folder itself is used.
    return QDir().mkpath(folder) ? folder : documents;
}

QString TWPlimsorMain::UserTemplateFolder()
{
    // The first advance root only; an empty result, with no root or a folder that cannot be made,
    // makes SaveAsTemplate fail.
    const QStringList roots = TManagerFolder::Global().AdvanceFolder();
    if (roots.isEmpty())
        return QString();
    const QString folder = QDir(roots.first()).filePath(QStringLiteral("TemplatesEx/User"));
    return QDir().mkpath(folder) ? folder : QString();
}

QString TWPlimsorMain::SuggestedProjectName(const QString& AFolder)
{
    // Example: with the base name taken in the folder, base2, base3 and so on are tried until one
    // is free; the name comes back without its extension.
    const QString base = Msg("GR32_DefaultProjectName");
    const QDir dir(AFolder);
    if (!QFileInfo::exists(dir.filePath(base + QStringLiteral(".zpj"))))
        return base;
    int number = 2;
    while (QFileInfo::exists(dir.filePath(base + QString::number(number) + QStringLiteral(".zpj"))))
        ++number;
    return base + QString::number(number);
}

bool TWPlimsorMain::SaveProjectTo(const QString& AFileName)
{
    // A file another program (or another window) holds open is not written over.
    if (!SameFile(AFileName, Project().Path()) && TGR32_CoreProject::IsOpenElsewhere(AFileName)) {
        TZelMessageBox::Show(this, Msg("LANG_FILE_BUSY"), TZelMessageBox::mbIconInformation, Msg("LANG_WARNING"));
        return false;
    }
    const bool ok = Busy(Msg("LANG_PROJECT_SAVE"), AFileName, [&] {
        // The save runs through the view, on its project, and its result decides ok.
        return FProjectView->RunOnProject([AFileName](TGR32_CoreProject& AProject) { return AProject.Save(AFileName); });
    });
    if (!ok) {
        // The document wrote beside the file: the previous file is as it was.
        TZelMessageBox::Show(this, Msg("LANG_PROJECT_SAVE_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
        DoRefreshProject();
        return false;
    }
    // Only a successful save updates the save folder, the recent list and the missing files list
    // and emits ProjectSaved.
    FSaveFolder = QFileInfo(AFileName).absolutePath();
    AddRecent(AFileName);
    TGR32_Bitmap::ClearMissingFiles();
    DoRefreshProject();
    emit ProjectSaved();
    return true;
}

bool TWPlimsorMain::SaveAsTemplate()
{
    TGR32_CoreProject& project = Project();
    TGR32_CorePage* page = project.ActivePage();
    if (!page)
        return false;
    QString name;
    if (FUi.ChooseTemplateName)
        name = FUi.ChooseTemplateName(this);
    else
        name = QInputDialog::getText(this, Msg("LANG_PROGRAM_CAPTION"), Msg("LANG_INPUT_NAME"));
    // Surrounding spaces are dropped; an empty name, also from a cancelled dialog, ends without a
    // message.
    name = name.trimmed();
    if (name.isEmpty())
        return false;
    const QString folder = UserTemplateFolder();
    // The name is a file name in the user's template folder, nothing that could lead out of it.
    if (folder.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.'))) {
        TZelMessageBox::Show(this, Msg("LANG_TEMPLATE_SAVE_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
        return false;
    }
    const QString file = QDir(folder).filePath(name + QStringLiteral(".ztm"));
    // The thumbnail: the active page fitted into 256 x 256 on white.
    TBitmap32 picture;
    page->GetThumbnail(picture, QSize(256, 256));
    QImage thumbnail(256, 256, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    if (!picture.Image().isNull()) {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image keeps its aspect and is centred: a 2:1 page gives 256 x 128, drawn at y = 64.
        const QSize size = picture.Image().size().scaled(256, 256, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((256 - size.width()) / 2, (256 - size.height()) / 2), size), picture.Image());
    }
    // Saving as a template leaves the project's own file, path and changes as they were.
    const QString path = project.Path();
    const bool saved = project.Saved(), modified = project.Modifed();
    // The active page's position among the active pages, passed to Save so the template holds that
    // page.
    const int index = project.Pages().IndexInActivePages(page);
    bool ok = Busy(Msg("LANG_TEMPLATE_SAVE"), file, [&] {
        return FProjectView->RunOnProject([file, index](TGR32_CoreProject& AProject) {
            return AProject.Save(file, pstTemplate, index, false);
        });
    });
    // Restored whether or not the save succeeded.
    project.SetPath(path);
    project.SetSaved(saved);
    project.SetModifed(modified);
    // The thumbnail goes beside the template as "<name>.ztm.jpg", written only when the template
    // saved.
    ok = ok && thumbnail.save(file + QStringLiteral(".jpg"), "JPG", 90);
    if (!ok)
        TZelMessageBox::Show(this, Msg("LANG_TEMPLATE_SAVE_BAD"), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
    DoRefreshProject();
    return ok;
}

bool TWPlimsorMain::DoSaveProject(TSaveDialogType ATypes)
{
    if (IsBusy())
        return false;
    TGR32_CoreProject& project = Project();
    const QString path = project.Path();
    // The default name counts as no file, so Save acts as Save As for a project never written.
    const bool hasFile = !path.isEmpty() && path != TGR32_CoreProject::DefaultProjectName;
    switch (ATypes) {
    case sdtProject:
        if (hasFile)
            return project.Saved() || SaveProjectTo(path);
        [[fallthrough]];
    case sdtAsProject: {
        const QString folder = FSaveFolder.isEmpty() ? DefaultProjectFolder() : FSaveFolder;
        // With a file, the dialog starts at that file; otherwise at a free name in the save
        // folder.
        const QString suggested =
            hasFile ? path : QDir(folder).filePath(SuggestedProjectName(folder) + QStringLiteral(".zpj"));
        QString chosen = FUi.ChooseProjectToSave
                             ? FUi.ChooseProjectToSave(this, suggested)
                             : QFileDialog::getSaveFileName(this, QString(), suggested,
                                                            QStringLiteral("Collage Project (*.zpj)"));
        if (chosen.isEmpty())
            return false;
        // The extension is added when missing, in any case: "book" becomes "book.zpj", "a.ZPJ"
        // stays.
        if (!chosen.endsWith(QLatin1String(".zpj"), Qt::CaseInsensitive))
            chosen += QStringLiteral(".zpj");
        return SaveProjectTo(chosen);
    }
    case sdtAsTemplate:
        return SaveAsTemplate();
    case sdtAsImage:
    case sdtAsJPEGImage:
    case sdtAsPDF: {
        if (!project.ActivePage())
            return false;
        // sdtAsPDF is the only case left once image and JPEG are ruled out.
        const TWExportRun::TKind kind = ATypes == sdtAsImage       ? TWExportRun::ekAsImage
                                        : ATypes == sdtAsJPEGImage ? TWExportRun::ekAsJPEGImage
                                                                   : TWExportRun::ekAsPDF;
        QString error;
        // The export shows its own dialogs and progress window; the window's commands wait meanwhile.
        const QString written =
            Busy(QString(), QString(), [&] { return TWExportRun::Execute(this, project, kind, FUi.Export, &error); });
        DoRefreshProject();
        // Any error text brings up the file-busy message; the text itself is not shown.
        if (!error.isEmpty())
            TZelMessageBox::Show(this, Msg("LANG_FILE_BUSY"), TZelMessageBox::mbIconInformation, Msg("LANG_WARNING"));
        // An empty result means nothing was written, so no offer to open it.
        if (written.isEmpty())
            return false;
        OfferToOpen(written);
        return true;
    }
    default:
        return false;
    }
}

void TWPlimsorMain::DoCollageGrid()
{
    if (IsBusy() || !Project().ActivePage())
        return;
    // Previews and markers are renewed only when the wizard reports that it changed the project.
    if (TWWizardGenerateCollage::Execute(this, Project())) {
        Project().SetAllPagesPreviewNeeded(true);
        FProjectView->ApplyMarker();
    }
    DoRefreshProject();
    DoRefreshAllPagesPreview();
}

bool TWPlimsorMain::DoCloseProject()
{
    if (IsBusy() || !QuerySave())
        return false;
    // The new project has no path, so the refresh below shows the start panel.
    FProjectView->NewProject();
    TGR32_Bitmap::ClearMissingFiles();
    FZoomIndex = 4;
    DoRefreshProject();
    return true;
}

// --- window events ---------------------------------------------------------------------------------------------------

void TWPlimsorMain::closeEvent(QCloseEvent* AEvent)
{
    // A load or save in progress finishes first; a changed project is saved or given up by the user's choice.
    if (IsBusy() || !QuerySave()) {
        // Ignoring the event keeps the window open.
        AEvent->ignore();
        return;
    }
    AEvent->accept();
}

namespace {

QString DroppedProject(const QMimeData* AData)
{
    // The first local URL with a project or template suffix wins; the rest are ignored.
    if (!AData || !AData->hasUrls())
        return QString();
    for (const QUrl& url : AData->urls())
        if (url.isLocalFile() && IsProjectFile(url.toLocalFile()))
            return url.toLocalFile();
    return QString();
}

} // namespace

void TWPlimsorMain::dragEnterEvent(QDragEnterEvent* AEvent)
{
    // Refused while busy, so nothing can be dropped during a load or save.
    if (!DroppedProject(AEvent->mimeData()).isEmpty() && !IsBusy())
        AEvent->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(AEvent);
}

void TWPlimsorMain::dropEvent(QDropEvent* AEvent)
{
    const QString file = DroppedProject(AEvent->mimeData());
    if (file.isEmpty()) {
        QMainWindow::dropEvent(AEvent);
        return;
    }
    // The drop is accepted at once; the open itself runs later.
    AEvent->acceptProposedAction();
    // Opened after the drop has ended, so that the source program is not kept waiting by the load.
    QTimer::singleShot(0, this, [this, file] { DoOpenProject(file); });
}

