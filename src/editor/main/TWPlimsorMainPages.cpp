// The main window's page commands and its page list: new, copied and deleted pages, page moves from the list's
// menu and by dragging thumbnails, and the list following the project.
#include "TWPlimsorMain.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_ZelProjectView.h"
#include "TMessageCatalog.h"
#include "TWPagePreviewList.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"
#include "TZelPageCommands.h"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QStackedWidget>

#include <exception>

namespace {

// Looks up the catalog text for a Latin-1 key; the page commands' messages and titles all come
// through here.
QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// These three ids are needed outside the menu building: the move actions are shown or hidden by
// page count, and the delete action is also run from the list's own key request.
const QString MoveUpId = QStringLiteral("WPreviewPanelPopupMenuMoveUp");
const QString MoveDownId = QStringLiteral("WPreviewPanelPopupMenuMoveDown");
const QString DeletePageId = QStringLiteral("WButtonPreviewPanelDeletePage");

} // namespace

// Builds the new-page menu and the page list, fills the list's popup from the command table and
// connects the list's signals to the page commands.
void TWPlimsorMain::BuildPageList()
{
    // The new-page menu: a submenu of "Добавить", and the drop-down of the new-page button of the layer strip.
    FNewPageMenu = FAddMenu->addMenu(QStringLiteral("Новая страница"));
    FNewPageMenu->setObjectName(QStringLiteral("WNewPagePopupMenu"));
    FCommands->AddToMenu(FNewPageMenu, {QStringLiteral("WNewPagePopupMenuBlank"), QStringLiteral("WNewPagePopupMenuCopy"),
                                        QStringLiteral("WNewPagePopupMenuCopyBackground")});
    // Enabled states are worked out again each time the menu opens, so they match the project at
    // that moment.
    connect(FNewPageMenu, &QMenu::aboutToShow, FCommands, &TZelCommandTable::Refresh);

    FPageList = new TWPagePreviewList(FPagesDock);
    // While the window is busy the list gets no project, so it never reads one that is being
    // loaded or changed.
    FPageList->SetProjectSource([this] { return IsBusy() ? nullptr : &Project(); });
    QMenu* popup = FPageList->PopupMenu();
    FCommands->AddToMenu(popup, {QStringLiteral("WPreviewPanelPopupMenuAddPage"),
                                 QStringLiteral("WButtonPreviewPanelCopyPage"), QStringLiteral("-"), DeletePageId,
                                 QStringLiteral("-"), MoveUpId, MoveDownId});
    // Del deletes the page only where the list has the focus (the list takes the key itself); elsewhere it
    // deletes layers. The menu shows the key.
    QAction* deletePage = FCommands->Action(DeletePageId);
    deletePage->setShortcut(QKeySequence(QKeySequence::Delete));
    deletePage->setShortcutContext(Qt::WidgetShortcut);
    FPageList->SetButtonActions(FCommands->Action(QStringLiteral("WButtonPreviewPanelCopyPage")), deletePage);
    connect(FPageList, &TWPagePreviewList::PopupAboutToShow, this, &TWPlimsorMain::DoRefreshPages);
    connect(FPageList, &TWPagePreviewList::PageChosen, this, &TWPlimsorMain::ChoosePage);
    connect(FPageList, &TWPagePreviewList::PageDropped, this, &TWPlimsorMain::DropPage);
    // Routed through the command table so that Del gets the same checks and question as the menu
    // item.
    connect(FPageList, &TWPagePreviewList::DeleteAsked, this, [this] { FCommands->Run(DeletePageId); });
}

void TWPlimsorMain::DoShowHidePreviewPanel(bool AVisible)
{
    FPageList->DoShowHidePreviewPanel(AVisible);
}

void TWPlimsorMain::DoCreateNewPage(TCreateNewPageMode AMode)
{
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    TGR32_CorePage* page = nullptr;
    // The scope guard ends the update on both paths, also when CreateNewPage throws, so
    // BeginUpdate and EndUpdate always stay paired.
    try {
        project.BeginUpdate();
        const auto update = qScopeGuard([&project] { project.EndUpdate(true); });
        page = TZelPageCommands::CreateNewPage(project, AMode);
    } catch (const std::exception& e) {
        // The history change was closed as invalid: nothing of the page is left.
        TZelMessageBox::Show(this, QString::fromUtf8(e.what()), TZelMessageBox::mbIconError, Msg("LANG_WARNING"));
    }
    // Reached after an exception or when nothing was created: only the command states are brought
    // up to date.
    if (!page) {
        FCommands->Refresh();
        return;
    }
    FProjectView->ApplyMarker();
    ZoomFit();
    // The panel is shown once the project has a second active page.
    if (project.Pages().ActivePagesCount() > 1)
        DoShowHidePreviewPanel(true);
    project.SetAllPagesPreviewNeeded(true);
    DoRefreshAllPagesPreview();
    FPageList->ScrollToEnd();
    DoRefreshStatus();
}

