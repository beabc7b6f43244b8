/*
 * Tests for TLangIni, the INI reader that feeds the language catalog: its parsing rules, the text
 * encodings it accepts, and loading from files. SampleIni packs many edge cases into one document.
 * A table of section and key lookups then checks how each line was read, followed by checks on the
 * order of sections and of entries.
 */
#include "LangTestSupport.h"
#include "TLangIni.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <optional>

namespace {

// Each line exercises one rule. Lines starting with ";" or "#" after spaces are comments. A key
// before any section belongs to none. A key repeated in another case keeps its first value. A line
// without "=" or with an empty key is skipped. A header with text after "]" gets its trimmed name.
// A later header differing only in case reopens the first section.
const char* const SampleIni = "; comment\n"
                              "orphan=before any section\n"
                              "[VERSION400]\n"
                              "LANG_WARNING = Warning  \r\n"
                              "  # another comment\n"
                              "lang_warning=second spelling is ignored\n"
                              "LANG_EQUALS=a=b\n"
                              "no equals sign here\n"
                              "=no key\n"
                              "LANG_EMPTY=\n"
                              "[ WPlimsorMain ] trailing text\n"
                              "WPlimsorMain.Caption=Plimsor\n"
                              "WPlimsorMain.Combo.items[2]=Third\n"
                              "Path/With%Odd.Chars=kept\n"
                              "[version400]\n"
                              "LANG_LATER=joins the first section\n"
                              "LANG_WARNING=not replaced\n";

} // namespace

TEST(LangIni, ReadsSectionsAndKeysLikeWindowsProfileFiles)
{
    TLangIni ini;
    ini.LoadFromData(QByteArray(SampleIni));

    // Value returns std::optional, so an empty value (QString()) and an absent key (nullopt) can
    // be told apart.
    struct {
        const char* Section;
        const char* Key;
        std::optional<QString> Value;
    } const cases[] = {
        {"VERSION400", "LANG_WARNING", QStringLiteral("Warning")}, // trimmed, CR dropped, first spelling wins
        {"version400", "Lang_Warning", QStringLiteral("Warning")}, // sections and keys ignore case
        {"VERSION400", "LANG_EQUALS", QStringLiteral("a=b")},      // split at the first "="
        {"VERSION400", "LANG_EMPTY", QString()},                   // present but empty
        {"VERSION400", "LANG_LATER", QStringLiteral("joins the first section")},
        {"VERSION400", "no equals sign here", std::nullopt},
        {"VERSION400", "orphan", std::nullopt},
        {"WPlimsorMain", "WPlimsorMain.Caption", QStringLiteral("Plimsor")},
        {"WPLIMSORMAIN", "wplimsormain.combo.ITEMS[2]", QStringLiteral("Third")},
        {"WPlimsorMain", "Path/With%Odd.Chars", QStringLiteral("kept")},
        {"Missing", "LANG_WARNING", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Section) + " / " + c.Key);
        EXPECT_EQ(ini.Value(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key)), c.Value);
    }
    // Sections appear in first-seen order with their first spelling, so "[version400]" adds no new
    // section.
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("VERSION400"), QStringLiteral("WPlimsorMain")}));
    // Keys come in file order with repeats left out. LANG_LATER, from the reopened section, is
    // appended at the end.
    const QList<TLangIni::TEntry> entries = ini.Entries(QStringLiteral("VERSION400"));
    QStringList keys;
    for (const TLangIni::TEntry& entry : entries)
        keys.append(entry.Key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("LANG_WARNING"), QStringLiteral("LANG_EQUALS"),
                                 QStringLiteral("LANG_EMPTY"), QStringLiteral("LANG_LATER")}));
}

// The same text as UTF-8 without a byte-order mark, UTF-8 with the EF BB BF mark, and UTF-16
// little-endian with its mark must all give the Cyrillic value.
TEST(LangIni, DecodesUtf8WithOrWithoutMarkAndUtf16WithMark)
{
    const QString text = QStringLiteral("[VERSION400]\r\nLANG_WARNING=Внимание\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray variants[] = {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16.encode(text)};
    for (const QByteArray& data : variants) {
        TLangIni ini;
        ini.LoadFromData(data);
        EXPECT_EQ(ini.Value(QStringLiteral("VERSION400"), QStringLiteral("LANG_WARNING")), QStringLiteral("Внимание"));
    }
}

// Loading a file replaces the earlier content instead of merging with it. A failed load sets the
// error text and leaves the reader empty with no file name.
TEST(LangIni, MissingFileLeavesItEmptyAndAReloadReplacesEverything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("English.ini"));
    TLangIni ini;
    WriteLangFile(path, "[A]\nx=1\n");
    ASSERT_TRUE(ini.LoadFromFile(path));
    EXPECT_EQ(ini.FileName(), path);

    WriteLangFile(path, "[B]\ny=2\n");
    ASSERT_TRUE(ini.LoadFromFile(path));
    EXPECT_FALSE(ini.HasSection(QStringLiteral("A")));
    EXPECT_EQ(ini.Value(QStringLiteral("B"), QStringLiteral("y")), QStringLiteral("2"));

    QString error;
    // French.ini was never written, so this load fails.
    EXPECT_FALSE(ini.LoadFromFile(dir.filePath(QStringLiteral("French.ini")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_TRUE(ini.FileName().isEmpty());
}
