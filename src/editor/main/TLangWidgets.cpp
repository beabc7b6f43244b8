/*
 * Moves translated texts between a form's Qt objects and a language's tag tree, and applies texts
 * from an INI catalog. Loading walks an object and its named child controls recursively, matching
 * each to a tag of the same object name. It writes captions, hints, string, integer and float Qt
 * properties, item-list texts and menu items. Saving walks the same way and writes current values
 * into new tags, skipping names that already have one. Before a language or INI text replaces a
 * built-in one, the old value is kept in a dynamic property on the object, so RestoreBuiltInTexts
 * can put it back before another language is applied.
 */
#include "TLangWidgets.h"

#include "ZelValues.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariantMap>
#include <QToolBox>

#include <climits>
#include <optional>

namespace {

// These names get special handling instead of a Qt property lookup. The language lists are
// compared against them case-sensitively, while the INI path compares "Caption"
// case-insensitively.
const QString CaptionName = QStringLiteral("Caption");
const QString HintName = QStringLiteral("Hint");
const QString ItemIndexName = QStringLiteral("ItemIndex");
const QString ItemsName = QStringLiteral("Items");

// ---- Pages of tab widgets and tool boxes: their caption is the tab's text -------------------------------------

// A page widget sits a few levels below its tab widget or tool box (stacked widget, scroll area viewport).
QTabWidget* TabWidgetOf(QWidget* APage)
{
    // The search starts at the parent, so the page itself is never tested, and goes up at most
    // three ancestors. indexOf confirms the widget is one of the tab widget's own pages rather
    // than a widget deeper inside a page. For example, page → stacked widget → QTabWidget is found
    // at level 1.
    QWidget* ancestor = APage->parentWidget();
    for (int level = 0; ancestor && level < 3; ++level, ancestor = ancestor->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(ancestor); tabs && tabs->indexOf(APage) >= 0)
            return tabs;
    return nullptr;
}

QToolBox* ToolBoxOf(QWidget* APage)
{
    // Allows one level more than TabWidgetOf (four ancestors) for the extra containers between a
    // tool box and its page widget.
    QWidget* ancestor = APage->parentWidget();
    for (int level = 0; ancestor && level < 4; ++level, ancestor = ancestor->parentWidget())
        if (auto* box = qobject_cast<QToolBox*>(ancestor); box && box->indexOf(APage) >= 0)
            return box;
    return nullptr;
}

// ---- The translated properties ---------------------------------------------------------------------------------

std::optional<QString> GetCaption(QObject* AObject)
{
    // Actions come first because they are not widgets. The order of the widget checks then decides
    // which text counts as the caption: a menu or group box title wins over a tab page. A tab or
    // tool box page's tab text wins over a window title, a label text or a button text.
    if (auto* action = qobject_cast<QAction*>(AObject))
        return action->text();
    auto* widget = qobject_cast<QWidget*>(AObject);
    if (!widget)
        return std::nullopt;
    if (auto* menu = qobject_cast<QMenu*>(widget))
        return menu->title();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    if (QTabWidget* tabs = TabWidgetOf(widget))
        return tabs->tabText(tabs->indexOf(widget));
    if (QToolBox* box = ToolBoxOf(widget))
        return box->itemText(box->indexOf(widget));
    // Dock widgets and top-level windows use their title. This check comes before QLabel and
    // QAbstractButton, so a label or button shown as its own window yields its title, not its
    // text.
    if (qobject_cast<QDockWidget*>(widget) || widget->isWindow())
        return widget->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    // nullopt means the object has no caption at all, as opposed to an empty one. SaveObject and
    // RememberBuiltIn both skip such objects.
    return std::nullopt;
}

// The checks follow GetCaption's order exactly. This keeps the text read at save time and
// remembered as built-in the same one that is overwritten at load time.
bool SetCaption(QObject* AObject, const QString& AText)
{
    if (auto* action = qobject_cast<QAction*>(AObject)) {
        action->setText(AText);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(AObject);
    if (!widget)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(widget))
        menu->setTitle(AText);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(AText);
    else if (QTabWidget* tabs = TabWidgetOf(widget))
        tabs->setTabText(tabs->indexOf(widget), AText);
    else if (QToolBox* box = ToolBoxOf(widget))
        box->setItemText(box->indexOf(widget), AText);
    else if (qobject_cast<QDockWidget*>(widget) || widget->isWindow())
        widget->setWindowTitle(AText);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(AText);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(AText);
    else
        return false;
    // Returning false for non-widgets and for widgets without a caption lets LoadObject count only
    // the texts actually applied.
    return true;
}

std::optional<QString> GetHint(QObject* AObject)
{
    // Every action and every widget has a tool tip, so unlike captions a value (possibly empty)
    // comes back for any of them.
    if (auto* action = qobject_cast<QAction*>(AObject))
        return action->toolTip();
    if (auto* widget = qobject_cast<QWidget*>(AObject))
        return widget->toolTip();
    return std::nullopt;
}

bool SetHint(QObject* AObject, const QString& AText)
{
    if (auto* action = qobject_cast<QAction*>(AObject)) {
        action->setToolTip(AText);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(AObject)) {
        widget->setToolTip(AText);
        return true;
    }
    return false;
}

// ---- Built-in texts ------------------------------------------------------------------------------------------

// The texts a form was built with, kept on each object the first time a language replaces one of them, so that a
// later change of language can put them back before it applies its own texts: a language only sets the texts it
// has, and a switch back to the built-in language must not leave the previous language's texts behind. Keys are
// the INI property names ("Caption", "Hint", "Text", "TextHint", "CommandLinkHint", "Caption2", "Text2",
// "items[i]") or "prop:" + a Qt property name.
const char* const BuiltInTextsProperty = "ZelBuiltInTexts";

// Declared ahead because RememberBuiltIn needs it, while its definition sits with the INI key
// handling further down.
std::optional<QVariant> CurrentText(QObject* AObject, const QString& AKey);

void RememberBuiltIn(QObject* AObject, const QString& AKey)
{
    // The whole map is read, changed and written back, because property() returns the QVariant by
    // value.
    QVariantMap texts = AObject->property(BuiltInTextsProperty).toMap();
    // Only the first value for a key is kept. Repeated loads of different languages therefore keep
    // the form's original text, not an earlier translation.
    if (texts.contains(AKey))
        return;
    const std::optional<QVariant> current = CurrentText(AObject, AKey);
    // A key the object cannot read (for example "CommandLinkHint" on a plain button) stores
    // nothing, so a restore never sets a text the object did not have.
    if (!current)
        return;
    texts.insert(AKey, *current);
    AObject->setProperty(BuiltInTextsProperty, texts);
}

QString ItemKey(int AIndex)
{
    // ItemKey(3) gives "items[3]", the form ItemIndexOfKey parses back and CanonicalIniKey
    // returns.
    return QStringLiteral("items[%1]").arg(AIndex);
}

// An action's tool tip defaults to its text without mnemonics; only one set on purpose is worth saving.
bool IsDerivedToolTip(QObject* AObject, const QString& AToolTip)
{
    auto* action = qobject_cast<QAction*>(AObject);
    if (!action)
        return false;
    // A throwaway action with only the same text shows Qt's default tool tip for that text; for
    // "&Save" that is "Save". If it equals AToolTip, the tool tip was never set on its own, and
    // saving it would only repeat the caption. Objects other than actions never count as derived.
    QAction probe;
    probe.setText(action->text());
    return probe.toolTip() == AToolTip;
}

// Combo boxes and list widgets: item texts and the current index.
bool HasItemList(QObject* AObject)
{
    // Only these two widget types have their items translated by index and their current index
    // saved and restored.
    return qobject_cast<QComboBox*>(AObject) || qobject_cast<QListWidget*>(AObject);
}

int ItemCount(QObject* AObject)
{
    if (auto* combo = qobject_cast<QComboBox*>(AObject))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(AObject))
        return list->count();
    // 0 for other objects, so SetItemText's range check refuses them.
    return 0;
}

