/*
 * Keeps a list of thumbnails in step with a project's active pages and turns the list's mouse and
 * key input into signals for the window. Refresh gets the project from the source function each
 * time, matches items to pages by history name, and takes the pictures the project has marked as
 * freshly rendered. Thumbnail draws each picture with FBox and FCellWidth, which Refresh sets
 * before any redraw. The event filter sends toggle clicks to DoShowHidePreviewPanel, viewport
 * mouse events to ListMouseEvent and list keys to the Del and arrow handling. The drag state lives
 * in FPreviewDrag, FPreviewDragMouse and FPreviewDragDrop, and EndDrag resets all three.
 */
#include "TWPagePreviewList.h"

#include "TMessageCatalog.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TZelPageCommands.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <vector>

namespace {

// The item's page, by the page's history name: unique for the run, so a page made where another was freed never
// takes over the other's thumbnail.
constexpr int PageKeyRole = Qt::UserRole;
// The page's last rendered preview.
constexpr int PictureRole = Qt::UserRole + 1;
// Room under the thumbnail for its caption, and round it.
constexpr int CaptionHeight = 20;
constexpr int CellMargin = 8;

// "›" or "‹" on five lines, each ended by a line break.
QString ToggleText(bool AShown)
{
    return QString(AShown ? QStringLiteral("›\n") : QStringLiteral("‹\n")).repeated(5);
}

} // namespace

TWPagePreviewList::TWPagePreviewList(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PanelPreviewContainer"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FToggle = new QLabel(this);
    FToggle->setObjectName(QStringLiteral("LabelOpenPreviewPanel"));
    FToggle->setFixedWidth(FoldedWidth);
    FToggle->setAlignment(Qt::AlignCenter);
    FToggle->setCursor(Qt::PointingHandCursor);
    // Clicks on the toggle strip are handled in eventFilter, not by the label itself.
    FToggle->installEventFilter(this);
    layout->addWidget(FToggle);

    FBody = new QWidget(this);
    auto* body = new QVBoxLayout(FBody);
    body->setContentsMargins(2, 2, 2, 2);
    body->setSpacing(4);
    FList = new QListWidget(FBody);
    FList->setObjectName(QStringLiteral("ImageEnMViewPreviewPages"));
    FList->setViewMode(QListView::IconMode);
    FList->setFlow(QListView::TopToBottom);
    FList->setWrapping(false);
    FList->setMovement(QListView::Static);
    FList->setResizeMode(QListView::Adjust);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setDragDropMode(QAbstractItemView::NoDragDrop);
    FList->setUniformItemSizes(true);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Drops come only from the list's own thumbnails, which it moves itself.
    FList->setAcceptDrops(false);
    // The list is watched for focus and keys, and its viewport for mouse events, because mouse
    // events are delivered to the viewport.
    FList->installEventFilter(this);
    FList->viewport()->installEventFilter(this);
    body->addWidget(FList, 1);
    // The drop line is a child of the viewport, so its geometry uses the same viewport coordinates
    // as visualItemRect.
    FDropLine = new QFrame(FList->viewport());
    FDropLine->setFrameShape(QFrame::HLine);
    FDropLine->setLineWidth(2);
    FDropLine->setStyleSheet(QStringLiteral("color: palette(highlight); background: palette(highlight);"));
    FDropLine->hide();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    FCopyButton = new QToolButton(FBody);
    FCopyButton->setObjectName(QStringLiteral("WButtonPreviewPanelCopyPage"));
    FCopyButton->setText(QStringLiteral("Копировать"));
    FCopyButton->setToolTip(QStringLiteral("Копировать текущую страницу"));
    FDeleteButton = new QToolButton(FBody);
    FDeleteButton->setObjectName(QStringLiteral("WButtonPreviewPanelDeletePage"));
    FDeleteButton->setText(QStringLiteral("Удалить"));
    FDeleteButton->setToolTip(QStringLiteral("Удалить страницу"));
    for (QToolButton* button : {FCopyButton, FDeleteButton}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each button stays disabled until SetButtonActions binds it to an action; passing a null
        // action leaves that button disabled.
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    body->addLayout(buttons);
    layout->addWidget(FBody, 1);

    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("WPreviewPanelPopupMenu"));
    connect(FPopup, &QMenu::aboutToShow, this, &TWPagePreviewList::PopupAboutToShow);
    // An empty menu never pops up, so PopupAboutToShow fires only for a menu that already holds
    // actions.
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (!FPopup->isEmpty())
            FPopup->popup(FList->viewport()->mapToGlobal(APos));
    });

    // The panel starts open: this sets the 195-pixel width, the toggle text and the tooltip.
    DoShowHidePreviewPanel(true);
}

