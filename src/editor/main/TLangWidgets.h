#pragma once

#include "TLangCatalog.h"
#include "TZel_Lang.h"

#include <QString>

class QObject;
class QWidget;

// Puts the texts of the chosen language on live widgets, and builds language documents from them.
//
// Two sources, applied in this order when a form is created (TranslateForm):
// 1. The INI form texts of TLangCatalog: in the form's section (or a shared one such as "VERSION500"), the keys
//    "Form.Caption" and "Form.Component.Property" with Property one of Caption, Caption2, Hint, CommandLinkHint,
//    Text, Text2, TextHint or items[i]. Components are found among all descendants of the form by objectName,
//    without regard to case, like the keys. Empty values change nothing.
// 2. The language document of TZel_Lang (see there for its layout), matched by objectName:
//    - "Caption": a window's title, a menu's or group box's title, a tab page's tab text, a tool box page's item
//      text, the text of a label, button or action; "Hint": the tool tip; "ItemIndex": the current index of a combo
//      box or list widget, set after the item texts so that the lists are in place first (without the tag the
//      current index is kept); other names added to TZel_Lang's property lists map onto the Qt property of that
//      name (first letter lower-cased), when one of the matching type exists.
//    - "Items" of a combo box or list widget: item texts by index "0", "1", …; of a menu bar, menu or submenu
//      action: the menu's actions by objectName (a submenu's action takes its menu's objectName when it has none of
//      its own), recursively. Separators and unnamed actions are skipped.
//    - Child controls: the named descendant widgets, reached through unnamed or Qt-internal ("qt_…") widgets in
//      between; the inner widgets of combo boxes, item views and spin boxes are not controls of the form, and a
//      menu attached to a menu bar or menu is reached only through its action.
//    - Objects on TZel_Lang's ignore list are skipped with everything below them; empty values change nothing.
// Saving walks the same way and writes the non-empty texts (an action's tool tip only when it differs from the one
// Qt derives from its text); tags left with nothing in them are deleted.
class TLangWidgets
{
public:
    explicit TLangWidgets(TZel_Lang& ALang = TZel_Lang::Instance(),
                          const TLangCatalog& ACatalog = TLangCatalog::Instance());

    // Finds the control's tag (at the root, or under the group) and applies it. True when anything was applied.
    bool LoadControl(QWidget* AControl);
    bool LoadControl(const QString& AGroup, QWidget* AControl);
    // The same for objects outside the widget tree, such as a standalone popup menu or an action.
    bool LoadComponent(QObject* AComponent);
    bool LoadComponent(const QString& AGroup, QObject* AComponent);

    // Rebuilds the control's tag from the live control (its previous content is replaced). True when the tag holds
    // something afterwards; otherwise it has been deleted.
    bool SaveControl(QWidget* AControl);
    bool SaveControl(const QString& AGroup, QWidget* AControl);
    bool SaveComponent(QObject* AComponent);
    bool SaveComponent(const QString& AGroup, QObject* AComponent);

    // Applies the INI form texts of a section (by default the form's own name); returns the number of texts set.
    int ApplyIniTexts(QWidget* AForm, const QString& ASection = QString()) const;

    // What every form does when it is created: the INI texts of its own section and of "VERSION500", then the
    // ignore list is cleared and the language document applied to the form.
    void TranslateForm(QWidget* AForm);

    // Puts back, on the form and everything below it, the texts it was built with: the first time a language
    // replaces a text of an object (from the language document or the INI file), the text it had is kept on the
    // object. A change of language restores them before applying its own, because a language only sets the texts
    // it has: without this, a switch back to the built-in language would keep the previous language's texts
    // wherever the built-in one has none. Current indexes (ItemIndex) are selections, not texts: never restored.
    // Returns the number of texts put back.
    static int RestoreBuiltInTexts(QWidget* AForm);

private:
    TZel_Lang& FLang;
    const TLangCatalog& FCatalog;
};