QString ItemText(QObject* AObject, int AIndex)
{
    if (auto* combo = qobject_cast<QComboBox*>(AObject))
        return combo->itemText(AIndex);
    if (auto* list = qobject_cast<QListWidget*>(AObject))
        return list->item(AIndex)->text();
    return QString();
}

bool SetItemText(QObject* AObject, int AIndex, const QString& AText)
{
    // Keeps indexes from the language or the INI that fall outside the current items away from the
    // widget. Unlike SetItemIndex, -1 is refused here.
    if (AIndex < 0 || AIndex >= ItemCount(AObject))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(AObject))
        combo->setItemText(AIndex, AText);
    else if (auto* list = qobject_cast<QListWidget*>(AObject))
        list->item(AIndex)->setText(AText);
    return true;
}

std::optional<int> GetItemIndex(QObject* AObject)
{
    if (auto* combo = qobject_cast<QComboBox*>(AObject))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(AObject))
        return list->currentRow();
    return std::nullopt;
}

bool SetItemIndex(QObject* AObject, int AIndex)
{
    // -1 is accepted and means no current item, which both QComboBox and QListWidget take. Any
    // index at or past the count is refused, as is anything below -1.
    if (!HasItemList(AObject) || AIndex < -1 || AIndex >= ItemCount(AObject))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(AObject))
        combo->setCurrentIndex(AIndex);
    else if (auto* list = qobject_cast<QListWidget*>(AObject))
        list->setCurrentRow(AIndex);
    return true;
}

// Any other translated name: the Qt property of that name ("Text" → "text") when it has the right type.
enum class TValueKind { String, Integer, Float };

