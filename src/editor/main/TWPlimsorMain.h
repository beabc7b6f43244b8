#pragma once

#include "TLanguageApplier.h"
#include "TManagerProject.h"
#include "TWControlLayerPanel.h"
#include "TWExportRun.h"
#include "TZelPageCommands.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>

class QComboBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_ZelProjectView;
class TMainThemes;
class TWPagePreviewList;
class TWProgress;
class TZelClipboard;
class TZelCommandTable;

enum TProjectType { ptNormal, ptBook };
enum TSaveDialogType {
    sdtProject,
    sdtAsImage,
    sdtAsJPEGImage,
    sdtAsPDF,
    sdtAsWallpaper,
    sdtAsProject,
    sdtAsLayout,
    sdtAsTemplate,
    sdtAsBookTemplate
};

// The editor's main window: the project view in the middle, the page previews on the right, the gallery's place on
// the left, the zoom bar and the status bar; the start panel instead of them while no project is open. It runs the
// project's lifecycle: new, open, save, save as, save as template, recent projects, close.
//
// Loads and saves run on worker threads under the progress window; meanwhile IsBusy() is true and every project
// command (and theme change) is refused. The project view replaces its project object on a successful load or a
// new project: nothing here keeps a pointer to it.
class TWPlimsorMain : public QMainWindow
{
    Q_OBJECT
public:
    // What asks the user besides message boxes (TZelMessageBox); the system's dialogs unless replaced (tests).
    struct TUi {
        // The open dialog: the chosen ".zpj" or ".ztm", or empty for Cancel.
        std::function<QString(QWidget* AParent, const QString& AFolder)> ChooseProjectToOpen;
        // The save dialog with the suggested full name: the chosen file, or empty for Cancel.
        std::function<QString(QWidget* AParent, const QString& ASuggested)> ChooseProjectToSave;
        // The template's name (no folder, no extension), or empty for Cancel.
        std::function<QString(QWidget* AParent)> ChooseTemplateName;
        // The export commands' dialogs.
        TWExportRun::TUi Export;
        // After an export wrote AFile: 1 to open the file, 2 to open its folder, 0 for neither.
        std::function<int(QWidget* AParent, const QString& AFile)> OfferToOpen;
        // The open-image dialog: the chosen files (one at most unless AMany), empty for Cancel. AStart: the file
        // selected at first, or empty.
        std::function<QStringList(QWidget* AParent, const QString& AStart, bool AMany)> ChooseImages;
    };

    explicit TWPlimsorMain(QWidget* AParent = nullptr);
    ~TWPlimsorMain() override;

    TGR32_ZelProjectView& ProjectView() const { return *FProjectView; }
    TGR32_CoreProject& Project() const;
    TZelCommandTable& Commands() const { return *FCommands; }
    QMenu* FileMenu() const { return FFileMenu; }
    // The menu of the program's settings, filled by whoever builds them; hidden while empty.
    QMenu* OptionsMenu() const { return FOptionsMenu; }
    QMenu* RecentMenu() const { return FRecentMenu; }
    QMenu* AddMenu() const { return FAddMenu; }
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* LayerMenu() const { return FLayerMenu; }
    // The new-page commands ("Новая страница" in "Добавить"; also the drop-down of the new-page button).
    QMenu* NewPageMenu() const { return FNewPageMenu; }
    TWPagePreviewList& PageList() const { return *FPageList; }
    // The editing area's context menu for the selection: the layer's while a layer is active, the group's while
    // layers are selected together, the empty area's otherwise.
    QMenu* ProjectPopup() const;
    TMainThemes& Themes() const { return *FThemes; }
    TManagerProject& RecentProjects() { return FRecent; }
    void SetUi(TUi AUi) { FUi = std::move(AUi); }

