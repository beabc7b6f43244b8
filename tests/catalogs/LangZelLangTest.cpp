/*
 * Tests for TZel_Lang, a language document held as a tree of tags (TZelSon) whose root is named
 * TZel_Lang. Values are read and written by group and name with LoadValue and SaveValue, and
 * documents go to and from disk with SaveSon and LoadSon. Per-control tags are rebuilt between
 * BeginControlTag and EndControlTag. Fill builds a document from its readable text form through
 * TZelSonText, so each test starts from a known tree. The last test loads the documents shipped
 * beside the test binary.
 */
#include "LangTestSupport.h"
#include "TZelSonText.h"
#include "TZel_Lang.h"

#include "TestSupport.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// A document from its readable text form.
void Fill(TZel_Lang& ALang, const char* AText)
{
    // An ASSERT inside a void helper returns only from Fill. A parse failure is reported, and the
    // calling test then continues with whatever tree it has.
    QString error;
    ASSERT_TRUE(TZelSonText::FromText(QString::fromUtf8(AText), ALang.Son(), &error)) << error.toStdString();
}

} // namespace

// The year rule removes each " 2007", that is, one preceded by a space. "Pro 2007 Edition 2007 "
// becomes "Pro Edition " and then "Pro Edition" after trimming. A bare "2007" stays, because no
// space comes before it.
TEST(LangZelLang, LoadValueTrimsDropsTheYearAndKeepsTheValueWhenNothingIsLeft)
{
    TZel_Lang lang;
    Fill(lang, "TZel_Lang\n"
               "  ManagerFolder\n"
               "    Plain = English\n"
               "    Padded = \"  Русский  \"\n"
               "    Year = \"Plimsor 2007\"\n"
               "    Years = \"Pro 2007 Edition 2007 \"\n"
               "    OnlyYear = \" 2007\"\n"
               "    Blank = \"   \"\n"
               "    Empty\n"
               "    TwoThousandSeven = 2007\n"
               "  AtRoot = \"At root\"\n");
    // Changed is what LoadValue returns. When it is false, the value must still read "before". A
    // value left empty by trimming and the year rule, such as " 2007" or all blanks, is not
    // applied. An empty group reads at the root, and tag names are case-sensitive.
    const struct {
        const char* Group;
        const char* Name;
        const char* Expected; // the value after the call, starting from "before"
        bool Changed;
    } cases[] = {
        {"ManagerFolder", "Plain", "English", true},         {"ManagerFolder", "Padded", "Русский", true},
        {"ManagerFolder", "Year", "Plimsor", true},          {"ManagerFolder", "Years", "Pro Edition", true},
        {"ManagerFolder", "TwoThousandSeven", "2007", true}, // only " 2007" goes, not the number itself
        {"ManagerFolder", "OnlyYear", "before", false},      {"ManagerFolder", "Blank", "before", false},
        {"ManagerFolder", "Empty", "before", false},         {"ManagerFolder", "Missing", "before", false},
        {"NoSuchGroup", "Plain", "before", false},           {"", "AtRoot", "At root", true},
        {"ManagerFolder", "plain", "before", false}, // tag names are matched exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Group) + " / " + c.Name);
        QString value = QStringLiteral("before");
        EXPECT_EQ(lang.LoadValue(QString::fromUtf8(c.Group), QString::fromUtf8(c.Name), value), c.Changed);
        EXPECT_EQ(value, QString::fromUtf8(c.Expected));
    }
}