bool KindMatches(const QMetaType& AType, TValueKind AKind)
{
    // Only exact metatype ids count: QString for String; 32- or 64-bit signed or unsigned integers
    // for Integer; double or float for Float. Bools, enums and other types never match, so a name
    // in the wrong list cannot write a property of another type.
    switch (AKind) {
    case TValueKind::String: return AType.id() == QMetaType::QString;
    case TValueKind::Integer:
        return AType.id() == QMetaType::Int || AType.id() == QMetaType::UInt || AType.id() == QMetaType::LongLong ||
               AType.id() == QMetaType::ULongLong;
    case TValueKind::Float: return AType.id() == QMetaType::Double || AType.id() == QMetaType::Float;
    }
    return false;
}

std::optional<QMetaProperty> FindMetaProperty(QObject* AObject, const QString& AName, TValueKind AKind)
{
    // An empty name returns early; lowered[0] below needs at least one character.
    if (AName.isEmpty())
        return std::nullopt;
    const QMetaObject* meta = AObject->metaObject();
    // Language names start with a capital ("PlaceholderText") while Qt properties start lower-case
    // ("placeholderText"). The name is tried as given first, then with its first letter lowered.
    QString lowered = AName;
    lowered[0] = lowered[0].toLower();
    for (const QString& candidate : {AName, lowered}) {
        const int index = meta->indexOfProperty(candidate.toLatin1().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        // A property that exists but is read-only, write-only or of another kind is passed over,
        // and the lowered spelling still gets its try.
        if (property.isReadable() && property.isWritable() && KindMatches(property.metaType(), AKind))
            return property;
    }
    return std::nullopt;
}

std::optional<QString> GetString(QObject* AObject, const QString& AName)
{
    // Caption and Hint are routed to GetCaption and GetHint before any property lookup, so they
    // never reach a Qt property of a similar name.
    if (AName == CaptionName)
        return GetCaption(AObject);
    if (AName == HintName)
        return GetHint(AObject);
    if (const auto property = FindMetaProperty(AObject, AName, TValueKind::String))
        return property->read(AObject).toString();
    return std::nullopt;
}

bool SetString(QObject* AObject, const QString& AName, const QString& AText)
{
    if (AName == CaptionName)
        return SetCaption(AObject, AText);
    if (AName == HintName)
        return SetHint(AObject, AText);
    if (const auto property = FindMetaProperty(AObject, AName, TValueKind::String))
        return property->write(AObject, AText);
    return false;
}

std::optional<int64_t> GetInteger(QObject* AObject, const QString& AName)
{
    // GetItemIndex gives -1 for an empty combo or a list with no current row. SaveObject drops
    // negative ItemIndex values.
    if (AName == ItemIndexName)
        return GetItemIndex(AObject);
    if (const auto property = FindMetaProperty(AObject, AName, TValueKind::Integer))
        return property->read(AObject).toLongLong();
    return std::nullopt;
}

bool SetInteger(QObject* AObject, const QString& AName, int64_t AValue)
{
    // The 64-bit value from the language is range-checked before narrowing to int. For example,
    // 4294967296 is refused rather than wrapping to 0.
    if (AName == ItemIndexName)
        return AValue >= INT_MIN && AValue <= INT_MAX && SetItemIndex(AObject, int(AValue));
    // QMetaProperty::write returns false when Qt cannot convert or store the value, and the caller
    // then does not count it as applied.
    if (const auto property = FindMetaProperty(AObject, AName, TValueKind::Integer))
        return property->write(AObject, QVariant::fromValue(AValue));
    return false;
}

// ---- Menus ------------------------------------------------------------------------------------------------------

// The actions a menu bar, a menu or a submenu's action holds; nothing for other objects.
std::optional<QList<QAction*>> MenuActions(QObject* AObject)
{
    if (auto* bar = qobject_cast<QMenuBar*>(AObject))
        return bar->actions();
    if (auto* menu = qobject_cast<QMenu*>(AObject))
        return menu->actions();
    // A submenu appears in its parent's action list as its menu action. Returning that menu's
    // actions lets nested menus be saved and loaded under the parent's "Items" tag, level by
    // level.
    if (auto* action = qobject_cast<QAction*>(AObject); action && action->menu())
        return action->menu()->actions();
    return std::nullopt;
}

QString ActionName(const QAction* AAction)
{
    // An unnamed action takes its submenu's object name, so a submenu named only on the QMenu
    // still gets a tag. An empty result makes IsMenuItem skip the action.
    if (!AAction->objectName().isEmpty())
        return AAction->objectName();
    if (QMenu* menu = AAction->menu())
        return menu->objectName();
    return QString();
}

bool IsMenuItem(const TZel_Lang& ALang, QAction* AAction)
{
    // Separators, "-" placeholders and unnamed actions have no stable key. An action is also
    // skipped when either it or its submenu is on the language's ignore list.
    if (AAction->isSeparator() || AAction->text() == QLatin1String("-") || ActionName(AAction).isEmpty())
        return false;
    return !ALang.IsIgnored(AAction) && !ALang.IsIgnored(AAction->menu());
}

// ---- Child controls ---------------------------------------------------------------------------------------------

bool IsInternalName(const QString& AName)
{
    // Unnamed widgets and Qt's own "qt_" helpers are not saved as controls, but
    // CollectChildControls still searches through them.
    return AName.isEmpty() || AName.startsWith(QLatin1String("qt_"));
}

// A menu shown from a menu bar or another menu is translated through its action, not as a control of its own.
bool IsAttachedMenu(QWidget* AWidget)
{
    auto* menu = qobject_cast<QMenu*>(AWidget);
    // A menu whose action has been added to some widget is reached through that action. A menu
    // never added anywhere, such as a context menu, stays a control of its own.
    return menu && !menu->menuAction()->associatedObjects().isEmpty();
}

// Widgets whose children are their own implementation, never controls of the form.
bool HasOwnInternals(QWidget* AWidget)
{
    // Combo boxes, item views and spin boxes build their own child widgets; descending into them
    // would save those pieces as form controls.
    return qobject_cast<QComboBox*>(AWidget) || qobject_cast<QAbstractItemView*>(AWidget) ||
           qobject_cast<QAbstractSpinBox*>(AWidget);
}

void CollectChildControls(QWidget* AParent, QList<QWidget*>& AControls)
{
    if (HasOwnInternals(AParent))
        return;
    // At load, every child with the same object name looks up the same tag. At save,
    // CreateChildTag keeps only the first one in this order.
    for (QObject* child : AParent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || IsAttachedMenu(widget))
            continue;
        // An unnamed container is transparent: its named descendants are treated as direct
        // children, and their tags sit directly under the parent's tag. HasOwnInternals still
        // applies to the container itself.
        if (IsInternalName(widget->objectName()))
            CollectChildControls(widget, AControls); // an unnamed container passes its controls through
        else
            AControls.append(widget);
    }
}

