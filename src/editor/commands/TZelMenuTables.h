#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class TGR32_CoreLayer;
class TZelCommandTable;

// The menus of layers, the multi-selection and snapping as tables of command ids. "-" is a separator and "@Key"
// a submenu of ZelSubmenus(); a submenu's object name is its menu's prefix and the key ("MainMenuLayer" +
// "Rotate"), so the language files reach it. Ids the table does not know (commands still to come) are skipped.

struct TZelSubmenu {
    QString Key;
    QString Caption;
    QStringList Ids;
};
const QList<TZelSubmenu>& ZelSubmenus();

// "Слой" of the main menu.
const QStringList& ZelLayerMenuItems();
// The context menu of a single active layer, in the order the layer classes hide items from.
const QStringList& ZelLayerPopupItems();
// The context menu of a multi-selection.
const QStringList& ZelGroupPopupItems();
// "Тип примагничивания" of "Настройки" and the strip's snapping drop-down.
const QStringList& ZelMagnetItems();

// Appends AItems to AMenu. Radio commands (the snapping modes) become one exclusive group per menu; a submenu is
// enabled while any of its items is.
void ZelBuildMenu(TZelCommandTable& ACommands, QMenu* AMenu, const QString& APrefix, const QStringList& AItems);

// The keys (ids or submenu keys) the layer context menu leaves out for ALayer's class.
QStringList ZelLayerPopupHidden(const TGR32_CoreLayer* ALayer);
// Hides those items of APopup (built with APrefix) for ALayer; the returned actions are shown again by
// ZelRestorePopup when the menu closes, since the main menu shares them.
QList<QAction*> ZelApplyLayerPopupClass(QMenu* APopup, const QString& APrefix, const TGR32_CoreLayer* ALayer);
void ZelRestorePopup(const QList<QAction*>& AHidden);
