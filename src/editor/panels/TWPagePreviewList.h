#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QImage;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class TGR32_CoreProject;

// The page list beside the editing area: a thumbnail and the caption "Страница N" for every page that is not
// deleted, in page order, the buttons that copy and delete the active page, a context menu, and a narrow toggle
// strip on its left edge that folds the list away (12 pixels) and opens it again (195 pixels).
//
// The list follows the project it is given (Refresh): thumbnails of pages gone are removed, new pages inserted at
// their place, moved pages moved. The pictures are the pages' preview bitmaps, which the project renders between
// its renders (one page per pass, the active page first); the list takes a picture when the project marked it as
// freshly rendered. The list only converts input: a press on a thumbnail asks for its page (PageChosen), a drag
// of a thumbnail for a move (PageDropped), Del for a deletion (DeleteAsked); the window does them.
//
// A drag starts once the pointer has moved more than 3 pixels from the press and drops only inside the list
// itself; releasing elsewhere, or losing the button, ends it without a move.
class TWPagePreviewList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ShownWidth = 195;
    static constexpr int FoldedWidth = 12;
    // How far the pointer moves from the press before a drag starts.
    static constexpr int DragDistance = 3;

    explicit TWPagePreviewList(QWidget* AParent = nullptr);
    ~TWPagePreviewList() override;

    // The project the list shows (asked on every refresh: the window may replace it).
    void SetProjectSource(std::function<TGR32_CoreProject*()> ASource) { FProjectSource = std::move(ASource); }
    // The buttons run these actions and are enabled with them.
    void SetButtonActions(QAction* ACopy, QAction* ADelete);
    QMenu* PopupMenu() const { return FPopup; }
    QListWidget* List() const { return FList; }
    QLabel* ToggleLabel() const { return FToggle; }
    QToolButton* CopyButton() const { return FCopyButton; }
    QToolButton* DeleteButton() const { return FDeleteButton; }

    // Brings the thumbnails in line with the project's pages: order, captions and, unless AOnlyCaptions, the
    // pictures rendered since the last call; the box size follows the active page (and becomes the project's
    // preview size, all previews being rendered anew when it changed). The active page's thumbnail is selected.
    void Refresh(bool AOnlyCaptions = false);
    // Opens the list at its full width (true) or folds it to the toggle strip (false).
    void DoShowHidePreviewPanel(bool AVisible);
    bool IsPanelShown() const { return FShown; }
    // Scrolls the list to its last thumbnail.
    void ScrollToEnd();
    // The thumbnail box the list uses now.
    QSize ThumbnailBox() const { return FBox; }
    // Whether a drag of a thumbnail is under way.
    bool IsDragging() const { return FPreviewDragDrop; }

signals:
    // A thumbnail was pressed (left or right button): its page (active index) is to become the active page.
    void PageChosen(int AIndex);
    // A thumbnail was dragged and dropped before the thumbnail at ATarget (the count: after the last one): the
    // active page is to move there.
    void PageDropped(int ATarget);
    // Del with the list focused.
    void DeleteAsked();
    // The context menu is about to show.
    void PopupAboutToShow();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool ListMouseEvent(QEvent* AEvent);
    void EndDrag();
    void ShowDropLine(const QPoint& APos);
    int DropTarget(const QPoint& APos) const;
    // A thumbnail of the list's cell width with APreview (or an empty page) in the middle.
    QPixmap Thumbnail(const QImage& APreview) const;

    std::function<TGR32_CoreProject*()> FProjectSource;
    QLabel* FToggle = nullptr;
    QWidget* FBody = nullptr;
    QListWidget* FList = nullptr;
    QFrame* FDropLine = nullptr;
    QToolButton* FCopyButton = nullptr;
    QToolButton* FDeleteButton = nullptr;
    QMenu* FPopup = nullptr;
    QSize FBox;
    int FCellWidth = 0;
    bool FShown = true;
    // Button held on a thumbnail, where it was pressed, a drag under way.
    bool FPreviewDrag = false;
    QPoint FPreviewDragMouse;
    bool FPreviewDragDrop = false;
};
