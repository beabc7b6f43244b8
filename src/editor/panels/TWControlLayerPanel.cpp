/*
 * Builds the strip of layer, group, snapping and page buttons and draws their icons with the
 * painter from the button's name. Each button either follows an action of the command table, or
 * opens a menu of table commands. Refresh reads the selection through the state callback, turns it
 * into visibility by button kind, and copies each action's enabled, checked and tooltip state onto
 * its button. It runs on the table's Refreshed signal, on changes of the page actions, and after
 * buttons are added. The width of the new-page button is worked out again after every refresh and
 * resize, from the position of the lock button.
 */
#include "TWControlLayerPanel.h"

#include "TMessageCatalog.h"
#include "TZelCommandTable.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QToolButton>

#include <cmath>

namespace {

// The side of every strip icon; all the drawing coordinates below lie within a 20 by 20 pixmap,
// and the toolbar's icon size is set to the same.
constexpr int IconSize = 20;

// An arrow along the vertical middle from AFrom to ATo (y), head at ATo; with ABar a bar across the head.
void VerticalArrow(QPainter& p, double AFrom, double ATo, bool ABar)
{
    // dir is -1 when the arrow points up. The head's wings step 4 back toward AFrom, so
    // VerticalArrow(p, 17, 5, true) has wings ending at y 9 and its bar at y 3, 2 beyond the tip.
    const double c = IconSize / 2.0, dir = ATo < AFrom ? -1 : 1;
    p.drawLine(QPointF(c, AFrom), QPointF(c, ATo));
    p.drawLine(QPointF(c, ATo), QPointF(c - 4, ATo - 4 * dir));
    p.drawLine(QPointF(c, ATo), QPointF(c + 4, ATo - 4 * dir));
    if (ABar)
        p.drawLine(QPointF(c - 6, ATo + 2 * dir), QPointF(c + 6, ATo + 2 * dir));
}

// A three-quarter circle with an arrow head: clockwise or not.
void Turn(QPainter& p, bool AClockwise)
{
    const QRectF r(4, 4, 12, 12);
    // Qt arc angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees,
    // with a negative span going clockwise. Clockwise it ends at the left middle (4, 10), the
    // other way at the right middle (16, 10), where the head is drawn.
    p.drawArc(r, 90 * 16, (AClockwise ? -270 : 270) * 16);
    const QPointF end = AClockwise ? QPointF(4, 10) : QPointF(16, 10);
    p.drawLine(end, end + QPointF(-3, -3));
    p.drawLine(end, end + QPointF(3, -3));
}

void Padlock(QPainter& p, bool AClosed)
{
    p.drawRect(QRectF(5, 9, 10, 8));
    QPainterPath shackle;
    shackle.moveTo(7, 9);
    shackle.lineTo(7, 6);
    // From the left point (7, 6) over the top to the right point (13, 6) of the 6 by 6 circle: the
    // shackle's upper half.
    shackle.arcTo(QRectF(7, 3, 6, 6), 180, -180);
    // Closed, the right leg comes down to the body's top at y 9; open, it stops at y 5, leaving a
    // gap above the body.
    if (AClosed)
        shackle.lineTo(13, 9);
    else
        shackle.lineTo(13, 5);
    p.drawPath(shackle);
}

void Cross(QPainter& p)
{
    p.drawLine(QPointF(5, 5), QPointF(15, 15));
    p.drawLine(QPointF(15, 5), QPointF(5, 15));
}

void Target(QPainter& p)
{
    p.drawEllipse(QRectF(6, 6, 8, 8));
    p.drawLine(QPointF(10, 2), QPointF(10, 18));
    p.drawLine(QPointF(2, 10), QPointF(18, 10));
}

void Mirror(QPainter& p, bool AHorizontal)
{
    // The rotation is undone by restore, so the painter's transform is back as it was when the
    // function returns.
    p.save();
    // For the vertical mirror the same figure is turned a quarter: translate then rotate maps (x,
    // y) to (20 - y, x), so the axis from (10, 3) to (10, 17) becomes a line from (17, 10) to (3,
    // 10).
    if (!AHorizontal) {
        p.translate(IconSize, 0);
        p.rotate(90);
    }
    p.drawLine(QPointF(10, 3), QPointF(10, 17));
    p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(3, 15), QPointF(8, 15)}));
    p.drawPolygon(QPolygonF({QPointF(12, 5), QPointF(17, 15), QPointF(12, 15)}));
    p.restore();
}

} // namespace

