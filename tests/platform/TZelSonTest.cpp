/*
 * Tests TZelSonTag, a tree of named tags with string values, and TZelSon, which holds one root tag
 * and saves or loads it as XML-like bytes. It also tests TZelSonText, which reads and writes an
 * indented text form of the same tree. The tag tests cover child order, lookup by exact name,
 * deletion, typed value setters and freeing a chain a million tags deep. The document tests
 * round-trip a tree through file, bytes and text, and check that plain values stay readable. They
 * also require every corrupt or hostile input to fail with an error and leave the root empty.
 */
#include "TZelSon.h"
#include "SonFixtures.h"
#include "TZelSonText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A document counts as empty when its root has no name, no value and no children; every failed
// load must leave it in that state.
bool IsEmpty(const TZelSon& ASon)
{
    return ASon.Root()->Name().isEmpty() && ASon.Root()->Value().isEmpty() && ASon.Root()->Count() == 0;
}
} // namespace

TEST(TZelSonTag, ChildrenKeepCreationOrderAndNavigate)
{
    TZelSonTag root(QStringLiteral("Root"), QString());
    TZelSonTag* a = root.CreateTag(QStringLiteral("Layer"), QStringLiteral("a"));
    TZelSonTag* b = root.CreateTag(QStringLiteral("Layer"), QStringLiteral("b"));
    TZelSonTag* c = root.CreateTag(QStringLiteral("Other"), QStringLiteral("c"));
    EXPECT_EQ(root.FirstTag(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(c->Next(), nullptr);
    EXPECT_EQ(root.Next(), nullptr);
    // FindTag returns the first child with that name, and the match is case-sensitive, as the next
    // line shows.
    EXPECT_EQ(root.FindTag(QStringLiteral("Layer")), a); // the first of that name
    EXPECT_EQ(root.FindTag(QStringLiteral("layer")), nullptr);
    EXPECT_EQ(root.FindValue(QStringLiteral("Other")), QStringLiteral("c"));
    // The second argument of FindValue is returned when no child has the name.
    EXPECT_EQ(root.FindValue(QStringLiteral("None"), QStringLiteral("d")), QStringLiteral("d"));

    // DeleteTag takes the pointer by reference and sets it to nullptr after removing the child.
    root.DeleteTag(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->Next(), c); // siblings after a deleted tag still navigate
    TZelSonTag stranger;
    TZelSonTag* foreign = stranger.CreateTag(QStringLiteral("X"));
    // foreign belongs to stranger, so root leaves it alive and root's own count stays at 2.
    root.DeleteTag(foreign); // not a child: nothing happens
    EXPECT_NE(foreign, nullptr);
    EXPECT_EQ(root.Count(), 2);

    // ClearTag removes the children only; the tag keeps its own name.
    root.ClearTag();
    EXPECT_EQ(root.FirstTag(), nullptr);
    EXPECT_EQ(root.Name(), QStringLiteral("Root"));
}

TEST(TZelSonTag, TypedValues)
{
    TZelSonTag root;
    // The float is widened to double before writing, so 0.1f shows its binary error, written with
    // a comma as the separator.
    EXPECT_EQ(root.AddSingle(QStringLiteral("A"), 0.1f)->Value(), QStringLiteral("0,100000001490116"));
    // The Boolean form writes true as -1; the Integer form would write 1.
    EXPECT_EQ(root.AddBool(QStringLiteral("B"), true, TZelBoolForm::Boolean)->Value(), QStringLiteral("-1"));
    EXPECT_EQ(root.AddColor(QStringLiteral("C"), 0xFF0000FFu)->AsColor(), 0xFF0000FFu);
    EXPECT_EQ(root.AddString(QStringLiteral("D"), QStringLiteral("1.5"))->AsFloat(), 1.5);
    // AsInt returns its argument when the value does not parse as an integer.
    EXPECT_EQ(root.AddString(QStringLiteral("E"), QStringLiteral("x"))->AsInt(100), 100);
}

TEST(TZelSonTag, VeryDeepTreeIsFreedWithoutRecursion)
{
    auto root = std::make_unique<TZelSonTag>();
    TZelSonTag* t = root.get();
    // Builds a chain one million tags deep; destroying it recursively would need one stack frame
    // per level.
    for (int i = 0; i < 1000000; ++i)
        t = t->CreateTag(QStringLiteral("D"));
    // The total is the root plus one million descendants.
    EXPECT_EQ(root->TotalCount(), 1000001);
    root.reset(); // must not overflow the stack
}

TEST(TZelSon, AwkwardTreeRoundTripsThroughFileAndText)
{
    TZelSon son;
    FillAwkwardTree(son);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Project.son"));
    ASSERT_TRUE(son.SaveTo(file));

    TZelSon loaded;
    ASSERT_TRUE(loaded.LoadFrom(file));
    // IsEqual compares the two trees as a whole, including their children.
    EXPECT_TRUE(loaded.Root()->IsEqual(*son.Root()));

    TZelSon fromText;
    QString error;
    // ToText followed by FromText must rebuild a tree equal to the original.
    ASSERT_TRUE(TZelSonText::FromText(TZelSonText::ToText(*son.Root()), fromText, &error)) << error.toStdString();
    EXPECT_TRUE(fromText.Root()->IsEqual(*son.Root()));

    // Saving again gives the same bytes: the format is stable.
    EXPECT_EQ(loaded.SaveToData(), son.SaveToData());
}

TEST(TZelSon, PlainFilesStayPlain)
{
    TZelSon son;
    son.Root()->SetName(QStringLiteral("TGR32_PageFormat"));
    son.Root()->AddInt(QStringLiteral("Width"), 1920);
    son.Root()->AddString(QStringLiteral("Caption"), QStringLiteral("Открытка A6"));
    const QByteArray data = son.SaveToData();
    EXPECT_TRUE(data.contains("<Width v=\"1920\"/>")) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("Открытка A6").toUtf8()));
    // In the hostile inputs below, x="1" appears only with backslash-escaped values; a plain value
    // like this must not take that form.
    EXPECT_FALSE(data.contains("x=\"1\""));
}