QList<QWidget*> ChildControls(QObject* AObject)
{
    QList<QWidget*> controls;
    if (auto* widget = qobject_cast<QWidget*>(AObject))
        CollectChildControls(widget, controls);
    return controls;
}

// ---- Loading ----------------------------------------------------------------------------------------------------

int LoadObject(const TZel_Lang& ALang, QObject* AObject, const TZelSonTag& ATag);

int LoadMenuItems(const TZel_Lang& ALang, const QList<QAction*>& AActions, const TZelSonTag& AItems)
{
    // Each named menu item with a tag is loaded through LoadObject, so a submenu action goes on
    // into its own "Items". The sum is the number of texts applied in the whole subtree.
    int applied = 0;
    for (QAction* action : AActions) {
        if (!IsMenuItem(ALang, action))
            continue;
        if (const TZelSonTag* tag = AItems.FindTag(ActionName(action)))
            applied += LoadObject(ALang, action, *tag);
    }
    return applied;
}

int LoadObject(const TZel_Lang& ALang, QObject* AObject, const TZelSonTag& ATag)
{
    int applied = 0;
    // Read before any writes. Whatever the writes below do to the current item, it ends where it
    // was unless the language sets ItemIndex itself.
    const std::optional<int> indexBefore = GetItemIndex(AObject);

    // The language's lists decide which names are looked for. A name with no tag or an empty value
    // is left alone, so a partial translation keeps the built-in texts for the rest.
    for (const QString& name : ALang.StringList()) {
        const TZelSonTag* tag = ATag.FindTag(name);
        if (!tag || tag->Value().isEmpty())
            continue;
        // Caption and Hint keep their own keys; other string names are stored as "prop:" + name,
        // so RestoreBuiltInTexts routes them through the Qt property again. The value is
        // remembered before the write, even if the write then fails.
        RememberBuiltIn(AObject, name == CaptionName || name == HintName ? name : QStringLiteral("prop:") + name);
        if (SetString(AObject, name, tag->Value()))
            ++applied;
    }
    for (const QString& name : ALang.IntegerList()) {
        if (name == ItemIndexName)
            continue; // after the item lists
        const TZelSonTag* tag = ATag.FindTag(name);
        if (!tag || tag->Value().isEmpty())
            continue;
        // Integer values, like the float values below, are never remembered as built-in, so
        // RestoreBuiltInTexts does not reset them.
        if (const auto value = TryStrToIntSon(tag->Value()); value && SetInteger(AObject, name, *value))
            ++applied;
    }
    for (const QString& name : ALang.ExtendedList()) {
        const TZelSonTag* tag = ATag.FindTag(name);
        if (!tag || tag->Value().isEmpty())
            continue;
        const auto property = FindMetaProperty(AObject, name, TValueKind::Float);
        const auto value = TryStrToFloatAnySep(tag->Value());
        // The property lookup and the parse must both succeed before anything is written.
        if (property && value && property->write(AObject, *value))
            ++applied;
    }

    if (const TZelSonTag* items = ATag.FindTag(ItemsName)) {
        if (HasItemList(AObject)) {
            // Item tags are named by decimal index ("0", "3"). Non-numeric names, empty texts and
            // indexes outside the current item count are skipped. For example, on a combo with two
            // items a tag "5" is ignored.
            for (const TZelSonTag* line = items->FirstTag(); line; line = line->Next()) {
                bool isIndex = false;
                const int index = line->Name().toInt(&isIndex);
                if (!isIndex || line->Value().isEmpty() || index < 0 || index >= ItemCount(AObject))
                    continue;
                RememberBuiltIn(AObject, ItemKey(index));
                if (SetItemText(AObject, index, line->Value()))
                    ++applied;
            }
        } else if (const auto actions = MenuActions(AObject)) {
            applied += LoadMenuItems(ALang, *actions, *items);
        }
    }

    bool indexSet = false;
    if (ALang.IntegerList().contains(ItemIndexName)) {
        const TZelSonTag* tag = ATag.FindTag(ItemIndexName);
        if (tag && !tag->Value().isEmpty()) {
            const auto value = TryStrToIntSon(tag->Value());
            // A value that does not parse or is refused by SetItemIndex leaves indexSet false, so
            // the earlier index is put back below.
            indexSet = value && SetInteger(AObject, ItemIndexName, *value);
            applied += indexSet ? 1 : 0;
        }
    }
    // For objects without an item list indexBefore is empty, and nothing is set.
    if (!indexSet && indexBefore)
        SetItemIndex(AObject, *indexBefore);

    // Named children are loaded depth first under the tag of their object name. An ignored child
    // is skipped together with its whole subtree.
    for (QWidget* child : ChildControls(AObject)) {
        if (ALang.IsIgnored(child))
            continue;
        if (const TZelSonTag* tag = ATag.FindTag(child->objectName()))
            applied += LoadObject(ALang, child, *tag);
    }
    return applied;
}

