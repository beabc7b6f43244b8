/*
 * Tests for TLangCatalog, which maps language numbers and folder paths to INI files and looks up
 * messages that fall back to built-in text. Catalogs come either from INI text in memory, parsed
 * by TLangIni and passed in with SetIni, or from files written into a temporary folder and loaded
 * with SetIniFolder and then LoadLanguage or LoadLanguageOfFolder. TDebugCapture records debug
 * output, so the tests can check which lookups report a missing string and which stay silent.
 */
#include "LangTestSupport.h"
#include "TLangCatalog.h"

#include <QTemporaryDir>

#include <optional>

namespace {

// Parses the bytes as an INI document and hands a copy to a fresh catalog, so lookups can be
// checked without touching the disk.
TLangCatalog CatalogWith(const QByteArray& AIni)
{
    TLangIni ini;
    ini.LoadFromData(AIni);
    TLangCatalog catalog;
    catalog.SetIni(ini);
    return catalog;
}

// Most lookups below use this section; the one exception checks what happens when a section is
// absent.
const QString Section = QStringLiteral("VERSION400");

} // namespace

// The numbers 0 to 6 and 999 each have their own file. Every other number, including negatives and
// the neighbours 998 and 1000, falls back to English.ini.
TEST(LangCatalog, IniFileNameByLanguageNumber)
{
    const struct {
        int Language;
        const char* File;
    } cases[] = {{0, "English.ini"}, {1, "French.ini"},   {2, "German.ini"},    {3, "Italian.ini"},
                 {4, "Polish.ini"},  {5, "Russian.ini"},  {6, "Spanish.ini"},   {999, "Custom.ini"},
                 {7, "English.ini"}, {-1, "English.ini"}, {998, "English.ini"}, {1000, "English.ini"}};
    for (const auto& c : cases)
        EXPECT_EQ(TLangCatalog::IniFileName(c.Language), QString::fromLatin1(c.File)) << c.Language;
}

// A path names a language only when its last folder is a known short code directly below a folder
// called Language. One trailing separator is allowed, case is ignored, and either separator works.
// Full names such as "English", unknown codes such as "De", a deeper folder, a parent such as
// "MyLanguage" and a bare code all give no language.
TEST(LangCatalog, LanguageOfFolder)
{
    const struct {
        const char* Folder;
        std::optional<int> Language;
    } cases[] = {
        {"Language\\Eng", TLangCatalog::English},
        {"Language\\Eng\\", TLangCatalog::English},
        {"language/eng", TLangCatalog::English},
        {"LANGUAGE/ENG/", TLangCatalog::English},
        {"Language\\Fr", TLangCatalog::French},
        {"Language\\Rus", TLangCatalog::Russian},
        {"C:\\Program Files\\Plimsor\\Data\\Language\\Rus\\", TLangCatalog::Russian},
        {"/opt/plimsor/Data/Language/fr", TLangCatalog::French},
        {"Language\\De", std::nullopt},
        {"Language\\English", std::nullopt},
        {"MyLanguage\\Eng", std::nullopt},
        {"Language\\Eng\\Old", std::nullopt},
        {"Eng", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLangCatalog::LanguageOfFolder(QString::fromUtf8(c.Folder)), c.Language) << c.Folder;
}

// In a stored value, "||" becomes a newline and the ends are trimmed. The key "padded" finds
// PADDED, so keys ignore case. Text between $ signs is returned untouched.
TEST(LangCatalog, MessageDecodesLineBreaksAndTrims)
{
    const TLangCatalog catalog = CatalogWith("[VERSION400]\n"
                                             "TWO_LINES=First line||Second line\n"
                                             "PADDED=  ||Padded||  \n"
                                             "PLACEHOLDER=Add $Count$ photos.\n");
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("TWO_LINES"), QStringLiteral("x")),
              QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("padded"), QStringLiteral("x")), QStringLiteral("Padded"));
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("PLACEHOLDER"), QStringLiteral("x")),
              QStringLiteral("Add $Count$ photos."));
}

TEST(LangCatalog, MissingMessageIsReportedAndFallsBackToTheBuiltInText)
{
    // The key is absent, so Message returns the default, decoded and trimmed the same way as
    // stored text.
    const TLangCatalog catalog = CatalogWith("[VERSION400]\nOTHER=x\n");
    TDebugCapture capture;
    // The reported line keeps the raw default, spaces and "||" included, while the returned text
    // is cleaned.
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("LANG_WARNING"), QStringLiteral(" Внимание||сейчас ")),
              QStringLiteral("Внимание\nсейчас"));
    ASSERT_EQ(TDebugCapture::Lines().size(), 1);
    EXPECT_EQ(TDebugCapture::Lines()[0],
              QStringLiteral("Missing LANG-resource string: [VERSION400] LANG_WARNING= Внимание||сейчас "));

    // A section that is absent altogether is the same case.
    EXPECT_EQ(
        catalog.Message(QStringLiteral("VERSION935"), QStringLiteral("CAPTION_CLEAR"), QStringLiteral("Очистить")),
        QStringLiteral("Очистить"));
    // The absent section adds one more report, so each missing lookup logs exactly one line.
    EXPECT_EQ(TDebugCapture::Lines().size(), 2);
}

