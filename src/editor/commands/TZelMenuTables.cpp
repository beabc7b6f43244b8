/*
 * Holds the layer, multi-selection and snapping menus as static tables of command ids, and turns
 * them into QMenus over the shared actions of a TZelCommandTable. ZelBuildMenu expands "@Key"
 * entries through ZelSubmenus into named submenus, ties each submenu's enabled state to the
 * table's Refresh, and groups the snapping modes as radio items. For the single-layer context
 * menu, ZelApplyLayerPopupClass hides the items a layer's class does not use and renames the
 * properties item. The caller must pass the returned actions to ZelRestorePopup once the menu
 * closes, because the main menu shows the same actions.
 */
#include "TZelMenuTables.h"

#include "TGR32_ClipartLayer.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_TextLayer.h"
#include "TMessageCatalog.h"
#include "TZelCommandTable.h"
#include "TZelFileDrop.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

const QList<TZelSubmenu>& ZelSubmenus()
{
    // Built once, on the first call; the last entry copies ZelMagnetItems, so the snapping submenu
    // and the settings menu list the same ids.
    static const QList<TZelSubmenu> submenus{
        {QStringLiteral("Rotate"),
         QStringLiteral("Повернуть"),
         {QStringLiteral("WActiveLayerDec90"), QStringLiteral("WActiveLayerInc90"),
          QStringLiteral("MainMenuLayerRotate180"), QStringLiteral("MainMenuLayerRotateReset")}},
        {QStringLiteral("Flip"),
         QStringLiteral("Отразить"),
         {QStringLiteral("WActiveLayerFlipX"), QStringLiteral("WActiveLayerFlipY")}},
        {QStringLiteral("Order"),
         QStringLiteral("Порядок слоёв"),
         {QStringLiteral("WActiveLayerUp"), QStringLiteral("WActiveLayerDown"),
          QStringLiteral("WActiveLayerBringToFront"), QStringLiteral("WActiveLayerSendToBack")}},
        {QStringLiteral("Centered"),
         QStringLiteral("Центрировать"),
         {QStringLiteral("MainMenuLayerCenteredHorizontal"), QStringLiteral("MainMenuLayerCenteredVertical"),
          QStringLiteral("MainMenuLayerCenteredAbsolute")}},
        {QStringLiteral("Aligned"),
         QStringLiteral("Выровнять"),
         {QStringLiteral("WGroupLayerAlignedLeft"), QStringLiteral("WGroupLayerAlignedTop"),
          QStringLiteral("WGroupLayerAlignedRight"), QStringLiteral("WGroupLayerAlignedBottom")}},
        {QStringLiteral("AlignedSize"),
         QStringLiteral("Изменить размер"),
         {QStringLiteral("WGroupLayerAlignedSizeMinWidth"), QStringLiteral("WGroupLayerAlignedSizeMaxWidth"),
          QStringLiteral("WGroupLayerAlignedSizeMinHeight"), QStringLiteral("WGroupLayerAlignedSizeMaxHeight")}},
        {QStringLiteral("Decor"),
         QStringLiteral("Оформление"),
         {QStringLiteral("MainMenuLayerDecorContour"), QStringLiteral("MainMenuLayerDecorShadow"),
          QStringLiteral("MainMenuLayerDecorMask"), QStringLiteral("MainMenuLayerDecorFrame")}},
        {QStringLiteral("Magnet"), QStringLiteral("Тип примагничивания"), ZelMagnetItems()},
    };
    return submenus;
}

const QStringList& ZelLayerMenuItems()
{
    // "@Key" entries name ZelSubmenus keys and "-" entries are separators; everything else is a
    // command id, and an id the table lacks adds nothing.
    static const QStringList items{
        QStringLiteral("@Rotate"),  QStringLiteral("@Flip"),        QStringLiteral("-"),
        QStringLiteral("@Order"),   QStringLiteral("@Centered"),    QStringLiteral("@Aligned"),
        QStringLiteral("@AlignedSize"), QStringLiteral("-"),        QStringLiteral("@Decor"),
        QStringLiteral("-"),        QStringLiteral("WActiveLayerLock"),
        QStringLiteral("-"),        QStringLiteral("MainMenuLayerReplacePhoto"),
        QStringLiteral("MainMenuLayerSetAsBackground"),
        QStringLiteral("-"),        QStringLiteral("MainMenuLayerCrop"),    QStringLiteral("MainMenuLayerShape"),
        QStringLiteral("MainMenuLayerProperty")};
    return items;
}