TWPagePreviewList::~TWPagePreviewList() = default;

void TWPagePreviewList::SetButtonActions(QAction* ACopy, QAction* ADelete)
{
    const auto bind = [this](QToolButton* AButton, QAction* AAction) {
        if (!AAction)
            return;
        AButton->setEnabled(AAction->isEnabled());
        connect(AButton, &QToolButton::clicked, AAction, &QAction::trigger);
        // The button copies the action's enabled state on every change; the connection's context
        // is the button, so the link ends when the button is destroyed.
        connect(AAction, &QAction::changed, AButton, [AButton, AAction] { AButton->setEnabled(AAction->isEnabled()); });
    };
    bind(FCopyButton, ACopy);
    bind(FDeleteButton, ADelete);
}

void TWPagePreviewList::DoShowHidePreviewPanel(bool AVisible)
{
    // Painting is held back while the body's visibility and the width change together, then
    // resumed.
    setUpdatesEnabled(false);
    FShown = AVisible;
    FBody->setVisible(AVisible);
    setFixedWidth(AVisible ? ShownWidth : FoldedWidth);
    FToggle->setText(ToggleText(AVisible));
    FToggle->setToolTip(TMessageCatalog::Text(AVisible ? QStringLiteral("LANG_PAGE_LIST_HIDE")
                                                       : QStringLiteral("LANG_PAGE_LIST_SHOW")));
    setUpdatesEnabled(true);
    raise();
}

void TWPagePreviewList::ScrollToEnd()
{
    FList->scrollToBottom();
}

QPixmap TWPagePreviewList::Thumbnail(const QImage& APreview) const
{
    // As wide as the list, the page's box in its middle: the list centres its thumbnails.
    QPixmap pixmap(std::max(FCellWidth, 1), std::max(FBox.height(), 1));
    pixmap.fill(Qt::transparent);
    if (FBox.isEmpty())
        return pixmap;
    // Example: FCellWidth 175 and FBox 120×170 give a 175×170 pixmap with the page box from x = 27
    // to 146.
    const QRect box(QPoint((pixmap.width() - FBox.width()) / 2, 0), FBox);
    QPainter painter(&pixmap);
    painter.fillRect(box, palette().color(QPalette::Base));
    if (!APreview.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, APreview);
    }
    painter.setPen(palette().color(QPalette::Mid));
    // The -1 adjustment keeps the one-pixel outline inside the box instead of on its right and
    // bottom edges.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    return pixmap;
}

