// The main window's clipboard, photo, text and drop operations: kept apart from the window's lifecycle code.
#include "TWPlimsorMain.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Text.h"
#include "TGR32_TextLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TThreadLoader.h"
#include "TZelClipboard.h"
#include "TZelCommandTable.h"
#include "TZelFileDrop.h"
#include "TZelMessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// Forwards the editing area's drag, drop and double-click events to the window.
class TViewDropFilter : public QObject
{
public:
    TViewDropFilter(QObject* AParent, std::function<bool(QEvent*)> AHandler)
        : QObject(AParent), FHandler(std::move(AHandler))
    {
    }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::MouseButtonDblClick:
            if (FHandler(AEvent))
                return true;
            break;
        default: break;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<bool(QEvent*)> FHandler;
};

TGR32_PictureLayer* ActivePicture(const TGR32_CoreProject& AProject)
{
    const TGR32_CorePage* page = AProject.ActivePage();
    TGR32_CoreLayer* layer = page ? page->ActiveLayer() : nullptr;
    return layer && !layer->Deleted() ? dynamic_cast<TGR32_PictureLayer*>(layer) : nullptr;
}

// Decodes the pictures of the photos just added on the loading pool while the window keeps answering (the view holds
// the page as it was meanwhile); the next paint then takes the finished pictures. Decoded one after another by the
// paint itself, a hundred large photos held the window for seconds. Layers no longer on APage are left alone.
void PreloadPictures(TGR32_ZelProjectView& AView, const TGR32_CorePage& APage,
                     const std::vector<TGR32_PictureLayer*>& ALayers)
{
    std::vector<TGR32_PictureLayer*> layers;
    for (TGR32_PictureLayer* layer : ALayers)
        if (APage.Layers().IndexOf(layer) >= 0 && !layer->Deleted())
            layers.push_back(layer);
    // One photo is decoded by the paint as quickly as by a worker.
    if (layers.size() < 2 || AView.IsBusy())
        return;
    // The pictures are decoded for the page's size on screen: a resize still waiting (the layer strip showing up for
    // the new active layer) is applied first, or it would have them all decoded again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    AView.ApplyPendingRebuild();
    const QSize size = APage.GetSize();
    AView.RunOnProject([&layers, size](TGR32_CoreProject&) {
        TThreadLoader& pool = TThreadLoader::Instance();
        const bool active = pool.Active();
        pool.SetActive(true);
        for (TGR32_PictureLayer* layer : layers)
            layer->PrepareForThreadPaint(QPoint(size.width(), size.height()));
        pool.SetActive(active);
        // The works stay with the pool once done: the paint's own rebuild of each layer then only collects it.
        for (TGR32_PictureLayer* layer : layers)
            while (layer->RebuildByThread.load() && !layer->RebuildByThreadFinished.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
}

// Files of AFiles that the page could not show once it was drawn (they passed the header check but their pixels do
// not decode): named in a message. The layers stay, showing the "not found" picture, and one undo removes them.
void ReportUndecodable(QWidget* AParent, TGR32_ZelProjectView& AView, const QStringList& AFiles)
{
    AView.RebuildNow();
    AView.viewport()->repaint();
    if (!TGR32_Bitmap::HasMissingFiles())
        return;
    const QStringList missing = TGR32_Bitmap::MissingFiles();
    QStringList broken;
    for (const QString& file : AFiles)
        if (missing.contains(file))
            broken << file;
    if (broken.isEmpty())
        return;
    // Only ours: they are told here, not again as missing files at the next load.
    if (broken.size() == missing.size())
        TGR32_Bitmap::ClearMissingFiles();
    TZelFileDrop::TPlan plan;
    plan.Unreadable = broken;
    TZelMessageBox::Show(AParent, TZelFileDrop::Report(plan), TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
}

} // namespace

// The clipboard items join the edit menu and the empty area's menu, the photo and text items the add menu and the
// empty area's menu: inserted into the menus the window built, in their places. The layer menu and the layer's and
// the group's context menus hold theirs through their tables (TZelMenuTables).
void TWPlimsorMain::BuildClipMenus()
{
    const auto insert = [this](QMenu* AMenu, QAction* ABefore, const QStringList& AIds) {
        for (const QString& id : AIds) {
            if (id == QLatin1String("-"))
                AMenu->insertSeparator(ABefore);
            else if (QAction* action = FCommands->Action(id))
                AMenu->insertAction(ABefore, action);
        }
    };
    const QStringList clip{QStringLiteral("MainMenuEditCut"), QStringLiteral("MainMenuEditCopy"),
                           QStringLiteral("MainMenuEditPaste"), QStringLiteral("-")};
    insert(FEditMenu, FCommands->Action(QStringLiteral("MainMenuEditDelete")), clip);
    insert(FAddMenu, FCommands->Action(QStringLiteral("WMenuAddCollageGrid")),
           {QStringLiteral("WMenuAddPhoto"), QStringLiteral("WMenuAddText"), QStringLiteral("-")});
    FCommands->AddToMenu(FEmptyPopup,
                         {QStringLiteral("-"), QStringLiteral("MainMenuEditCut"), QStringLiteral("MainMenuEditCopy"),
                          QStringLiteral("MainMenuEditPaste"), QStringLiteral("-"),
                          QStringLiteral("WProjectPopupAddPhoto"), QStringLiteral("WProjectPopupAddText")});

    // Another program's copy may enable "Вставить" (and its key) at any time.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, FCommands, &TZelCommandTable::Refresh);

    // Drops and double clicks reach the editing area's viewport, where the layers are.
    FViewDrop = new TViewDropFilter(this, [this](QEvent* AEvent) { return ViewDropEvent(AEvent); });
    FProjectView->viewport()->setAcceptDrops(true);
    FProjectView->viewport()->installEventFilter(FViewDrop);
}

// --- clipboard -------------------------------------------------------------------------------------------------------

void TWPlimsorMain::DoCopy()
{
    if (IsBusy())
        return;
    const TGR32_CorePage* page = Project().ActivePage();
    TGR32_CoreLayer* layer = page ? page->ActiveLayer() : nullptr;
    if (!layer || layer->Deleted())
        return;
    FClipboard->Store(*layer);
    FCommands->Refresh();
}

void TWPlimsorMain::DoCut()
{
    if (IsBusy())
        return;
    const TGR32_CorePage* page = Project().ActivePage();
    TGR32_CoreLayer* layer = page ? page->ActiveLayer() : nullptr;
    if (!layer || layer->Deleted() || !FClipboard->Store(*layer))
        return;
    // A locked layer is cut too: its deletion is allowed, only its geometry is fixed.
    EditPage([layer](TGR32_CorePage&) { layer->Delete(); }, true);
    FProjectView->ApplyMarker();
}

bool TWPlimsorMain::CanPaste() const
{
    return !IsBusy() && Project().ActivePage() && FClipboard->CanPaste();
}

void TWPlimsorMain::DoPaste()
{
    if (IsBusy() || !Project().ActivePage())
        return;
    if (FClipboard->SystemIsNewer()) {
        // Image files copied in a file manager, or an image copied in another program (saved to a file first: a
        // photo layer shows a file).
        QStringList files = TZelClipboard::SystemFiles();
        if (files.isEmpty()) {
            QString error;
            const QString file = TZelFileDrop::SaveImage(TZelClipboard::SystemImage(), &error);
            if (file.isEmpty()) {
                TZelMessageBox::Show(this, Msg("LANG_CLIPBOARD_IMAGE_BAD") + QStringLiteral("\n") + error,
                                     TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
                return;
            }
            files << file;
        }
        AddPhotos(files);
        return;
    }
    if (!FClipboard->Layer())
        return;
    EditPage(
        [this](TGR32_CorePage& APage) {
            if (TGR32_CoreLayer* layer = FClipboard->PasteInto(APage))
                APage.SetActiveLayer(layer);
        },
        true);
    FProjectView->ApplyMarker();
}

// --- photos and texts ------------------------------------------------------------------------------------------------

void TWPlimsorMain::AddPhotos(const QStringList& AFiles, const QPoint* AAt)
{
    TGR32_CorePage* page = Project().ActivePage();
    if (IsBusy() || !page)
        return;
    const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(AFiles, nullptr);
    if (plan.Action == TZelFileDrop::daAdd) {
        const std::vector<TGR32_PictureLayer*> added = TZelFileDrop::Apply(Project(), *page, plan, AAt);
        FProjectView->ApplyMarker();
        FCommands->Refresh();
        FProjectView->setFocus();
        PreloadPictures(*FProjectView, *page, added);
    }
    const QString report = TZelFileDrop::Report(plan);
    if (!report.isEmpty())
        TZelMessageBox::Show(this, report, TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
    if (plan.Action == TZelFileDrop::daAdd)
        ReportUndecodable(this, *FProjectView, plan.Files);
}

void TWPlimsorMain::DoAddPhotos()
{
    if (IsBusy() || !Project().ActivePage())
        return;
    const QStringList files =
        FUi.ChooseImages ? FUi.ChooseImages(this, QString(), true)
                         : QFileDialog::getOpenFileNames(this, QString(), QString(), TZelFileDrop::OpenImageFilter());
    if (!files.isEmpty())
        AddPhotos(files);
}

void TWPlimsorMain::DoAddText()
{
    EditPage(
        [](TGR32_CorePage& APage) {
            if (dynamic_cast<TGR32_TextLayer*>(APage.ActiveLayer()))
                APage.SetActiveLayer(nullptr);
            auto* layer = new TGR32_TextLayer(&APage.Layers());
            layer->Text().SetText(Msg("CAPTION_NEW_TEXT"));
            static_cast<TGR32_CoreLayer*>(layer)->LocationDefault(); // centred on the page
            APage.SetActiveLayer(layer);
        },
        true);
    FProjectView->ApplyMarker();
    if (!IsBusy())
        FProjectView->setFocus();
}

bool TWPlimsorMain::ActivePictureLayer(bool AFree) const
{
    const TGR32_PictureLayer* layer = IsBusy() ? nullptr : ActivePicture(Project());
    return layer && (!AFree || !layer->Lock());
}

bool TWPlimsorMain::ActiveTemplateSlot() const
{
    const TGR32_PictureLayer* layer = IsBusy() ? nullptr : ActivePicture(Project());
    return layer && TZelFileDrop::IsTemplateSlot(*layer);
}

void TWPlimsorMain::DoReplacePhoto()
{
    TGR32_PictureLayer* layer = IsBusy() ? nullptr : ActivePicture(Project());
    if (!layer || layer->Lock())
        return;
    const QString start = TZelFileDrop::IsEmptySlot(*layer) ? QString() : layer->Picture().Name();
    const QStringList files =
        FUi.ChooseImages
            ? FUi.ChooseImages(this, start, false)
            : QStringList{QFileDialog::getOpenFileName(this, QString(), start, TZelFileDrop::OpenImageFilter())};
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // The dialog may still have been closed on another layer's deletion or a load: ask again.
    if (IsBusy() || ActivePicture(Project()) != layer)
        return;
    const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(files.mid(0, 1), layer);
    if (plan.Action == TZelFileDrop::daReplace) {
        TZelFileDrop::Apply(Project(), *Project().ActivePage(), plan);
        FCommands->Refresh();
    }
    const QString report = TZelFileDrop::Report(plan);
    if (!report.isEmpty())
        TZelMessageBox::Show(this, report, TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
    if (plan.Action == TZelFileDrop::daReplace)
        ReportUndecodable(this, *FProjectView, plan.Files);
}

void TWPlimsorMain::DoSetAsBackground()
{
    EditPage(
        [](TGR32_CorePage& APage) {
            const TGR32_PictureLayer* layer = ActivePicture(*APage.Project());
            if (!layer)
                return;
            APage.FillPictureFromFile().SetName(layer->Picture().Name());
            APage.SetFillType(pftPictureFromFile);
        },
        true);
}

// --- drops on the editing area ---------------------------------------------------------------------------------------

bool TWPlimsorMain::ViewDropEvent(QEvent* AEvent)
{
    TGR32_CorePage* page = IsBusy() ? nullptr : Project().ActivePage();
    // The highlighted photo gets back the handles it had; only if it still is a layer of the page.
    const auto unhighlight = [this, page] {
        TGR32_CoreLayer* target = FDragDropTarget;
        FDragDropTarget = nullptr;
        if (!target || !page || page->Layers().IndexOf(target) < 0)
            return;
        // Not a change of the user's: no step, and the page is drawn again at once.
        Project().BeginUpdate();
        {
            TGR32_HistoryPause pause(&Project().History());
            target->SetHandles(FDragDropHandles);
        }
        Project().EndUpdate(false);
        FProjectView->viewport()->update();
    };
    const auto highlight = [this, page](TGR32_PictureLayer* ATarget) {
        if (ATarget == FDragDropTarget)
            return;
        Project().BeginUpdate();
        {
            TGR32_HistoryPause pause(&Project().History());
            if (FDragDropTarget && page && page->Layers().IndexOf(FDragDropTarget) >= 0)
                FDragDropTarget->SetHandles(FDragDropHandles);
            FDragDropTarget = ATarget;
            if (ATarget) {
                FDragDropHandles = ATarget->Handles();
                ATarget->SetHandles(clhTLCorner | clhTRCorner | clhBLCorner | clhBRCorner);
            }
        }
        Project().EndUpdate(false);
        FProjectView->viewport()->update();
    };
    const auto wanted = [](const QMimeData* AData) {
        return AData && (!TZelFileDrop::LocalFiles(AData).isEmpty() || AData->hasImage());
    };

    switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* event = static_cast<QDragMoveEvent*>(AEvent);
        if (!page || !wanted(event->mimeData())) {
            unhighlight();
            event->ignore();
            return true;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        highlight(TZelFileDrop::DropTarget(*page, event->position()));
        return true;
    }
    case QEvent::DragLeave: unhighlight(); return true;
    case QEvent::Drop: {
        auto* event = static_cast<QDropEvent*>(AEvent);
        unhighlight();
        if (!page || !wanted(event->mimeData())) {
            event->ignore();
            return true;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        QStringList files = TZelFileDrop::LocalFiles(event->mimeData());
        if (files.isEmpty()) {
            // A picture dragged from another program: kept as a file first.
            QString error;
            const QString file = TZelFileDrop::SaveImage(qvariant_cast<QImage>(event->mimeData()->imageData()), &error);
            if (file.isEmpty()) {
                TZelMessageBox::Show(this, Msg("LANG_CLIPBOARD_IMAGE_BAD") + QStringLiteral("\n") + error,
                                     TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
                return true;
            }
            files << file;
        }
        const QPointF at = event->position();
        const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(files, TZelFileDrop::HitLayer(*page, at));
        if (plan.Action == TZelFileDrop::daOpenProject) {
            // Opened once the drop has ended, so that the source program is not kept waiting by the question or the
            // load.
            const QString project = plan.ProjectFile;
            QTimer::singleShot(0, this, [this, project] { DoOpenProject(project); });
            return true;
        }
        std::vector<TGR32_PictureLayer*> added;
        if (plan.Action != TZelFileDrop::daNone) {
            const QPoint point = TZelFileDrop::PagePoint(*page, at);
            added = TZelFileDrop::Apply(Project(), *page, plan, &point);
            FProjectView->ApplyMarker();
            FCommands->Refresh();
            FProjectView->setFocus();
            // Before the view's next paint, which would otherwise decode them all on this thread. The source program
            // waits for the end of the drop meanwhile; the window keeps answering.
            PreloadPictures(*FProjectView, *page, added);
        }
        // After the drop: a modal box inside the drop would hold the source program's drag.
        QTimer::singleShot(0, this, [this, plan] {
            const QString report = TZelFileDrop::Report(plan);
            if (!report.isEmpty())
                TZelMessageBox::Show(this, report, TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
            if (plan.Action != TZelFileDrop::daNone)
                ReportUndecodable(this, *FProjectView, plan.Files);
        });
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click on an empty photo slot chooses its photo; anything else goes on to the view.
        auto* event = static_cast<QMouseEvent*>(AEvent);
        if (!page || event->button() != Qt::LeftButton)
            return false;
        auto* slot = dynamic_cast<TGR32_PictureLayer*>(TZelFileDrop::HitLayer(*page, event->position()));
        if (!slot || !TZelFileDrop::IsEmptySlot(*slot) || slot->Lock())
            return false;
        if (page->ActiveLayer() != slot) {
            Project().BeginUpdate();
            page->SetActiveLayer(slot);
            Project().EndUpdate(false);
        }
        event->accept();
        QTimer::singleShot(0, this, [this] { DoReplacePhoto(); });
        return true;
    }
    default: return false;
    }
}