// Cut, copy and paste lead this menu (after "Добавить фото" of a template's empty photo place, shown instead of
// the replace item), and a photo's crop, colour, text style, shape and properties items take their places among
// these as those commands come (ids as in ZelLayerPopupHidden).
const QStringList& ZelLayerPopupItems()
{
    static const QStringList items{
        QStringLiteral("WProjectPopupFillSlot"), QStringLiteral("-"),
        QStringLiteral("MainMenuEditCut"),      QStringLiteral("MainMenuEditCopy"),
        QStringLiteral("MainMenuEditPaste"),    QStringLiteral("-"),
        QStringLiteral("MainMenuEditDelete"),   QStringLiteral("-"),
        QStringLiteral("WProjectPopupReplacePhoto"), QStringLiteral("-"),
        QStringLiteral("WProjectPopupCrop"),    QStringLiteral("@Rotate"),
        QStringLiteral("@Flip"),                QStringLiteral("-"),
        QStringLiteral("@Order"),               QStringLiteral("@Centered"),
        QStringLiteral("-"),                    QStringLiteral("@Decor"),
        QStringLiteral("WProjectPopupColorFill"), QStringLiteral("WProjectPopupTextStyle"),
        QStringLiteral("WProjectPopupLayerShape"), QStringLiteral("WProjectPopupKeepProportions"),
        QStringLiteral("-"),                    QStringLiteral("MainMenuLayerSetAsBackground"),
        QStringLiteral("-"),                    QStringLiteral("WProjectPopupProperty"),
        QStringLiteral("-"),                    QStringLiteral("WActiveLayerLock")};
    return items;
}

const QStringList& ZelGroupPopupItems()
{
    static const QStringList items{QStringLiteral("MainMenuEditCut"),    QStringLiteral("MainMenuEditCopy"),
                                   QStringLiteral("MainMenuEditPaste"),  QStringLiteral("-"),
                                   QStringLiteral("MainMenuEditDelete"), QStringLiteral("-"),
                                   QStringLiteral("@Centered"), QStringLiteral("@Aligned"),
                                   QStringLiteral("@AlignedSize")};
    return items;
}

const QStringList& ZelMagnetItems()
{
    // The three mode ids become one radio group in ZelBuildMenu; "MainMenuSettingsMagnetBySize",
    // after the separator, stays a separate item.
    static const QStringList items{QStringLiteral("MainMenuSettingsMagnetNone"),
                                   QStringLiteral("MainMenuSettingsMagnetAll"),
                                   QStringLiteral("MainMenuSettingsMagnetUser"), QStringLiteral("-"),
                                   QStringLiteral("MainMenuSettingsMagnetBySize")};
    return items;
}

namespace {

const TZelSubmenu* FindSubmenu(const QString& AKey)
{
    // A linear search over the static list; the returned pointer stays valid for the whole run.
    for (const TZelSubmenu& submenu : ZelSubmenus())
        if (submenu.Key == AKey)
            return &submenu;
    return nullptr;
}

// A submenu is worth opening while any of its items can run.
void FollowItems(QMenu* ASubmenu)
{
    bool any = false;
    // Separators and hidden items do not count, so a submenu whose remaining items are all
    // disabled is itself disabled.
    for (const QAction* action : ASubmenu->actions())
        any = any || (!action->isSeparator() && action->isVisible() && action->isEnabled());
    ASubmenu->menuAction()->setEnabled(any);
}

} // namespace

void ZelBuildMenu(TZelCommandTable& ACommands, QMenu* AMenu, const QString& APrefix, const QStringList& AItems)
{
    for (const QString& item : AItems) {
        // Plain entries, "-" included, go through AddToMenu, which adds the separator or the known
        // action and skips an unknown id.
        if (!item.startsWith(QLatin1Char('@'))) {
            ACommands.AddToMenu(AMenu, {item});
            continue;
        }
        const TZelSubmenu* submenu = FindSubmenu(item.mid(1));
        // An unknown key adds no submenu.
        if (!submenu)
            continue;
        QMenu* menu = AMenu->addMenu(submenu->Caption);
        // Example: the prefix "MainMenuLayer" and the key "Rotate" name the submenu
        // "MainMenuLayerRotate"; ZelApplyLayerPopupClass strips the prefix off again to match
        // "Rotate" against its hidden keys.
        menu->setObjectName(APrefix + submenu->Key);
        // The submenu's ids go through this same function, so each submenu gets its own radio
        // group.
        ZelBuildMenu(ACommands, menu, APrefix, submenu->Ids);
        // Opening the submenu first refreshes every action, and the Refreshed signal then enables
        // or disables the submenu entry; the call after these connections sets its state at build
        // time.
        QObject::connect(menu, &QMenu::aboutToShow, &ACommands, &TZelCommandTable::Refresh);
        QObject::connect(&ACommands, &TZelCommandTable::Refreshed, menu, [menu] { FollowItems(menu); });
        FollowItems(menu);
    }
    // The snapping modes exclude each other: shown as radio items.
    QActionGroup* radio = nullptr;
    // Only AMenu's direct actions are scanned. Names that start with "MainMenuSettingsMagnet",
    // other than the by-size one, join one exclusive group, made on the first match and owned by
    // AMenu.
    for (QAction* action : AMenu->actions())
        if (action->objectName().startsWith(QLatin1String("MainMenuSettingsMagnet")) &&
            action->objectName() != QLatin1String("MainMenuSettingsMagnetBySize")) {
            if (!radio)
                radio = new QActionGroup(AMenu);
            radio->addAction(action);
        }
}