TEST(TZelSon, CorruptInputsFailAndLeaveTheDocumentEmpty)
{
    TZelSon good;
    FillAwkwardTree(good);
    good.Root()->ClearTag();
    // A control character in a value and a nested child give the truncation loop unusual content
    // and nesting to cut through.
    good.Root()->AddString(QStringLiteral("Ctl"), QStringLiteral("a\x01z"));
    good.Root()->CreateTag(QStringLiteral("Child"))->AddInt(QStringLiteral("X"), 1);
    const QByteArray valid = good.SaveToData();

    // Every truncation of a valid file is rejected.
    for (qsizetype n = 0; n < valid.size() - 1; ++n) {
        TZelSon son;
        // The root is named first, so a failed load is shown to clear earlier content rather than
        // merely leave a new document untouched.
        son.Root()->SetName(QStringLiteral("Previous"));
        const QByteArray cut = valid.left(n);
        // A cut that drops only trailing whitespace still holds the whole document, so it is
        // skipped instead of being expected to fail.
        if (cut.trimmed() == valid.trimmed())
            continue;
        EXPECT_FALSE(son.LoadFromData(cut)) << n;
        EXPECT_TRUE(IsEmpty(son)) << n;
    }

    // This builds 100001 nested open tags with no closers; loading it must fail with an error like
    // the other inputs.
    QByteArray deep = "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "<b>";
    const QByteArray hostile[] = {
        "",
        "not xml at all",
        "\xff\xfe\x00\x01garbage",
        "<a v=\"1\"><b/></a><c/>",                           // two roots
        "<a>text outside a value</a>",                       // text is not a value
        "<_ v=\"no name\"/>",                                // unnamed form without a name
        "<a x=\"1\" v=\"bad \\q escape\"/>",                 // broken escape
        "<a x=\"1\" v=\"cut \\u12\"/>",                      // short escape
        "<!DOCTYPE a [<!ENTITY e \"boom\">]><a v=\"&e;\"/>", // entity declarations
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",    // external reference
        "<a v=\"&undefined;\"/>",
        deep, // nesting far beyond any document
    };
    for (const QByteArray& bytes : hostile) {
        TZelSon son;
        QString error;
        EXPECT_FALSE(son.LoadFromData(bytes, &error)) << bytes.left(60).toStdString();
        // Every failure must also fill in the error text, not only return false.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(IsEmpty(son));
    }
}

