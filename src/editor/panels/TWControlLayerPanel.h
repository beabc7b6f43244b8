#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class TZelCommandTable;

// The layer tool strip above the editing area: one row of buttons for the active layer, the snapping button, the
// buttons of a multi-selection and a place for the page buttons. Each button shows a command of the table (its
// caption as hint, enabled and checked states) or opens a drop-down menu of commands just below itself; which
// buttons show follows the selection.
class TWControlLayerPanel : public QToolBar
{
    Q_OBJECT
public:
    // What the strip follows.
    struct TState {
        bool WorkArea = false; // a project is shown (not the start panel)
        bool Page = false;     // it has an active page
        bool Layer = false;    // that page has an active layer
        bool Locked = false;   // ... and it is locked
        int GroupCount = 0;    // members of the multi-selection
    };
    struct TVisibility {
        bool Strip = false;
        bool LayerButtons = false;
        bool GroupButtons = false;
        bool Magnet = false;
        bool PageButtons = false;
        bool operator==(const TVisibility&) const = default;
    };
    // Layer buttons with a page and no multi-selection; group buttons with members and no active layer; the snapping
    // and page buttons with a page.
    static TVisibility Visibility(const TState& AState);
    // Where a drop-down opens: left edge on the button's, one pixel below its bottom (global coordinates).
    static QPoint DropDownPoint(const QWidget* AButton);
    // The new-page button shows its caption (and is 147 pixels wide) only while the strip has room beyond the lock.
    static bool PageButtonWide(int ALockLeft, int AStripWidth) { return ALockLeft + 240 < AStripWidth; }
    static constexpr int WidePageButton = 147;

    TWControlLayerPanel(TZelCommandTable& ACommands, std::function<TState()> AState, QWidget* AParent = nullptr);

    // The page buttons at the strip's end: the new-page button (ANewPage gives its enabled state; a click opens
    // ANewPageMenu below it, or runs ANewPage when there is no menu) and the page settings button after it.
    void AddPageButtons(QAction* ANewPage, QMenu* ANewPageMenu, QAction* APageResize = nullptr);
    // Brings buttons, their states and the page button's width up to date.
    void Refresh();

    QToolButton* Button(const QString& AName) const;
    QMenu* DropDown(const QString& AName) const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    enum TKind { bkLayer, bkMagnet, bkGroup, bkPage };
    struct TButton {
        QToolButton* Widget = nullptr;
        QAction* Place = nullptr; // the strip's action for the widget: hiding goes through it
        QPointer<QAction> Command;
        QMenu* Menu = nullptr;
        TKind Kind = bkLayer;
    };
    void AddCommandButton(const QString& AName, const QString& AId, TKind AKind);
    void AddDropDownButton(const QString& AName, const QString& ACaption, const QString& AMenuName,
                           const QStringList& AIds, TKind AKind);
    TButton& AddButton(const QString& AName, TKind AKind);
    void FollowCommand(TButton& AButton);
    void UpdatePageButtonWidth();

    TZelCommandTable& FCommands;
    std::function<TState()> FState;
    QList<TButton> FButtons;
    QList<QPair<QAction*, TKind>> FSeparators;
    QToolButton* FLock = nullptr;
    QToolButton* FNewPage = nullptr;
};

// The strip's generated icon for a button name (a plain drawing in the palette's text colour).
QIcon ZelStripIcon(const QString& AName);
