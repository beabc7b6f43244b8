/*
 * Holds the process-wide language document as a tag tree and provides loading, saving and keyed
 * lookups on it. A load goes into a fresh document that replaces the current one only when it
 * parses and its root carries the class name. Saving a component runs BeginControlTag, then lets
 * the widget layer fill the tag, then calls EndControlTag to drop what stayed empty. The ignore
 * list holds guarded pointers, so destroyed objects stop matching without being removed.
 */
#include "TZel_Lang.h"

#include "TZelLog.h"

TZel_Lang& TZel_Lang::Instance()
{
    static TZel_Lang instance;
    return instance;
}

TZel_Lang::TZel_Lang()
    : FSon(std::make_unique<TZelSon>()), FStringList{QStringLiteral("Caption"), QStringLiteral("Hint")},
      FIntegerList{QStringLiteral("ItemIndex")}
{
    // The root carries the class name from the start; LoadSon demands the same name and SaveSon
    // writes it.
    FSon->Root()->SetName(ClassName());
}

bool TZel_Lang::LoadSon(const QString& AName, QString* AError)
{
    // Read into a document of its own so that a bad file leaves the texts in use untouched.
    auto son = std::make_unique<TZelSon>();
    QString error;
    bool ok = son->LoadFrom(AName, &error);
    if (ok && son->Root()->Name() != ClassName()) {
        error = QStringLiteral("the root tag is \"%1\", not \"%2\"").arg(son->Root()->Name(), ClassName());
        ok = false;
    }
    if (!ok) {
        TZelLog::Write(QStringLiteral("TZel_Lang.LoadSon: %1: %2").arg(AName, error));
        if (AError)
            *AError = error;
        return false;
    }
    FSon = std::move(son);
    FName = AName;
    return true;
}

bool TZel_Lang::SaveSon(const QString& AName, QString* AError)
{
    const QString name = AName.isEmpty() ? FName : AName;
    if (name.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("no file name");
        return false;
    }
    // The root is renamed before every save, because callers reach it through Son() and may have
    // renamed it.
    FSon->Root()->SetName(ClassName());
    return FSon->SaveTo(name, AError);
}

void TZel_Lang::Clear()
{
    FSon->Clear();
    FSon->Root()->SetName(ClassName());
    FName.clear();
}

bool TZel_Lang::LoadValue(const QString& AGroup, const QString& AName, QString& AValue) const
{
    const TZelSonTag* parent = FSon->Root();
    // An absent group makes parent null, so the lookup fails rather than falling back to the root.
    if (!AGroup.isEmpty())
        parent = parent->FindTag(AGroup);
    const TZelSonTag* tag = parent ? parent->FindTag(AName) : nullptr;
    if (!tag)
        return false;
    // Texts of an older edition carry the year in product names; it is no longer shown.
    QString value = tag->Value();
    // Example: "Album 2007 Edition" becomes "Album Edition". A value of only " 2007" ends up
    // empty, returns false and leaves AValue untouched.
    value.replace(QLatin1String(" 2007"), QString(), Qt::CaseInsensitive);
    value = value.trimmed();
    if (value.isEmpty())
        return false;
    AValue = value;
    return true;
}

void TZel_Lang::SaveValue(const QString& AGroup, const QString& AName, const QString& AValue)
{
    TZelSonTag* parent = FSon->Root();
    if (!AGroup.isEmpty()) {
        TZelSonTag* group = parent->FindTag(AGroup);
        parent = group ? group : parent->CreateTag(AGroup);
    }
    TZelSonTag* tag = parent->FindTag(AName);
    if (tag)
        tag->SetValue(AValue);
    else
        parent->CreateTag(AName, AValue);
}

TZelSonTag* TZel_Lang::FindControlTag(const QString& AGroup, const QString& AName) const
{
    const TZelSonTag* parent = FSon->Root();
    if (!AGroup.isEmpty())
        parent = parent->FindTag(AGroup);
    return parent ? parent->FindTag(AName) : nullptr;
}

TZelSonTag* TZel_Lang::BeginControlTag(const QString& AGroup, const QString& AName)
{
    TZelSonTag* parent = FSon->Root();
    if (!AGroup.isEmpty()) {
        TZelSonTag* group = parent->FindTag(AGroup);
        // A missing group is created under the root, so this call always yields a parent.
        parent = group ? group : parent->CreateTag(AGroup);
    }
    TZelSonTag* tag = parent->FindTag(AName);
    if (!tag)
        return parent->CreateTag(AName);
    // Emptied in place: the tag keeps its position among its siblings.
    tag->ClearTag();
    tag->SetValue(QString());
    return tag;
}

void TZel_Lang::EndControlTag(const QString& AGroup, TZelSonTag*& ATag)
{
    // A tag that received any child is kept. Only childless tags are removed, even when they hold
    // a value.
    if (!ATag || ATag->Count() > 0)
        return;
    TZelSonTag* parent = ATag->Parent();
    parent->DeleteTag(ATag);
    // The group tag goes only when it is now childless and valueless, and the root is never
    // deleted.
    if (!AGroup.isEmpty() && parent != FSon->Root() && parent->Count() == 0 && parent->Value().isEmpty())
        FSon->Root()->DeleteTag(parent);
}

void TZel_Lang::AddIgnore(QObject* AObject)
{
    if (AObject && !IsIgnored(AObject))
        FIgnoreList.append(AObject);
}

bool TZel_Lang::IsIgnored(const QObject* AObject) const
{
    if (!AObject)
        return false;
    // A QPointer turns null when its object is destroyed, so a stale entry cannot match a live
    // object; entries stay in the list until ClearIgnoreList.
    for (const QPointer<QObject>& ignored : FIgnoreList)
        if (ignored.data() == AObject)
            return true;
    return false;
}