// SaveValue creates a missing group or tag and overwrites an existing one. The two saves of Eng
// therefore leave one tag, and the group holds two (Eng and Rus). An empty group puts Top directly
// under the root.
TEST(LangZelLang, SaveValueCreatesWhatIsMissingAndSaveSonRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language.son"));
    TZel_Lang lang;
    lang.SaveValue(QStringLiteral("ManagerFolder"), QStringLiteral("Eng"), QStringLiteral("English"));
    lang.SaveValue(QStringLiteral("ManagerFolder"), QStringLiteral("Eng"), QStringLiteral("English (UK)"));
    lang.SaveValue(QStringLiteral("ManagerFolder"), QStringLiteral("Rus"), QStringLiteral("Русский"));
    lang.SaveValue(QString(), QStringLiteral("Top"), QStringLiteral("1"));
    const TZelSonTag* group = lang.Son().Root()->FindTag(QStringLiteral("ManagerFolder"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 2);

    // SaveSon without a path writes to the remembered file name, and a new document has none.
    EXPECT_FALSE(lang.SaveSon()) << "nothing remembered yet";
    ASSERT_TRUE(lang.SaveSon(path));

    TZel_Lang loaded;
    ASSERT_TRUE(loaded.LoadSon(path));
    // LoadSon records the path as Name. The later SaveSon() without a path writes back there.
    EXPECT_EQ(loaded.Name(), path);
    EXPECT_EQ(loaded.Son().Root()->Name(), QStringLiteral("TZel_Lang"));
    // IsEqual compares whole subtrees, so the round trip has kept every group, name and value.
    EXPECT_TRUE(loaded.Son().Root()->IsEqual(*lang.Son().Root()));

    // An empty name writes back to the file it came from.
    loaded.SaveValue(QStringLiteral("ManagerFolder"), QStringLiteral("Fr"), QStringLiteral("Français"));
    ASSERT_TRUE(loaded.SaveSon());
    TZel_Lang again;
    ASSERT_TRUE(again.LoadSon(path));
    QString french;
    EXPECT_TRUE(again.LoadValue(QStringLiteral("ManagerFolder"), QStringLiteral("Fr"), french));
    EXPECT_EQ(french, QStringLiteral("Français"));
}

// Each bad file must fail with an error text while the document loaded earlier keeps both its name
// and its texts.
TEST(LangZelLang, BadFilesFailCleanlyAndKeepTheTextsInUse)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.son"));
    TZel_Lang lang;
    lang.SaveValue(QStringLiteral("WPlimsorMain"), QStringLiteral("Caption"), QStringLiteral("Plimsor"));
    ASSERT_TRUE(lang.SaveSon(good));
    ASSERT_TRUE(lang.LoadSon(good));

    QFile original(good);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    ASSERT_GT(bytes.size(), 10);

    // A well-formed tag file whose root is not TZel_Lang, so the check covers the root name and
    // not only the format.
    TZelSon otherKind;
    otherKind.Root()->SetName(QStringLiteral("TGR32_ZelProjectView"));
    const QString wrongRoot = dir.filePath(QStringLiteral("wrong-root.son"));
    ASSERT_TRUE(otherKind.SaveTo(wrongRoot));

    // A file cut in half, arbitrary bytes and an empty file. With the missing file and the wrong
    // root, these make five failing loads.
    const struct {
        const char* Name;
        QByteArray Content;
    } bad[] = {
        {"truncated.son", bytes.left(bytes.size() / 2)},
        {"garbage.son", QByteArray("not a tag tree at all \x01\x02\x03")},
        {"empty.son", QByteArray()},
    };
    QStringList paths{dir.filePath(QStringLiteral("missing.son")), wrongRoot};
    for (const auto& b : bad) {
        const QString path = dir.filePath(QString::fromLatin1(b.Name));
        WriteLangFile(path, b.Content);
        paths.append(path);
    }
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(lang.LoadSon(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(lang.Name(), good);
        QString caption;
        EXPECT_TRUE(lang.LoadValue(QStringLiteral("WPlimsorMain"), QStringLiteral("Caption"), caption));
        EXPECT_EQ(caption, QStringLiteral("Plimsor"));
    }
}

// A control tag is found under the named group, or directly under the root when the group is
// empty. Looking in the wrong place gives null.
TEST(LangZelLang, ControlTagsLiveAtTheRootOrUnderAGroupAndEmptyOnesGo)
{
    TZel_Lang lang;
    Fill(lang, "TZel_Lang\n"
               "  WForm\n"
               "    Caption = Old\n"
               "    ButtonNext\n"
               "      Caption = Next\n"
               "  Panels\n"
               "    WGallery\n"
               "      Caption = Gallery\n");
    EXPECT_EQ(lang.FindControlTag(QString(), QStringLiteral("WForm"))->FindValue(QStringLiteral("Caption")),
              QStringLiteral("Old"));
    EXPECT_NE(lang.FindControlTag(QStringLiteral("Panels"), QStringLiteral("WGallery")), nullptr);
    EXPECT_EQ(lang.FindControlTag(QString(), QStringLiteral("WGallery")), nullptr);
    EXPECT_EQ(lang.FindControlTag(QStringLiteral("NoGroup"), QStringLiteral("WForm")), nullptr);

    // Rebuilt in place: emptied, keeping its position among its siblings.
    TZelSonTag* form = lang.BeginControlTag(QString(), QStringLiteral("WForm"));
    EXPECT_EQ(form->Count(), 0);
    form->CreateTag(QStringLiteral("Caption"), QStringLiteral("New"));
    // EndControlTag keeps a tag that has content. The next block shows that an empty one is
    // removed, its pointer is set to null, and a group left empty goes too.
    lang.EndControlTag(QString(), form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(lang.Son().Root()->FirstTag(), form);

    // Nothing to translate: the tag goes, and the group with it when it is left empty.
    TZelSonTag* gallery = lang.BeginControlTag(QStringLiteral("Panels"), QStringLiteral("WGallery"));
    lang.EndControlTag(QStringLiteral("Panels"), gallery);
    EXPECT_EQ(gallery, nullptr);
    EXPECT_EQ(lang.Son().Root()->FindTag(QStringLiteral("Panels")), nullptr);

    // Beginning a control in a missing group creates both the group and the tag.
    TZelSonTag* fresh = lang.BeginControlTag(QStringLiteral("Dialogs"), QStringLiteral("WPrint"));
    fresh->CreateTag(QStringLiteral("Caption"), QStringLiteral("Print"));
    lang.EndControlTag(QStringLiteral("Dialogs"), fresh);
    EXPECT_NE(lang.FindControlTag(QStringLiteral("Dialogs"), QStringLiteral("WPrint")), nullptr);
}

// The ignore list follows object lifetime. Once an object is destroyed, its address no longer
// counts as ignored.
TEST(LangZelLang, IgnoreListForgetsObjectsThatAreGone)
{
    TZel_Lang lang;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    const QObject* goneAddress = gone.get();
    lang.AddIgnore(&kept);
    lang.AddIgnore(gone.get());
    EXPECT_TRUE(lang.IsIgnored(&kept));
    EXPECT_TRUE(lang.IsIgnored(goneAddress));
    gone.reset();
    EXPECT_FALSE(lang.IsIgnored(goneAddress)) << "a new object at the same address must not be skipped";
    EXPECT_FALSE(lang.IsIgnored(nullptr));
    lang.ClearIgnoreList();
    EXPECT_FALSE(lang.IsIgnored(&kept));
    // The default property names: Caption and Hint as texts, ItemIndex as an integer, and no
    // extended ones.
    EXPECT_EQ(lang.StringList(), (QStringList{QStringLiteral("Caption"), QStringLiteral("Hint")}));
    EXPECT_EQ(lang.IntegerList(), QStringList{QStringLiteral("ItemIndex")});
    EXPECT_TRUE(lang.ExtendedList().isEmpty());
}

// Both shipped documents, one English and one Russian, must hold the same main-window caption and
// the same native name for Russian.
TEST(LangZelLang, ShippedLanguageDocumentsLoad)
{
    for (const char* folder : {"Eng", "Rus"}) {
        SCOPED_TRACE(folder);
        TZel_Lang lang;
        const QString path = BinDir() + QStringLiteral("/Data/Language/%1/Language.son").arg(QLatin1String(folder));
        QString error;
        ASSERT_TRUE(lang.LoadSon(path, &error)) << error.toStdString();
        QString caption;
        EXPECT_TRUE(lang.LoadValue(QStringLiteral("WPlimsorMain"), QStringLiteral("Caption"), caption));
        EXPECT_EQ(caption, QStringLiteral("Plimsor"));
        QString russian;
        EXPECT_TRUE(lang.LoadValue(QStringLiteral("ManagerFolder"), QStringLiteral("Rus"), russian));
        EXPECT_EQ(russian, QStringLiteral("Русский"));
    }
}