// ---- Saving -----------------------------------------------------------------------------------------------------

void SaveObject(const TZel_Lang& ALang, QObject* AObject, TZelSonTag& ATag);

// A tag for a child by name; null when the name already has one (the first object of a name is the one loaded).
TZelSonTag* CreateChildTag(TZelSonTag& AParent, const QString& AName)
{
    // Example: for two buttons both named "btnOk", the second gets null and is not saved. This
    // matches loading, where both read the first tag.
    return AParent.FindTag(AName) ? nullptr : AParent.CreateTag(AName);
}

void DropIfEmpty(TZelSonTag& AParent, TZelSonTag* ATag)
{
    // Keeps tags out of the saved file for objects that had nothing to save. A null ATag is
    // ignored, so callers may pass CreateChildTag's result unchecked.
    if (ATag && ATag->Count() == 0)
        AParent.DeleteTag(ATag);
}

void SaveObject(const TZel_Lang& ALang, QObject* AObject, TZelSonTag& ATag)
{
    for (const QString& name : ALang.StringList()) {
        const std::optional<QString> text = GetString(AObject, name);
        // Empty texts and hints equal to an action's default tool tip are not saved. An existing
        // tag of the same name is left as it is, so values already in the tag win over the
        // object's.
        if (!text || text->isEmpty() || (name == HintName && IsDerivedToolTip(AObject, *text)))
            continue;
        if (!ATag.FindTag(name))
            ATag.CreateTag(name, *text);
    }
    for (const QString& name : ALang.IntegerList()) {
        const std::optional<int64_t> value = GetInteger(AObject, name);
        // A negative index (no current item) is not saved.
        if (!value || (name == ItemIndexName && *value < 0))
            continue;
        if (!ATag.FindTag(name))
            ATag.AddInt(name, *value);
    }
    // Float properties are saved whenever the object has a matching one, with no check for zero or
    // for a default value.
    for (const QString& name : ALang.ExtendedList()) {
        const auto property = FindMetaProperty(AObject, name, TValueKind::Float);
        if (property && !ATag.FindTag(name))
            ATag.AddFloat(name, property->read(AObject).toDouble());
    }

    if (HasItemList(AObject)) {
        // Null when "Items" already exists. The loop then writes nothing, and DropIfEmpty ignores
        // the null.
        TZelSonTag* items = CreateChildTag(ATag, ItemsName);
        // Empty item texts are skipped, leaving gaps in the numbering that loading accepts,
        // because it reads each tag's name as the index. For example, items "A", "", "C" save tags
        // "0" and "2".
        for (int i = 0; items && i < ItemCount(AObject); ++i)
            if (const QString text = ItemText(AObject, i); !text.isEmpty())
                items->CreateTag(QString::number(i), text);
        DropIfEmpty(ATag, items);
    } else if (const auto actions = MenuActions(AObject)) {
        TZelSonTag* items = CreateChildTag(ATag, ItemsName);
        for (QAction* action : *actions) {
            if (!items || !IsMenuItem(ALang, action))
                continue;
            TZelSonTag* item = CreateChildTag(*items, ActionName(action));
            if (!item)
                continue;
            // Saves the action's caption and hint and, for a submenu action, its own items nested
            // inside this item's tag.
            SaveObject(ALang, action, *item);
            DropIfEmpty(*items, item);
        }
        DropIfEmpty(ATag, items);
    }

    // Mirrors the child loop in LoadObject, so every tag written here is found again by name at
    // load time.
    for (QWidget* child : ChildControls(AObject)) {
        if (ALang.IsIgnored(child))
            continue;
        TZelSonTag* tag = CreateChildTag(ATag, child->objectName());
        if (!tag)
            continue;
        SaveObject(ALang, child, *tag);
        DropIfEmpty(ATag, tag);
    }
}