TEST(LangCatalog, EmptyMessageFallsBackToTheBuiltInText)
{
    // Both keys exist, but their values decode to nothing.
    const TLangCatalog catalog = CatalogWith("[VERSION400]\nEMPTY=\nBLANK=  ||  \n");
    TDebugCapture capture;
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("EMPTY"), QStringLiteral("Пусто")), QStringLiteral("Пусто"));
    // "||" alone decodes to a line break, which trimming removes: still empty.
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("BLANK"), QStringLiteral("Пусто")), QStringLiteral("Пусто"));
    EXPECT_TRUE(TDebugCapture::Lines().isEmpty()) << "the key exists, so nothing is missing";

    // Text separates the two cases that Message hides: an empty value gives an empty string, and
    // an absent key gives no value at all.
    EXPECT_EQ(catalog.Text(Section, QStringLiteral("EMPTY")), QString());
    EXPECT_EQ(catalog.Text(Section, QStringLiteral("ABSENT")), std::nullopt);
}

// With no INI set, a lookup returns its default and logs nothing. Missing-string reports appear
// only once a file is loaded.
TEST(LangCatalog, WithoutAnIniFileBuiltInTextsApplySilently)
{
    TLangCatalog catalog;
    TDebugCapture capture;
    EXPECT_EQ(catalog.Message(Section, QStringLiteral("LANG_WARNING"), QStringLiteral("Внимание")),
              QStringLiteral("Внимание"));
    EXPECT_TRUE(TDebugCapture::Lines().isEmpty());
}

// Each load reads the file again. Between loads, lookups use the copy held in memory.
TEST(LangCatalog, LoadsTheIniFileOfTheLanguageFolderOncePerChange)
{
    QTemporaryDir dir;
    WriteLangFile(dir.filePath(QStringLiteral("English.ini")), "[VERSION400]\nLANG_WARNING=Warning\n");
    WriteLangFile(dir.filePath(QStringLiteral("French.ini")), "[VERSION400]\nLANG_WARNING=Attention\n");
    TLangCatalog catalog;
    catalog.SetIniFolder(dir.path());
    const auto warning = [&] {
        return catalog.Message(Section, QStringLiteral("LANG_WARNING"), QStringLiteral("Внимание"));
    };

    // The folder maps to the French number, and that number's file is loaded from the INI folder.
    ASSERT_TRUE(catalog.LoadLanguageOfFolder(QStringLiteral("Language\\Fr")));
    EXPECT_EQ(catalog.Language(), TLangCatalog::French);
    EXPECT_EQ(warning(), QStringLiteral("Attention"));

    // Held in memory: the file changing on disk changes nothing until the language is loaded again.
    WriteLangFile(dir.filePath(QStringLiteral("French.ini")), "[VERSION400]\nLANG_WARNING=Avertissement\n");
    EXPECT_EQ(warning(), QStringLiteral("Attention"));
    ASSERT_TRUE(catalog.LoadLanguage(TLangCatalog::French));
    EXPECT_EQ(warning(), QStringLiteral("Avertissement"));

    // 42 is not a known number, so it maps to English.ini, which exists and loads.
    ASSERT_TRUE(catalog.LoadLanguage(42));
    EXPECT_EQ(warning(), QStringLiteral("Warning"));

    // A folder without an INI file, or a language whose file is missing: the built-in texts come back.
    EXPECT_FALSE(catalog.LoadLanguageOfFolder(QStringLiteral("Language\\De")));
    // "De" names no language, so the load fails and drops the French file: there is no INI, the
    // language is NoLanguage, and defaults apply again.
    EXPECT_FALSE(catalog.HasIni());
    EXPECT_EQ(catalog.Language(), TLangCatalog::NoLanguage);
    EXPECT_EQ(warning(), QStringLiteral("Внимание"));

    // Rus is a known language, but Russian.ini was never written, so loading it fails and also
    // drops the English file loaded just before.
    ASSERT_TRUE(catalog.LoadLanguage(TLangCatalog::English));
    EXPECT_FALSE(catalog.LoadLanguageOfFolder(QStringLiteral("Language/Rus")));
    EXPECT_FALSE(catalog.HasIni());
    EXPECT_EQ(warning(), QStringLiteral("Внимание"));
}