// A name without a drawing of its own gives a blank, transparent icon. The pen takes the palette's
// window text colour when the icon is made, so an icon keeps that colour until it is built again.
QIcon ZelStripIcon(const QString& AName)
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 1.5, Qt::SolidLine, Qt::RoundCap));
    const QString n = AName;
    if (n == QLatin1String("WActiveLayerSendToBack"))
        VerticalArrow(p, 3, 15, true);
    else if (n == QLatin1String("WActiveLayerBringToFront"))
        VerticalArrow(p, 17, 5, true);
    else if (n == QLatin1String("WActiveLayerDown"))
        VerticalArrow(p, 3, 17, false);
    else if (n == QLatin1String("WActiveLayerUp"))
        VerticalArrow(p, 17, 3, false);
    else if (n == QLatin1String("WActiveLayerLock"))
        Padlock(p, true);
    else if (n == QLatin1String("WActiveLayerUnlock"))
        Padlock(p, false);
    else if (n == QLatin1String("WActiveLayerInc90"))
        Turn(p, false);
    else if (n == QLatin1String("WActiveLayerDec90"))
        Turn(p, true);
    else if (n == QLatin1String("WActiveLayerCentered") || n == QLatin1String("WGroupLayerCentered"))
        Target(p);
    else if (n == QLatin1String("WActiveLayerDelete") || n == QLatin1String("WGroupLayerDelete"))
        Cross(p);
    else if (n == QLatin1String("WActiveLayerCrop")) {
        // Two crossed corner marks, as a cutting frame.
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 14), QPointF(18, 14)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(14, 6), QPointF(14, 18)}));
    } else if (n == QLatin1String("WActiveLayerFlipX"))
        Mirror(p, true);
    else if (n == QLatin1String("WActiveLayerFlipY"))
        Mirror(p, false);
    else if (n == QLatin1String("WMagnet")) {
        // A magnet: the left leg goes down from (5, 3) to (5, 11), the arc runs from the circle's
        // left point under the bottom to (15, 11), and the right leg goes back up to (15, 3); the
        // two short bars at y 6 mark the poles.
        QPainterPath u;
        u.moveTo(5, 3);
        u.lineTo(5, 11);
        u.arcTo(QRectF(5, 6, 10, 10), 180, 180);
        u.lineTo(15, 3);
        p.drawPath(u);
        p.drawLine(QPointF(3, 6), QPointF(7, 6));
        p.drawLine(QPointF(13, 6), QPointF(17, 6));
    } else if (n == QLatin1String("WGroupLayerAligned")) {
        p.drawLine(QPointF(3, 2), QPointF(3, 18));
        p.drawRect(QRectF(5, 4, 12, 4));
        p.drawRect(QRectF(5, 12, 7, 4));
    } else if (n == QLatin1String("WGroupLayerAlignedSize")) {
        p.drawRect(QRectF(3, 6, 14, 8));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
    } else if (n == QLatin1String("WButtonAddPage")) {
        p.drawRect(QRectF(4, 2, 12, 16));
        p.drawLine(QPointF(10, 6), QPointF(10, 14));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
    } else if (n == QLatin1String("WActiveLayerSetup")) {
        // A slider: the layer's settings.
        p.drawLine(QPointF(3, 7), QPointF(17, 7));
        p.drawLine(QPointF(3, 13), QPointF(17, 13));
        p.drawRect(QRectF(6, 5, 3, 4));
        p.drawRect(QRectF(11, 11, 3, 4));
    } else if (n == QLatin1String("WActiveLayerShape")) {
        // A star: the photo's outline.
        QPolygonF star;
        // Ten points alternate outer radius 7.5 and inner 3.2, 36 degrees apart; i = 0 gives angle
        // -pi/2, which is straight up on screen, so the first point is the top tip at (10, 3).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.2 : 7.5, a = std::acos(-1.0) * (i / 5.0 - 0.5);
            star << QPointF(10 + r * std::cos(a), 10.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
    } else if (n == QLatin1String("WActivePageResize")) {
        p.drawRect(QRectF(4, 2, 12, 16));
        p.drawLine(QPointF(7, 13), QPointF(13, 7));
    }
    return QIcon(pixmap);
}

// Strip, snapping and page buttons all follow one condition: a work area with a page. Layer
// buttons need no group; group buttons need a group and no single layer, so with a layer and a
// group both sets are hidden.
TWControlLayerPanel::TVisibility TWControlLayerPanel::Visibility(const TState& AState)
{
    TVisibility v;
    const bool page = AState.WorkArea && AState.Page;
    v.Strip = page;
    v.LayerButtons = page && AState.GroupCount == 0;
    v.GroupButtons = page && !AState.Layer && AState.GroupCount > 0;
    v.Magnet = page;
    v.PageButtons = page;
    return v;
}