QStringList ZelLayerPopupHidden(const TGR32_CoreLayer* ALayer)
{
    const QString replace = QStringLiteral("WProjectPopupReplacePhoto"), crop = QStringLiteral("WProjectPopupCrop"),
                  color = QStringLiteral("WProjectPopupColorFill"), style = QStringLiteral("WProjectPopupTextStyle"),
                  shape = QStringLiteral("WProjectPopupLayerShape"),
                  background = QStringLiteral("MainMenuLayerSetAsBackground"), flip = QStringLiteral("Flip"),
                  slot = QStringLiteral("WProjectPopupFillSlot");
    // A template's empty photo place offers "Добавить фото" at the top instead of the replace item.
    if (const auto* picture = dynamic_cast<const TGR32_PictureLayer*>(ALayer))
        return {color, style, TZelFileDrop::IsTemplateSlot(*picture) ? replace : slot};
    if (dynamic_cast<const TGR32_ClipartLayer*>(ALayer))
        return {replace, crop, color, style, shape, background, slot};
    if (dynamic_cast<const TGR32_TextLayer*>(ALayer))
        return {replace, crop, flip, shape, background, slot};
    if (dynamic_cast<const TGR32_ShapeLayer*>(ALayer))
        return {replace, crop, style, shape, background, slot};
    // A layer of none of these classes, or a null layer (each dynamic_cast then yields null),
    // hides only "Добавить фото".
    return {slot};
}

QList<QAction*> ZelApplyLayerPopupClass(QMenu* APopup, const QString& APrefix, const TGR32_CoreLayer* ALayer)
{
    const QStringList hidden = ZelLayerPopupHidden(ALayer);
    QList<QAction*> done;
    for (QAction* action : APopup->actions()) {
        // A submenu is matched by its menu's object name minus the prefix, and a plain action by
        // its own object name; an action with neither name is never hidden.
        const QString name = action->menu() ? action->menu()->objectName().mid(APrefix.size()) : action->objectName();
        // Only items visible now are hidden and recorded, so ZelRestorePopup shows again exactly
        // these and not items hidden for another reason.
        if (!name.isEmpty() && hidden.contains(name) && action->isVisible()) {
            action->setVisible(false);
            done << action;
        }
    }
    // The properties item names what it opens.
    const char* property = dynamic_cast<const TGR32_PictureLayer*>(ALayer)   ? "LANG_PROPERTY_PICTURE"
                           : dynamic_cast<const TGR32_ClipartLayer*>(ALayer) ? "LANG_PROPERTY_CLIPART"
                           : dynamic_cast<const TGR32_TextLayer*>(ALayer)    ? "LANG_PROPERTY_TEXT"
                           : dynamic_cast<const TGR32_ShapeLayer*>(ALayer)   ? "LANG_PROPERTY_SHAPE"
                                                                              : nullptr;
    // For a layer of another class, the properties item keeps whatever text it had.
    if (property)
        for (QAction* action : APopup->actions())
            if (action->objectName() == QLatin1String("WProjectPopupProperty"))
                action->setText(TMessageCatalog::Text(QString::fromLatin1(property)));
    // Separators left side by side are drawn as one by the menu itself.
    return done;
}

void ZelRestorePopup(const QList<QAction*>& AHidden)
{
    // Each action is shown unconditionally, so pass only the list that ZelApplyLayerPopupClass
    // returned.
    for (QAction* action : AHidden)
        action->setVisible(true);
}