void TWPlimsorMain::DoDeletePage()
{
    if (IsBusy() || !TZelPageCommands::CanDeletePage(Project()))
        return;
    if (TZelMessageBox::Show(this, Msg("LANG_DELETE_PAGE"), TZelMessageBox::mbYesNo | TZelMessageBox::mbIconQuestion,
                             Msg("LANG_WARNING")) != TZelMessageBox::idYes)
        return;
    // The question ran the window's events: look again.
    if (IsBusy() || !TZelPageCommands::CanDeletePage(Project()))
        return;
    TGR32_CoreProject& project = Project();
    {
        project.BeginUpdate();
        const auto update = qScopeGuard([&project] { project.EndUpdate(true); });
        TZelPageCommands::DeleteActivePage(project);
    }
    AfterPageChange(false);
}

void TWPlimsorMain::DoMovePage(int ADirection)
{
    if (IsBusy())
        return;
    const TGR32_PageCollection& pages = Project().Pages();
    const int index = pages.IndexInActivePages(Project().ActivePage());
    // Targets are insertion slots counted with the page still in place, as for a dragged
    // thumbnail: index 2 moving up passes 1, moving down passes 4, the slot after the next page.
    if (ADirection < 0 ? TZelPageCommands::CanMoveUp(pages, index) : TZelPageCommands::CanMoveDown(pages, index))
        DropPage(ADirection < 0 ? index - 1 : index + 2);
}

void TWPlimsorMain::ChoosePage(int AIndex)
{
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    // An index out of range gives null; picking the page already shown does nothing.
    TGR32_CorePage* page = project.Pages().ActivePages(AIndex);
    if (!page || page == project.ActivePage())
        return;
    project.BeginUpdate();
    project.SetActivePage(page);
    project.EndUpdate(true);
    FProjectView->ApplyMarker();
    ApplyZoomIndex();
    // Only the captions are refreshed, because switching pages leaves every thumbnail as it was.
    AfterPageChange(true);
}

void TWPlimsorMain::DropPage(int ATarget)
{
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    TGR32_PageCollection& pages = project.Pages();
    const int index = pages.IndexInActivePages(project.ActivePage());
    {
        project.BeginUpdate();
        const auto update = qScopeGuard([&project] { project.EndUpdate(true); });
        // Returning here still runs the guard's EndUpdate, and AfterPageChange is skipped when
        // nothing moved.
        if (!TZelPageCommands::MovePageToNewIndex(pages, index, ATarget))
            return;
    }
    // The thumbnails move with their pages: nothing to render anew.
    AfterPageChange(false);
}

void TWPlimsorMain::AfterPageChange(bool AOnlyCaptions)
{
    FProjectView->ApplyMarker();
    DoRefreshPages();
    FPageList->Refresh(AOnlyCaptions);
    DoRefreshStatus();
}

void TWPlimsorMain::DoRefreshPages()
{
    if (IsBusy())
        return;
    TGR32_CoreProject& project = Project();
    // A true result means the active page was replaced, so the marker and the zoom are applied to
    // the new one.
    if (TZelPageCommands::EnsureLiveActivePage(project)) {
        FProjectView->ApplyMarker();
        ApplyZoomIndex();
    }
    FPageList->Refresh(true);
    // With one page there is nothing to move, so both move actions are hidden.
    const bool several = FPageList->List()->count() > 1;
    FCommands->Action(MoveUpId)->setVisible(several);
    FCommands->Action(MoveDownId)->setVisible(several);
    FCommands->Refresh();
}

void TWPlimsorMain::DoRefreshAllPagesPreview()
{
    if (IsBusy())
        return;
    // The dock is shown only with at least two active pages and while the project view is the
    // stack's current widget; its visibility is set only when it changes.
    const bool show = Project().Pages().ActivePagesCount() >= 2 && FStack->currentWidget() == FProjectView;
    if (FPagesDock->isVisible() != show)
        FPagesDock->setVisible(show);
    FPageList->Refresh(false);
}