// ---- INI form texts ---------------------------------------------------------------------------------------------

bool SetIniItemText(QObject* AObject, int AIndex, const QString& AText)
{
    // For INI "items[i]" keys: list items for combos and lists, line i for a QPlainTextEdit, page
    // i for a tool box and tab i for a tab widget.
    if (HasItemList(AObject))
        return SetItemText(AObject, AIndex, AText);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AObject)) {
        // Splitting and joining on '\n' replaces exactly one line. For example, "a\nb\nc" with
        // index 1 and "x" gives "a\nx\nc". An index past the last line is refused rather than
        // appended.
        QStringList lines = memo->toPlainText().split(u'\n');
        if (AIndex < 0 || AIndex >= lines.size())
            return false;
        lines[AIndex] = AText;
        memo->setPlainText(lines.join(u'\n'));
        return true;
    }
    if (auto* box = qobject_cast<QToolBox*>(AObject); box && AIndex >= 0 && AIndex < box->count()) {
        box->setItemText(AIndex, AText);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(AObject); tabs && AIndex >= 0 && AIndex < tabs->count()) {
        tabs->setTabText(AIndex, AText);
        return true;
    }
    return false;
}

bool SetIniText(QObject* AObject, const QString& AText)
{
    // QTextEdit gets setPlainText, so markup in the INI text shows literally. Any other object
    // falls back to a writable "text" string property, as QLabel and QAbstractButton have.
    if (auto* edit = qobject_cast<QLineEdit*>(AObject))
        edit->setText(AText);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(AObject))
        memo->setPlainText(AText);
    else if (auto* rich = qobject_cast<QTextEdit*>(AObject))
        rich->setPlainText(AText);
    else if (const auto property = FindMetaProperty(AObject, QStringLiteral("text"), TValueKind::String))
        return property->write(AObject, AText);
    else
        return false;
    return true;
}