QPoint TWControlLayerPanel::DropDownPoint(const QWidget* AButton)
{
    // One pixel below the button's bottom-left corner, in global coordinates, where its drop-down
    // menu opens.
    return AButton->mapToGlobal(QPoint(0, AButton->height() + 1));
}

TWControlLayerPanel::TWControlLayerPanel(TZelCommandTable& ACommands, std::function<TState()> AState,
                                         QWidget* AParent)
    : QToolBar(AParent), FCommands(ACommands), FState(std::move(AState))
{
    setObjectName(QStringLiteral("WControlLayerPanel"));
    setWindowTitle(QStringLiteral("Слой"));
    setMovable(false);
    setFloatable(false);
    // The selection decides when the strip shows; the window's list of bars offers no switch for it.
    toggleViewAction()->setVisible(false);
    setIconSize(QSize(IconSize, IconSize));

    // The buttons in the order they stand on the strip.
    AddCommandButton(QStringLiteral("WActiveLayerCrop"), QStringLiteral("WActiveLayerCrop"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerSendToBack"), QStringLiteral("WActiveLayerSendToBack"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerBringToFront"), QStringLiteral("WActiveLayerBringToFront"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerDown"), QStringLiteral("WActiveLayerDown"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerUp"), QStringLiteral("WActiveLayerUp"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerLock"), QStringLiteral("WActiveLayerLock"), bkLayer);
    // The lock button is remembered apart: FollowCommand gives it two faces, and
    // UpdatePageButtonWidth measures the new-page button against it.
    FLock = FButtons.back().Widget;
    AddCommandButton(QStringLiteral("WActiveLayerSetup"), QStringLiteral("WActiveLayerSetup"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerInc90"), QStringLiteral("WActiveLayerInc90"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerDec90"), QStringLiteral("WActiveLayerDec90"), bkLayer);
    AddDropDownButton(QStringLiteral("WActiveLayerCentered"), QStringLiteral("Центрирование"),
                      QStringLiteral("WLayerCenteredPopup"),
                      {QStringLiteral("WLayerCenteredPopupHorizontal"), QStringLiteral("WLayerCenteredPopupVertical"),
                       QStringLiteral("WLayerCenteredPopupAbsolute")},
                      bkLayer);
    // On the strip the delete command only ever meets a single layer: the strip's layer buttons hide while layers
    // are selected together.
    AddCommandButton(QStringLiteral("WActiveLayerDelete"), QStringLiteral("MainMenuEditDelete"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerFlipY"), QStringLiteral("WActiveLayerFlipY"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerFlipX"), QStringLiteral("WActiveLayerFlipX"), bkLayer);
    AddCommandButton(QStringLiteral("WActiveLayerShape"), QStringLiteral("WActiveLayerShape"), bkLayer);
    // Parts the layer buttons from the snapping button: hidden with them.
    FSeparators << qMakePair(addSeparator(), bkLayer);
    AddDropDownButton(QStringLiteral("WMagnet"), QStringLiteral("Привязка"), QStringLiteral("WMagnetPopup"),
                      {QStringLiteral("MainMenuSettingsMagnetNone"), QStringLiteral("MainMenuSettingsMagnetAll"),
                       QStringLiteral("MainMenuSettingsMagnetUser"), QStringLiteral("-"),
                       QStringLiteral("MainMenuSettingsMagnetBySize")},
                      bkMagnet);
    // Parts the snapping button from the group buttons and is hidden with them.
    FSeparators << qMakePair(addSeparator(), bkGroup);
    AddDropDownButton(QStringLiteral("WGroupLayerCentered"), QStringLiteral("Центрирование"),
                      QStringLiteral("WGroupLayerCenteredPopup"),
                      {QStringLiteral("WGroupLayerCenteredHorizontal"), QStringLiteral("WGroupLayerCenteredVertical"),
                       QStringLiteral("WGroupLayerCenteredAbsolute")},
                      bkGroup);
    AddDropDownButton(QStringLiteral("WGroupLayerAligned"), QStringLiteral("Выровнять"),
                      QStringLiteral("WGroupLayerAlignedPopup"),
                      {QStringLiteral("WGroupLayerAlignedLeft"), QStringLiteral("WGroupLayerAlignedTop"),
                       QStringLiteral("WGroupLayerAlignedRight"), QStringLiteral("WGroupLayerAlignedBottom")},
                      bkGroup);
    AddDropDownButton(QStringLiteral("WGroupLayerAlignedSize"), QStringLiteral("Размер"),
                      QStringLiteral("WGroupLayerAlignedSizePopup"),
                      {QStringLiteral("WGroupLayerAlignedSizeMinWidth"),
                       QStringLiteral("WGroupLayerAlignedSizeMaxWidth"),
                       QStringLiteral("WGroupLayerAlignedSizeMinHeight"),
                       QStringLiteral("WGroupLayerAlignedSizeMaxHeight")},
                      bkGroup);
    AddCommandButton(QStringLiteral("WGroupLayerDelete"), QStringLiteral("WGroupLayerDelete"), bkGroup);
    // The table's Refreshed signal drives every later update; the direct call sets the first state
    // before the panel is shown.
    connect(&FCommands, &TZelCommandTable::Refreshed, this, &TWControlLayerPanel::Refresh);
    Refresh();
}

// The button's visibility is set later through Place, the action that addWidget returns, which is
// how a toolbar shows and hides its widgets.
TWControlLayerPanel::TButton& TWControlLayerPanel::AddButton(const QString& AName, TKind AKind)
{
    TButton button;
    button.Kind = AKind;
    button.Widget = new QToolButton(this);
    button.Widget->setObjectName(AName);
    button.Widget->setIcon(ZelStripIcon(AName));
    button.Widget->setAutoRaise(true);
    button.Place = addWidget(button.Widget);
    FButtons << button;
    // The reference points into FButtons; callers fill Command or Menu at once, before the next
    // button is added.
    return FButtons.back();
}

void TWControlLayerPanel::AddCommandButton(const QString& AName, const QString& AId, TKind AKind)
{
    TButton& button = AddButton(AName, AKind);
    // Command can be null when the table has no such action; the click handler looks the action up
    // again on each click and triggers it only while it is enabled.
    button.Command = FCommands.Action(AId);
    QToolButton* widget = button.Widget;
    connect(widget, &QToolButton::clicked, this, [this, AId] {
        // Through the action, so the command runs exactly as from its menu item.
        if (QAction* action = FCommands.Action(AId); action && action->isEnabled())
            action->trigger();
    });
    // The table's refresh brings the button up to date with its action.
}

void TWControlLayerPanel::AddDropDownButton(const QString& AName, const QString& ACaption, const QString& AMenuName,
                                            const QStringList& AIds, TKind AKind)
{
    TButton& button = AddButton(AName, AKind);
    // The menu belongs to the panel. Its aboutToShow asks the table to refresh, so the entries'
    // enabled states are current when it opens.
    button.Menu = new QMenu(this);
    button.Menu->setObjectName(AMenuName);
    FCommands.AddToMenu(button.Menu, AIds);
    connect(button.Menu, &QMenu::aboutToShow, &FCommands, &TZelCommandTable::Refresh);
    button.Widget->setToolTip(ACaption);
    button.Widget->setText(ACaption);
    QToolButton* widget = button.Widget;
    QMenu* menu = button.Menu;
    // The click opens the menu at DropDownPoint through this handler; the menu is not attached to
    // the tool button.
    connect(widget, &QToolButton::clicked, this, [widget, menu] { menu->popup(DropDownPoint(widget)); });
}

QToolButton* TWControlLayerPanel::Button(const QString& AName) const
{
    // The first button with that object name; null when there is none.
    for (const TButton& button : FButtons)
        if (button.Widget->objectName() == AName)
            return button.Widget;
    return nullptr;
}

QMenu* TWControlLayerPanel::DropDown(const QString& AName) const
{
    // Found by the menu's object name or by its button's name; buttons without a menu are skipped.
    for (const TButton& button : FButtons)
        if (button.Menu && (button.Menu->objectName() == AName || button.Widget->objectName() == AName))
            return button.Menu;
    return nullptr;
}

// The page buttons are appended after the constructor's buttons, behind a separator of their own
// kind; the new-page button is made when either its action or its menu is given.
void TWControlLayerPanel::AddPageButtons(QAction* ANewPage, QMenu* ANewPageMenu, QAction* APageResize)
{
    FSeparators << qMakePair(addSeparator(), bkPage);
    if (ANewPage || ANewPageMenu) {
        TButton& button = AddButton(QStringLiteral("WButtonAddPage"), bkPage);
        button.Command = ANewPage;
        button.Menu = ANewPageMenu;
        FNewPage = button.Widget;
        FNewPage->setText(QStringLiteral("Новая страница"));
        FNewPage->setToolTip(QStringLiteral("Новая страница"));
        if (ANewPage)
            connect(ANewPage, &QAction::changed, this, &TWControlLayerPanel::Refresh);
        // Like the other drop-down buttons, a click opens the menu of the ways to make a page; without a menu it
        // runs the command itself.
        QToolButton* widget = FNewPage;
        // When there is no menu, ANewPage cannot be null here, because the button exists only if
        // one of the two was given.
        connect(widget, &QToolButton::clicked, this, [widget, ANewPage, ANewPageMenu] {
            if (ANewPageMenu)
                ANewPageMenu->popup(DropDownPoint(widget));
            else if (ANewPage->isEnabled())
                ANewPage->trigger();
        });
    }
    if (APageResize) {
        TButton& button = AddButton(QStringLiteral("WActivePageResize"), bkPage);
        button.Command = APageResize;
        // The action is the connection's context, so the handler goes away with the action.
        connect(button.Widget, &QToolButton::clicked, APageResize, [APageResize] {
            if (APageResize->isEnabled())
                APageResize->trigger();
        });
        connect(APageResize, &QAction::changed, this, &TWControlLayerPanel::Refresh);
    }
    // Brings the new buttons to their state and visibility at once.
    Refresh();
}

// A button with an action copies its enabled, checkable and checked state, and takes the action's
// text as tooltip with the mnemonic marks removed ("&Lock" becomes "Lock"); the new-page button
// keeps its own tooltip. A menu-only button is enabled while any entry other than a separator is
// enabled, so an empty menu leaves it disabled.
void TWControlLayerPanel::FollowCommand(TButton& AButton)
{
    QToolButton* widget = AButton.Widget;
    if (AButton.Command) {
        QAction* action = AButton.Command;
        widget->setEnabled(action->isEnabled());
        widget->setCheckable(action->isCheckable());
        widget->setChecked(action->isChecked());
        if (widget != FNewPage)
            widget->setToolTip(action->text().remove(QLatin1Char('&')));
    } else if (AButton.Menu) {
        bool any = false;
        for (const QAction* action : AButton.Menu->actions())
            any = any || (!action->isSeparator() && action->isEnabled());
        widget->setEnabled(any);
    }
    // The icon is built again on every refresh, following the checked state copied just above.
    if (widget == FLock) {
        // Two faces: the closed padlock while locked, and the hint says what a click does.
        const bool locked = widget->isChecked();
        widget->setIcon(ZelStripIcon(locked ? QStringLiteral("WActiveLayerLock") : QStringLiteral("WActiveLayerUnlock")));
        widget->setToolTip(TMessageCatalog::Text(locked ? QStringLiteral("LANG_LAYER_UNLOCK")
                                                        : QStringLiteral("LANG_LAYER_LOCK")));
    }
}

void TWControlLayerPanel::Refresh()
{
    // Without a state callback a default-constructed state is used.
    const TVisibility v = Visibility(FState ? FState() : TState());
    const auto shown = [&v](TKind AKind) {
        switch (AKind) {
        case bkLayer: return v.LayerButtons;
        case bkMagnet: return v.Magnet;
        case bkGroup: return v.GroupButtons;
        case bkPage: return v.PageButtons;
        }
        // Reached only for a kind without a case, which is never shown.
        return false;
    };
    for (TButton& button : FButtons) {
        FollowCommand(button);
        button.Place->setVisible(shown(button.Kind));
    }
    for (const auto& [separator, kind] : FSeparators)
        separator->setVisible(shown(kind));
    setVisible(v.Strip);
    // Hiding or showing buttons can move the lock button, so the page button's width is worked out
    // again.
    UpdatePageButtonWidth();
}

void TWControlLayerPanel::resizeEvent(QResizeEvent* AEvent)
{
    QToolBar::resizeEvent(AEvent);
    UpdatePageButtonWidth();
}

void TWControlLayerPanel::UpdatePageButtonWidth()
{
    // Before AddPageButtons there is no new-page button, and this does nothing.
    if (!FNewPage || !FLock)
        return;
    // While the layer buttons are hidden the lock button has no place of its own: its size hint stands in.
    const int lockLeft = FLock->isVisible() ? FLock->x() : 0;
    const int lockWidth = FLock->isVisible() ? FLock->width() : FLock->sizeHint().width();
    // Wide, the new-page button shows its text beside the icon at the fixed wide width; otherwise
    // it is icon only and as wide as the lock button, or as its size hint while that button is
    // hidden.
    if (PageButtonWide(lockLeft, width())) {
        FNewPage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        FNewPage->setFixedWidth(WidePageButton);
    } else {
        FNewPage->setToolButtonStyle(Qt::ToolButtonIconOnly);
        FNewPage->setFixedWidth(lockWidth);
    }
}