    // A load, save or other long work runs.
    bool IsBusy() const;
    // Re-applies the language texts and refreshes everything (after a language, skin, marker or settings change).
    void DoInitialization();
    // A new project of one blank page of the remembered page format (a photo book's from the book formats).
    void DoCreateProject(TProjectType AProjectType);
    // Opens AName, or asks for a file when empty. False when nothing was opened (cancelled, failed, refused).
    // Opening the project that is open and saved does nothing (and is a success).
    bool DoOpenProject(const QString& AName = QString());
    // Opens a copy of a project (a recovery copy) as a new project with unsaved changes: it has no file of its own
    // and goes into no recent list. False when cancelled or failed.
    bool OpenCopy(const QString& AFile);
    // False when the user cancelled or saving failed.
    bool DoSaveProject(TSaveDialogType ATypes);
    // The grid collage generator on the project, then the page previews and status brought up to date.
    void DoCollageGrid();
    // Asks to save a changed project, then empties the window back to the start panel. False when cancelled.
    bool DoCloseProject();
    // The save question for a changed project: true to go on (saved, or the user said No), false for Cancel or a
    // failed save. Nothing is asked for a saved project.
    bool QuerySave();

    // Brings title, recent lists, start panel, panels, menus and status bar up to date.
    void DoRefreshProject();
    void DoRefreshStatus();
    // The page list: shown with two pages or more, in line with the pages, new thumbnails taken.
    void DoRefreshAllPagesPreview();
    // The page list's selection and the page commands' states; a deleted active page hands over to the one before.
    void DoRefreshPages();
    // Opens the page list at its width or folds it to its toggle strip.
    void DoShowHidePreviewPanel(bool AVisible);

    // Pages, each one step of the history. A new page after the last, made active, the view fitted to it.
    void DoCreateNewPage(TCreateNewPageMode AMode);
    // Asks, then deletes the active page; the page before it becomes active. Refused with one page.
    void DoDeletePage();
    // The active page one place up (ADirection < 0) or down.
    void DoMovePage(int ADirection);

    // Editing. Each change is one step of the project's history; the menus follow afterwards.
    // Undo and redo of the history; the zoom is fitted again when the page's size changed.
    void DoUndo();
    void DoRedo();
    // Deletes the active layer, or without one every layer of the group.
    void DeleteActiveLayer();
    // Every visible layer of the active page into the group, none active.
    void DoSelectAll();
    // AWork on the active layer, as one step; nothing without one.
    void EditActiveLayer(const std::function<void(TGR32_CoreLayer&)>& AWork);
    // AWork on the active page (its active layer or its group), as one step; nothing without a page.
    void EditSelection(const std::function<void(TGR32_CorePage&)>& AWork) { EditPage(AWork, true); }
    // The layer tool strip above the editing area.
    TWControlLayerPanel* LayerStrip() const { return FLayerStrip; }

    // Clipboard, photos, texts and drops (TWPlimsorMainClip.cpp).
    TZelClipboard& Clipboard() const { return *FClipboard; }
    void DoCut();
    void DoCopy();
    void DoPaste();
    // Paste is possible: a layer copy, or an image or image files newer on the system clipboard.
    bool CanPaste() const;
    // The open-image dialog, then each chosen file a new photo on the active page (one step).
    void DoAddPhotos();
    // AFiles as new photos (one step), placed from AAt on (the page's centre when null); refused files reported.
    void AddPhotos(const QStringList& AFiles, const QPoint* AAt = nullptr);
    // A new text layer "Новый текст" on the active page (one step).
    void DoAddText();
    // The open-image dialog for the active photo layer (its file selected), whose picture becomes the chosen file.
    void DoReplacePhoto();
    // The active photo layer's file becomes the page's background picture (one step).
    void DoSetAsBackground();
    // The active layer is a photo layer (an unlocked one with AFree).
    bool ActivePictureLayer(bool AFree) const;
    // The active layer is an empty photo slot of a template (its frame or mask on).
    bool ActiveTemplateSlot() const;

    // The zoom box's entries ("300%" … "25%"; index 4, "100%", fits the page in the window) and its current index
    // (-1 when the zoom is none of them).
    static const QList<double>& ZoomFactors();
    int ZoomIndex() const { return FZoomIndex; }
    void SetZoomIndex(int AIndex);
    void ZoomStep(int ADirection); // +1 towards 300%, -1 towards 25%
    void ZoomFit();