// The INI property names in their written form ("Caption", "items[3]"); empty for names no control has.
QString CanonicalIniKey(const QString& AProperty)
{
    // Built once. Matching is case-insensitive, so "ITEMS[2]" comes back as "items[2]".
    static const QRegularExpression itemPattern(QStringLiteral("^items\\[(\\d+)\\]$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Names match case-insensitively and come back in one spelling. "caption" and "CAPTION" both
    // become "Caption" and share one remembered built-in entry.
    for (const char* name : {"Caption", "Hint", "Text", "TextHint", "CommandLinkHint", "Caption2", "Text2"})
        if (AProperty.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    const QRegularExpressionMatch match = itemPattern.match(AProperty);
    bool ok = false;
    // toInt fails for a number too large for int, and an empty key results. For example,
    // "items[99999999999]" names no control's property.
    const int index = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
    return ok ? ItemKey(index) : QString();
}

int ItemIndexOfKey(const QString& AKey)
{
    // Only the lower-case "items[" form is recognised, which is the form ItemKey and
    // CanonicalIniKey produce.
    if (!AKey.startsWith(QLatin1String("items[")) || !AKey.endsWith(u']'))
        return -1;
    bool ok = false;
    // Drops the six characters of "items[" and the closing bracket: "items[12]" (9 characters)
    // gives mid(6, 2) = "12". A negative number comes back negative, and callers treat it as no
    // item key.
    const int index = AKey.mid(6, AKey.size() - 7).toInt(&ok);
    return ok ? index : -1;
}

std::optional<QVariant> CurrentText(QObject* AObject, const QString& AKey)
{
    // Each branch here matches one in SetText for the same key. RememberBuiltIn therefore stores
    // exactly the value RestoreBuiltInTexts later writes back.
    if (AKey == CaptionName)
        return GetCaption(AObject);
    if (AKey == HintName)
        return GetHint(AObject);
    if (AKey.startsWith(QLatin1String("prop:"))) {
        if (const auto property = FindMetaProperty(AObject, AKey.mid(5), TValueKind::String))
            return property->read(AObject);
        return std::nullopt;
    }
    // Same order of checks as SetIniText, so the text read is the one that would be replaced.
    if (AKey == QLatin1String("Text")) {
        if (auto* edit = qobject_cast<QLineEdit*>(AObject))
            return edit->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(AObject))
            return memo->toPlainText();
        if (auto* rich = qobject_cast<QTextEdit*>(AObject))
            return rich->toPlainText();
        if (const auto property = FindMetaProperty(AObject, QStringLiteral("text"), TValueKind::String))
            return property->read(AObject);
        return std::nullopt;
    }
    if (AKey == QLatin1String("TextHint")) {
        if (const auto property = FindMetaProperty(AObject, QStringLiteral("placeholderText"), TValueKind::String))
            return property->read(AObject);
        return std::nullopt;
    }
    if (AKey == QLatin1String("CommandLinkHint")) {
        if (auto* link = qobject_cast<QCommandLinkButton*>(AObject))
            return link->description();
        return std::nullopt;
    }
    if (AKey == QLatin1String("Caption2") || AKey == QLatin1String("Text2"))
        return AObject->property(AKey.toLatin1().constData()); // invalid when the form never set one
    const int index = ItemIndexOfKey(AKey);
    if (index < 0)
        return std::nullopt;
    // An index past the current items gives nullopt, so nothing is remembered for it.
    if (HasItemList(AObject))
        return index < ItemCount(AObject) ? std::optional<QVariant>(ItemText(AObject, index)) : std::nullopt;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AObject)) {
        const QStringList lines = memo->toPlainText().split(u'\n');
        return index < lines.size() ? std::optional<QVariant>(lines[index]) : std::nullopt;
    }
    if (auto* box = qobject_cast<QToolBox*>(AObject))
        return index < box->count() ? std::optional<QVariant>(box->itemText(index)) : std::nullopt;
    if (auto* tabs = qobject_cast<QTabWidget*>(AObject))
        return index < tabs->count() ? std::optional<QVariant>(tabs->tabText(index)) : std::nullopt;
    return std::nullopt;
}

// Sets a text by its canonical key (CanonicalIniKey, or "prop:" + a Qt property name).
bool SetText(QObject* AObject, const QString& AKey, const QVariant& AValue)
{
    // Remembered values arrive here as QVariants. They become strings for every key except
    // Caption2 and Text2, which are stored as given.
    const QString text = AValue.toString();
    if (AKey == CaptionName)
        return SetCaption(AObject, text);
    if (AKey == HintName)
        return SetHint(AObject, text);
    if (AKey.startsWith(QLatin1String("prop:"))) {
        const auto property = FindMetaProperty(AObject, AKey.mid(5), TValueKind::String);
        return property && property->write(AObject, text);
    }
    if (AKey == QLatin1String("Text"))
        return SetIniText(AObject, text);
    if (AKey == QLatin1String("TextHint")) {
        const auto property = FindMetaProperty(AObject, QStringLiteral("placeholderText"), TValueKind::String);
        return property && property->write(AObject, text);
    }
    if (AKey == QLatin1String("CommandLinkHint")) {
        auto* link = qobject_cast<QCommandLinkButton*>(AObject);
        if (link)
            link->setDescription(text);
        return link != nullptr;
    }
    // Second texts of controls that show two (an image button's two lines, a caption for a second state) are kept
    // as dynamic properties of the same name for the form to use.
    if (AKey == QLatin1String("Caption2") || AKey == QLatin1String("Text2")) {
        // An invalid value (one the form never had) removes the dynamic property again, as
        // QObject::setProperty does for invalid variants. Restoring such a key therefore puts the
        // object back without it.
        AObject->setProperty(AKey.toLatin1().constData(), AValue);
        return true;
    }
    const int index = ItemIndexOfKey(AKey);
    return index >= 0 && SetIniItemText(AObject, index, text);
}

bool ApplyIniProperty(QObject* AObject, const QString& AProperty, const QString& AText)
{
    // Unknown property names return false without anything being remembered. A known key is
    // remembered before the write.
    const QString key = CanonicalIniKey(AProperty);
    if (key.isEmpty())
        return false;
    RememberBuiltIn(AObject, key);
    return SetText(AObject, key, AText);
}

} // namespace

TLangWidgets::TLangWidgets(TZel_Lang& ALang, const TLangCatalog& ACatalog) : FLang(ALang), FCatalog(ACatalog) {}

bool TLangWidgets::LoadControl(QWidget* AControl)
{
    return LoadComponent(QString(), AControl);
}

bool TLangWidgets::LoadControl(const QString& AGroup, QWidget* AControl)
{
    return LoadComponent(AGroup, AControl);
}

