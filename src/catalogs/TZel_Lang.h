#pragma once

#include "TZelSon.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

// The language document: the form texts of the chosen language ("Language.son" of the language folder), a tag tree
// laid out like the forms it translates.
//
// Under the root there is one tag per top-level component, named by the component's name, or one tag per group (any
// name) holding such component tags; groups also hold plain values read with LoadValue (for instance the group
// "ManagerFolder" gives display names of resource folders). Under a component's tag: one tag per translated
// property ("Caption", "Hint", "ItemIndex"), then one per child control by name, recursively; item lists are a tag
// ("Items") whose children "0", "1", … hold the lines, and a menu item's sub-items are a tag "Items" with one tag per
// sub-item by name. Tags that would have nothing to translate are left out.
//
// This class holds the document and the rules of its layout; applying it to widgets and building it from widgets
// is the widget layer's business (TLangWidgets in the editor), so that this library stays free of Qt Widgets.
class TZel_Lang
{
public:
    // The root tag's name in saved documents.
    static QString ClassName() { return QStringLiteral("TZel_Lang"); }

    // The process-wide language document, made on first use.
    static TZel_Lang& Instance();

    TZel_Lang();
    TZel_Lang(const TZel_Lang&) = delete;
    TZel_Lang& operator=(const TZel_Lang&) = delete;

    // Loads a language document. On success the document is replaced and the file name remembered. A missing,
    // corrupt or truncated file, or one whose root is not a language document, returns false and leaves the
    // current document and name as they were (the texts already shown stay valid).
    bool LoadSon(const QString& AName, QString* AError = nullptr);
    // Writes the document with the class name on its root; an empty name means the remembered one. False when there
    // is no name or the file can't be written.
    bool SaveSon(const QString& AName = QString(), QString* AError = nullptr);
    // An empty document; the remembered name is forgotten.
    void Clear();

    const QString& Name() const { return FName; }
    TZelSon& Son() { return *FSon; }
    const TZelSon& Son() const { return *FSon; }

    // Reads root → group → name. The value has every " 2007" (in any case) removed and is then trimmed; AValue
    // changes only when the result is not empty, and the result says whether it did. An empty group reads the
    // name directly under the root.
    bool LoadValue(const QString& AGroup, const QString& AName, QString& AValue) const;
    // Writes root → group → name, creating the tags that are missing.
    void SaveValue(const QString& AGroup, const QString& AName, const QString& AValue);

    // The tag of a component: under the root, or under the group's tag when a group is given. Null when absent.
    TZelSonTag* FindControlTag(const QString& AGroup, const QString& AName) const;
    // The tag a component is saved into: found or created (with the group's tag) and emptied of children and value.
    TZelSonTag* BeginControlTag(const QString& AGroup, const QString& AName);
    // Ends a save: a component tag left without children is deleted, and so is a group tag left empty by it.
    // ATag becomes null when it is deleted.
    void EndControlTag(const QString& AGroup, TZelSonTag*& ATag);

    // Objects (widgets, actions, menus) the form texts must not touch. Every form clears the list before loading.
    void AddIgnore(QObject* AObject);
    bool IsIgnored(const QObject* AObject) const;
    void ClearIgnoreList() { FIgnoreList.clear(); }

    // Names of the translated properties, by type. Editable: a name added here is read and written as well.
    QStringList& StringList() { return FStringList; }
    const QStringList& StringList() const { return FStringList; }
    QStringList& IntegerList() { return FIntegerList; }
    const QStringList& IntegerList() const { return FIntegerList; }
    QStringList& ExtendedList() { return FExtendedList; }
    const QStringList& ExtendedList() const { return FExtendedList; }

private:
    std::unique_ptr<TZelSon> FSon;
    QString FName;
    QList<QPointer<QObject>> FIgnoreList;
    QStringList FStringList;
    QStringList FIntegerList;
    QStringList FExtendedList;
};