void TWPagePreviewList::Refresh(bool AOnlyCaptions)
{
    TGR32_CoreProject* project = FProjectSource ? FProjectSource() : nullptr;
    // With no project, every thumbnail is dropped and nothing else is kept up to date.
    if (!project) {
        FList->clear();
        return;
    }
    const TGR32_PageCollection& pages = project->Pages();
    const TGR32_CorePage* active = project->ActivePage();

    // The box follows the active page; the project renders its previews at that size.
    if (active) {
        const QSize size = active->GetSize();
        const QSize box = TZelPageCommands::ThumbnailBox(size.width(), size.height());
        // A project made or opened since may not know the size yet.
        if (!box.isEmpty() && (box != FBox || QSize(project->PreviewWidth(), project->PreviewHeight()) != box)) {
            FBox = box;
            project->SetPreviewWidth(FBox.width());
            project->SetPreviewHeight(FBox.height());
            // Every page is marked, so each thumbnail is redrawn at the new size when the previews
            // come back.
            project->SetAllPagesPreviewNeeded(true);
            // A render runs the preview pass.
            project->BeginUpdate();
            project->EndUpdate(true);
        }
    }
    // Every cell as wide as the list, so that the thumbnails stand in its middle.
    const int cellWidth = std::max(FList->viewport()->width() - CellMargin, FBox.width());
    // Example: a viewport 183 wide gives a cell of 175, unless the box is wider. A new cell width
    // or box height redraws every existing item from the picture stored under PictureRole.
    const bool recompose = cellWidth != FCellWidth || FList->iconSize().height() != FBox.height();
    FCellWidth = cellWidth;
    // Example: cell 175 and box height 170 give a grid of 179 × 198 (170 + 20 caption + 8 margin).
    const QSize grid(FCellWidth + CellMargin / 2, FBox.height() + CaptionHeight + CellMargin);
    if (FList->gridSize() != grid)
        FList->setGridSize(grid);
    if (recompose) {
        FList->setIconSize(QSize(FCellWidth, FBox.height()));
        for (int row = 0; row < FList->count(); ++row)
            FList->item(row)->setIcon(QIcon(Thumbnail(FList->item(row)->data(PictureRole).value<QImage>())));
    }

    // The thumbnails in page order: each page's item found further down is moved up, a page without one gets a
    // new one, and what is left below belongs to pages gone or deleted.
    const int count = pages.ActivePagesCount();
    // Rows before i already match pages 0 to i-1, so the search starts at row i. Example: items
    // [A,B,C] and pages [B,A]. At i = 0, B is found at row 1 and moved up, giving [B,A,C]. At i =
    // 1, A is already in place. C is left below and is deleted.
    for (int i = 0; i < count; ++i) {
        const QString key = pages.ActivePages(i)->HistoryName();
        int at = -1;
        for (int row = i; row < FList->count(); ++row)
            if (FList->item(row)->data(PageKeyRole).toString() == key) {
                at = row;
                break;
            }
        if (at == i)
            continue;
        // A found item is taken out of its row and reinserted at i, keeping its picture. A page
        // with no item gets a blank thumbnail until its preview arrives.
        QListWidgetItem* item = at >= 0 ? FList->takeItem(at) : nullptr;
        if (!item) {
            item = new QListWidgetItem(QIcon(Thumbnail(QImage())), QString());
            item->setData(PageKeyRole, key);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
        FList->insertItem(i, item);
    }
    // Items beyond the page count belong to pages that are gone, and they are deleted.
    while (FList->count() > count)
        delete FList->takeItem(FList->count() - 1);

    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = FList->item(i);
        // Captions follow the row index, so every row is checked again after moves, even when
        // AOnlyCaptions is set.
        const QString caption = TZelPageCommands::Caption(i);
        if (item->text() != caption)
            item->setText(caption);
        if (AOnlyCaptions)
            continue;
        TGR32_Bitmap& preview = pages.ActivePages(i)->PreviewBitmap();
        if (preview.Name().isEmpty())
            continue;
        // Freshly rendered: the picture goes to the thumbnail (kept for a change of the list's width) and the mark
        // is taken off.
        const QImage picture = preview.Image().copy();
        item->setData(PictureRole, picture);
        item->setIcon(QIcon(Thumbnail(picture)));
        preview.SetName(QString());
    }

    const int current = pages.IndexInActivePages(active);
    if (FList->currentRow() != current) {
        // Signals are blocked so that selecting the active page emits nothing back from the list.
        const QSignalBlocker block(FList);
        FList->setCurrentRow(current);
    }
}

// --- input ----------------------------------------------------------------------------------------------------------

int TWPagePreviewList::DropTarget(const QPoint& APos) const
{
    // Item rectangles are in viewport coordinates, which already take the scroll offset in.
    std::vector<int> middles;
    // DropIndex receives the vertical centre of every item, in row order, together with the
    // pointer's y.
    middles.reserve(size_t(FList->count()));
    for (int i = 0; i < FList->count(); ++i)
        middles.push_back(FList->visualItemRect(FList->item(i)).center().y());
    return TZelPageCommands::DropIndex(middles, APos.y());
}

void TWPagePreviewList::ShowDropLine(const QPoint& APos)
{
    const int target = DropTarget(APos);
    int y = 0;
    if (FList->count() > 0) {
        // A target equal to the count puts the line under the last item's bottom; any other target
        // puts it at the top of the target item.
        const QRect rect = target < FList->count() ? FList->visualItemRect(FList->item(target))
                                                   : FList->visualItemRect(FList->item(FList->count() - 1));
        y = target < FList->count() ? rect.top() : rect.bottom();
    }
    // The line is 3 pixels high, starts 1 pixel above y and is inset 4 pixels on each side;
    // std::max keeps it inside the viewport when the first item's top is 0.
    FDropLine->setGeometry(4, std::max(0, y - 1), FList->viewport()->width() - 8, 3);
    FDropLine->show();
    FDropLine->raise();
}