bool TLangWidgets::LoadComponent(QObject* AComponent)
{
    return LoadComponent(QString(), AComponent);
}

bool TLangWidgets::LoadComponent(const QString& AGroup, QObject* AComponent)
{
    // The tag lookup is by object name, so unnamed objects are refused, as are ignored ones.
    if (!AComponent || AComponent->objectName().isEmpty() || FLang.IsIgnored(AComponent))
        return false;
    const TZelSonTag* tag = FLang.FindControlTag(AGroup, AComponent->objectName());
    // True only when at least one text was applied; a matching tag that changed nothing gives
    // false.
    return tag && LoadObject(FLang, AComponent, *tag) > 0;
}

bool TLangWidgets::SaveControl(QWidget* AControl)
{
    return SaveComponent(QString(), AControl);
}

bool TLangWidgets::SaveControl(const QString& AGroup, QWidget* AControl)
{
    return SaveComponent(AGroup, AControl);
}

bool TLangWidgets::SaveComponent(QObject* AComponent)
{
    return SaveComponent(QString(), AComponent);
}

bool TLangWidgets::SaveComponent(const QString& AGroup, QObject* AComponent)
{
    if (!AComponent || AComponent->objectName().isEmpty() || FLang.IsIgnored(AComponent))
        return false;
    // BeginControlTag and EndControlTag bracket SaveObject, which fills the tag in between.
    TZelSonTag* tag = FLang.BeginControlTag(AGroup, AComponent->objectName());
    SaveObject(FLang, AComponent, *tag);
    FLang.EndControlTag(AGroup, tag);
    return tag != nullptr;
}

int TLangWidgets::ApplyIniTexts(QWidget* AForm, const QString& ASection) const
{
    // INI keys are prefixed with the form's name, so an unnamed form can match none of them.
    if (!AForm || AForm->objectName().isEmpty())
        return 0;
    const QString formName = AForm->objectName();
    // An empty section name means the section named after the form.
    const QList<TLangIni::TEntry> entries = FCatalog.Ini().Entries(ASection.isEmpty() ? formName : ASection);
    if (entries.isEmpty())
        return 0;

    // Keys name components without regard to case; the first of a name in the tree is the one meant.
    QHash<QString, QObject*> components;
    // findChildren covers all descendants but not the form itself, which is why the form's caption
    // is handled separately below. Names are case-folded, so "BtnOK" and "btnok" in keys find the
    // same object.
    for (QObject* object : AForm->findChildren<QObject*>()) {
        const QString name = object->objectName().toCaseFolded();
        if (!name.isEmpty() && !components.contains(name))
            components.insert(name, object);
    }

    // Keys look like "Form.Component.Property"; the prefix matches case-insensitively. For
    // example, "MainForm.btnOk.Caption" leaves rest = "btnOk.Caption".
    const QString prefix = formName + u'.';
    int applied = 0;
    for (const TLangIni::TEntry& entry : entries) {
        if (!entry.Key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString text = TLangCatalog::DecodeText(entry.Value);
        // An entry that decodes to nothing is skipped, so it never blanks a built-in text.
        if (text.isEmpty())
            continue;
        const QString rest = entry.Key.mid(prefix.size());
        // "Form.Caption" sets the form's own caption directly through SetCaption, without
        // RememberBuiltIn.
        if (rest.compare(CaptionName, Qt::CaseInsensitive) == 0) {
            applied += SetCaption(AForm, text) ? 1 : 0;
            continue;
        }
        // The last dot splits component from property, so "a.b.Caption" looks for a component
        // "a.b". Keys with no dot or a leading dot are skipped.
        const qsizetype dot = rest.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        QObject* component = components.value(rest.left(dot).toCaseFolded());
        if (component && ApplyIniProperty(component, rest.mid(dot + 1), text))
            ++applied;
    }
    return applied;
}

void TLangWidgets::TranslateForm(QWidget* AForm)
{
    // The form's own section is applied first, then "VERSION500", whose entries can overwrite it
    // through the same setters. The language tags are loaded last and win over both.
    // RememberBuiltIn keeps the first value, so the form's original texts stay the remembered
    // ones.
    ApplyIniTexts(AForm);
    ApplyIniTexts(AForm, QStringLiteral("VERSION500"));
    FLang.ClearIgnoreList();
    LoadControl(AForm);
}

int TLangWidgets::RestoreBuiltInTexts(QWidget* AForm)
{
    if (!AForm)
        return 0;
    // The form is prepended because findChildren returns only descendants.
    QList<QObject*> objects = AForm->findChildren<QObject*>();
    objects.prepend(AForm);
    int restored = 0;
    for (QObject* object : objects) {
        const QVariantMap texts = object->property(BuiltInTextsProperty).toMap();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            restored += SetText(object, it.key(), it.value()) ? 1 : 0;
    }
    return restored;
}