TEST(TZelSon, FileErrors)
{
    QTemporaryDir dir;
    TZelSon son;
    QString error;
    EXPECT_FALSE(son.LoadFrom(dir.filePath(QStringLiteral("missing.son")), &error));
    // The error message names the file that could not be read.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.son")));

    son.Root()->SetName(QStringLiteral("R"));
    EXPECT_FALSE(son.SaveTo(dir.filePath(QStringLiteral("no/such/folder/x.son")), &error));

    // A save that succeeds replaces the file; the previous content is never half-overwritten.
    const QString file = dir.filePath(QStringLiteral("a.son"));
    ASSERT_TRUE(son.SaveTo(file));
    son.Root()->AddInt(QStringLiteral("N"), 5);
    // The second save replaces the existing file; reading it back shows the child N added in
    // between.
    ASSERT_TRUE(son.SaveTo(file));
    TZelSon back;
    ASSERT_TRUE(back.LoadFrom(file));
    EXPECT_EQ(back.Root()->FindValue(QStringLiteral("N")), QStringLiteral("5"));
}

TEST(TZelSonText, HandWrittenTextBuilds)
{
    // Exercises what the text form tolerates: a leading byte-order mark, # comments, mixed CRLF
    // and LF endings, a blank line, and spaces around = and the value. It also covers a quoted
    // value with a \n escape and an empty value after =. Four spaces per level nest Layers under
    // the root and TGR32_LayerText under Layers, while Index and Flag return to the root's
    // children.
    const QString text = QStringLiteral("\xFEFF# a page made by hand\r\n"
                                        "TGR32_CorePage\r\n"
                                        "\r\n"
                                        "    Caption   =   Обложка   \r\n"
                                        "    Layers\n"
                                        "        TGR32_LayerText\n"
                                        "            Text = \"Hello,\\nworld\"\n"
                                        "    Index = 2\n"
                                        "    Flag =\n");
    TZelSon son;
    QString error;
    ASSERT_TRUE(TZelSonText::FromText(text, son, &error)) << error.toStdString();
    const TZelSonTag* root = son.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("TGR32_CorePage"));
    ASSERT_EQ(root->Count(), 4);
    // The spaces around Caption's value are trimmed away.
    EXPECT_EQ(root->Tag(0)->Value(), QStringLiteral("Обложка"));
    EXPECT_EQ(root->Tag(1)->FirstTag()->FindValue(QStringLiteral("Text")), QStringLiteral("Hello,\nworld"));
    EXPECT_EQ(root->Tag(2)->Value(), QStringLiteral("2"));
    // Flag, with nothing after =, gets an empty value rather than an error.
    EXPECT_EQ(root->Tag(3)->Value(), QString());
}

TEST(TZelSonText, ErrorsNameTheLine)
{
    struct Case {
        const char* Text;
        const char* Line;
    };
    const Case cases[] = {
        {"", "line 1"},
        {"# only a comment\n", "line 1"},
        {"A\nB\n", "line 2"},               // second root
        {"  A\n", "line 1"},                // indented root
        {"A\n\tB\n", "line 2"},             // tab indentation
        {"A\n    B\n  C\n", "line 3"},      // dedent to a level no tag opened
        {"A\n  B = \"open\n", "line 2"},    // unclosed quote
        {"A\n  B = \"x\" y\n", "line 2"},   // text after the quote
        {"A\n  B = \"\\q\"\n", "line 2"},   // unknown escape
        {"A\n  B = \"\\u12\"\n", "line 2"}, // short \u
        {"A\n  \"B\" C\n", "line 2"},       // missing "="
    };
    for (const Case& c : cases) {
        TZelSon son;
        QString error;
        EXPECT_FALSE(TZelSonText::FromText(QString::fromUtf8(c.Text), son, &error)) << c.Text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Line))) << c.Text << " -> " << error.toStdString();
        EXPECT_TRUE(IsEmpty(son));
    }
}