    // A recent entry as the menu shows it: paths longer than 40 characters as their first 20, "..." and the last 20.
    static QString RecentDisplayName(const QString& APath);
    // The first free "Новый проект", "Новый проект2", "Новый проект3" … (".zpj") in AFolder.
    static QString SuggestedProjectName(const QString& AFolder);
    // The folder of new projects: Documents/Plimsor (made on demand), or Documents when it cannot be made.
    static QString DefaultProjectFolder();
    // The user's template folder, "TemplatesEx/User" in the user's data folder (made on demand).
    static QString UserTemplateFolder();

signals:
    // The project was written to its own file (not a copy, template or export).
    void ProjectSaved();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildMenus();
    void BuildStartPanel();
    void BuildPanels();
    void BuildPageList();
    void ChoosePage(int AIndex);
    // Moves the active page before the page at ATarget (the count: after the last), as one step.
    void DropPage(int ATarget);
    void AfterPageChange(bool AOnlyCaptions);
    void BuildZoomBar();
    void BuildStatusBar();
    void HookProject();
    void TranslateTexts();
    void LoadRecent();
    void AddRecent(const QString& APath);
    void ReportMissingFiles();
    // What follows every successful load: history on, zoom fitted, panels and previews, missing files.
    void AfterLoad();
    // A template's photo places show the ordinary empty slot once the template is opened.
    void ReplaceTemplatePlaceholders();
    void OfferToOpen(const QString& AFile);
    bool SaveProjectTo(const QString& AFileName);
    bool SaveAsTemplate();
    void ApplyZoomIndex();
    double FitZoom() const;
    void ZoomFromView();
    void ShowWorkArea(bool AProject);
    void BuildEditMenus();
    // The clipboard's and photos' menu items and the editing area's drops (TWPlimsorMainClip.cpp).
    void BuildClipMenus();
    bool ViewDropEvent(QEvent* AEvent);
    TWControlLayerPanel::TState LayerStripState() const;
    void StepHistory(bool AUndo);
    // AWork on the active page inside an update of the view and, with AHistoryStep, as one step of the history;
    // then the menus follow. Nothing while busy or without a page.
    void EditPage(const std::function<void(TGR32_CorePage&)>& AWork, bool AHistoryStep);
    // Runs AWork with the progress window showing ATitle and ADetail and IsBusy() true.
    template <typename F>
    auto Busy(const QString& ATitle, const QString& ADetail, F AWork);

    TGR32_ZelProjectView* FProjectView = nullptr;
    TZelCommandTable* FCommands = nullptr;
    TZelClipboard* FClipboard = nullptr;
    QObject* FViewDrop = nullptr;
    // The photo highlighted while files are dragged over the editing area, and the handles it had.
    TGR32_CoreLayer* FDragDropTarget = nullptr;
    int FDragDropHandles = 0;
    TWControlLayerPanel* FLayerStrip = nullptr;
    QStackedWidget* FStack = nullptr;
    QWidget* FStartPanel = nullptr;
    QList<QPushButton*> FStartRecent;
    QLabel* FStartRecentTitle = nullptr;
    QDockWidget* FPagesDock = nullptr;
    TWPagePreviewList* FPageList = nullptr;
    QMenu* FNewPageMenu = nullptr;
    QDockWidget* FGalleryDock = nullptr;
    QToolBar* FZoomBar = nullptr;
    QComboBox* FZoomBox = nullptr;
    QList<QLabel*> FStatus;
    QMenu* FFileMenu = nullptr;
    QMenu* FRecentMenu = nullptr;
    QMenu* FOptionsMenu = nullptr;
    QMenu* FAddMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FLayerMenu = nullptr;
    QMenu* FLayerPopup = nullptr;
    QMenu* FGroupPopup = nullptr;
    QMenu* FEmptyPopup = nullptr;
    TMainThemes* FThemes = nullptr;
    TLanguageApplier FLanguage;
    TWProgress* FProgress = nullptr;
    TManagerProject FRecent;
    QString FRecentFile;
    QString FSaveFolder;
    TUi FUi;
    int FBusy = 0;
    int FZoomIndex = 4;
    bool FZoomByBox = false;
    bool FLoadingInProgress = false;
    QTimer FStatusTimer;
    QTimer FPreviewTimer;
    QTimer FZoomResizeTimer;
    int FPreviewsShown = -1;
};