void TWPagePreviewList::EndDrag()
{
    FPreviewDrag = false;
    FPreviewDragDrop = false;
    FDropLine->hide();
    FList->viewport()->unsetCursor();
}

bool TWPagePreviewList::ListMouseEvent(QEvent* AEvent)
{
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    const QPoint pos = mouse->position().toPoint();
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The press is consumed below, so the focus is set here to let Del and the arrow keys
        // reach the list.
        FList->setFocus(Qt::MouseFocusReason);
        QListWidgetItem* item = FList->itemAt(pos);
        if (mouse->button() == Qt::LeftButton) {
            // A drag can start only from a press on an item; a press on empty space clears it.
            FPreviewDrag = item != nullptr;
            FPreviewDragMouse = pos;
            FPreviewDragDrop = false;
        }
        // The right button also chooses the page, so the context menu that follows refers to that
        // page.
        if (item && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            emit PageChosen(FList->row(item));
        // The list selects nothing itself: it shows the active page as selected once the window made it so.
        return true;
    }
    case QEvent::MouseMove:
        if (!FPreviewDrag)
            return true;
        // The left button is no longer held, but its release was not seen here, so the drag ends
        // without a move.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            EndDrag();
            return true;
        }
        // Example: a press at (50,40) followed by a move to (53,40) gives a distance of 3, which
        // is not above DragDistance. A move to (54,40) starts the drag.
        if (!FPreviewDragDrop && (std::abs(pos.x() - FPreviewDragMouse.x()) > DragDistance ||
                                  std::abs(pos.y() - FPreviewDragMouse.y()) > DragDistance)) {
            FPreviewDragDrop = true;
            FList->viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (FPreviewDragDrop) {
            if (FList->viewport()->rect().contains(pos))
                ShowDropLine(pos);
            else
                FDropLine->hide();
        }
        return true;
    case QEvent::MouseButtonRelease: {
        // Releases of other buttons are not consumed, so the viewport processes them as usual.
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The target is computed before EndDrag, and EndDrag runs before the signal, so handlers
        // of PageDropped see IsDragging false and the line hidden.
        const bool drop = FPreviewDragDrop && FList->viewport()->rect().contains(pos);
        const int target = drop ? DropTarget(pos) : -1;
        EndDrag();
        if (drop)
            emit PageDropped(target);
        return true;
    }
    default:
        return false;
    }
}

bool TWPagePreviewList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FToggle && AEvent->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // The width decides the toggle direction: the folded 12-pixel panel opens, and the open
        // one folds.
        DoShowHidePreviewPanel(width() < ShownWidth);
        return true;
    }
    if (AWatched == FList->viewport()) {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return ListMouseEvent(AEvent);
        case QEvent::Leave:
            // Left while dragging: a drop needs the pointer back over the list.
            if (FPreviewDragDrop)
                FDropLine->hide();
            return false;
        default:
            return false;
        }
    }
    if (AWatched == FList) {
        // A drag ends on focus loss only once the left button is up; while it is still held, the
        // release can still come back.
        if (AEvent->type() == QEvent::FocusOut && FPreviewDrag && !(QApplication::mouseButtons() & Qt::LeftButton))
            EndDrag();
        const bool key = AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride;
        if (!key)
            return false;
        auto* event = static_cast<QKeyEvent*>(AEvent);
        // Only plain or keypad keys are handled; combinations with other modifiers go on to the
        // window.
        if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
            return false;
        // Del here deletes the page, not the layers of the editing area (whose shortcut it is elsewhere): the list
        // takes the key before the window's shortcuts see it.
        if (event->key() == Qt::Key_Delete) {
            // Accepting the ShortcutOverride keeps the window's Del shortcut from firing; only the
            // KeyPress that follows emits DeleteAsked.
            event->accept();
            if (AEvent->type() == QEvent::KeyPress)
                emit DeleteAsked();
            return true;
        }
        // The arrows walk the pages.
        if (AEvent->type() == QEvent::KeyPress && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            // The list does not move its own selection. It asks for the neighbouring page, and the
            // selection follows on the next Refresh once that page is active.
            const int row = FList->currentRow() + (event->key() == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < FList->count())
                emit PageChosen(row);
            // The key is consumed even at the first or last row, so the list never moves its
            // selection by itself.
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
