/*
 * Checks the built-in message table against itself, against sample texts, and against the shipped
 * language files. Entries() lists each section, key and built-in text. Find looks a message up by
 * key alone, so for a key repeated across sections one entry wins. Text resolves a key through a
 * TLangCatalog, falls back to the built-in text with a debug line when the catalog lacks it, and
 * returns the key itself when the key is unknown. The last test loads the English and Russian INI
 * files from Data/Lang beside the binary and compares their $Name$ placeholders.
 */
#include "LangTestSupport.h"
#include "TLangCatalog.h"
#include "TMessageCatalog.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QSet<QString> Placeholders(const QString& AText)
{
    // Static, so it is compiled once. It matches a dollar sign, letters and a dollar sign, such as
    // "$Count$".
    static const QRegularExpression pattern(QStringLiteral("\\$[A-Za-z]+\\$"));
    // A set, so a repeated placeholder counts once: "$Int$ of $Count$, $Count$" gives {$Count$,
    // $Int$}.
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(AText))
        found.insert(match.captured());
    return found;
}

QString Sorted(const QSet<QString>& ASet)
{
    // Sorting and joining gives a string that does not depend on order and prints readably on
    // mismatch, for example "$Count$,$IntPhoto$".
    QStringList list(ASet.begin(), ASet.end());
    list.sort();
    return list.join(u',');
}

} // namespace

TEST(MessageCatalog, EveryMessageHasOneEntryPerSectionAndABuiltInText)
{
    QSet<QString> seen;
    for (const TMessageCatalog::TEntry& entry : TMessageCatalog::Entries()) {
        // Only the section/key pair must be unique; the same key may appear in two sections.
        const QString id = entry.Section + u'/' + entry.Key;
        EXPECT_FALSE(seen.contains(id)) << id.toStdString() << " listed twice";
        seen.insert(id);
        // Built-in texts go through DecodeText, and the result must not be empty.
        EXPECT_FALSE(TLangCatalog::DecodeText(entry.BuiltIn).isEmpty()) << id.toStdString();
        // Find takes the key alone; for a repeated key this checks only the key of the entry
        // returned, not its section.
        EXPECT_EQ(TMessageCatalog::Find(entry.Key)->Key, entry.Key);
    }
    EXPECT_EQ(TMessageCatalog::Find(QStringLiteral("NO_SUCH_KEY")), nullptr);
}

TEST(MessageCatalog, BuiltInTextsAreTheProgramsOwn)
{
    // A sample across the sections, as the program shows them.
    const struct {
        const char* Section;
        const char* Key;
        const char* BuiltIn;
    } cases[] = {
        {"VERSION400", "LANG_WARNING", "Внимание"},
        {"VERSION400", "LANG_PROJECT_SAVEQUERY", "Проект был изменен. Сохранить изменения?"},
        {"VERSION400", "LANG_WIZARD_ADDED_LESS", "Рекомендуется добавить $Count$ фотографий."},
        {"VERSION400", "LANG_TEMPLATE_SIZE_MISMATCH", "Пропорции шаблона и проекта не совпадают. Продолжить?"},
        {"VERSION400", "GR32_LayersLockHint", "Некоторые слои заблокированы"},
        {"VERSION400", "REG_NAME_SHELL_2", "Изображения"},
        {"VERSION500", "PHOTOBOOK_COVER_SUBTITLE", "Subtitle Подзаголовок"},
        {"VERSION500", "LANG_PAGES_2", "страницы"},
        {"VERSION700", "LANG_FILE_BUSY",
         "Не удается открыть файл. Пожалуйста, закройте все программы которые его "
         "используют, либо выберите другой файл."},
        {"VERSION700", "CAPTION_DLGFIGURECUT_CLEAR_SELECTION", "Показать фон"},
        {"VERSION900", "MSG_MASK_FILL_1", "Очистить маску чёрным цветом?"},
        {"VERSION900", "CAPTION_MORE_OF_COUNT_PHOTO",
         "Вы добавили $IntPhoto$ фото (рекомендовано $Count$). Пожалуйста, удалите лишние фотографии."},
        {"VERSION935", "CAPTION_TEPMLATES_INDEXED_OF", "$Int$ из $Count$ шаблонов проиндексировано"},
        {"VERSION935", "CAPTION_EMPTY_LAYER", "(пусто)"},
        {"Filters", "TGR32_GausianBlurFilter", "Размытие"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // The keys and sections are ASCII, so Latin-1 is enough for them; the built-in texts are
        // Cyrillic and are read as UTF-8.
        const TMessageCatalog::TEntry* entry = TMessageCatalog::Find(QString::fromLatin1(c.Key));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Section, QString::fromLatin1(c.Section));
        // Compared with BuiltIn as stored, without DecodeText.
        EXPECT_EQ(entry->BuiltIn, QString::fromUtf8(c.BuiltIn));
    }
}

TEST(MessageCatalog, RepeatedKeysAreReadFromTheLaterSection)
{
    EXPECT_EQ(TMessageCatalog::Find(QStringLiteral("CAPTION_CLEAR"))->Section, QStringLiteral("VERSION935"));
    EXPECT_EQ(TMessageCatalog::Find(QStringLiteral("CAPTION_POPUP_PROPERTY_PHOTO_ADD"))->Section,
              QStringLiteral("VERSION935"));
    EXPECT_EQ(TMessageCatalog::Find(QStringLiteral("LANG_NEXT"))->Section, QStringLiteral("VERSION700"));

    // The earlier section's translation alone does not count: the later section decides, falling back to the
    // built-in text.
    TLangIni ini;
    // CAPTION_CLEAR appears only under VERSION900. Find places it in VERSION935, so the catalog
    // lookup misses it.
    ini.LoadFromData("[VERSION900]\nCAPTION_CLEAR=Clear (old)\n[VERSION935]\nCAPTION_SCALE_PROGRESS=Scaling...\n");
    TLangCatalog catalog;
    catalog.SetIni(ini);
    // Collects debug output while it lives, so the single missing-string message can be checked.
    TDebugCapture capture;
    EXPECT_EQ(TMessageCatalog::Text(QStringLiteral("CAPTION_CLEAR"), catalog), QStringLiteral("Очистить"));
    EXPECT_EQ(TMessageCatalog::Text(QStringLiteral("CAPTION_SCALE_PROGRESS"), catalog), QStringLiteral("Scaling..."));
    // Only one line, because the CAPTION_SCALE_PROGRESS lookup found its text and logged nothing.
    ASSERT_EQ(TDebugCapture::Lines().size(), 1);
    EXPECT_EQ(TDebugCapture::Lines()[0],
              QStringLiteral("Missing LANG-resource string: [VERSION935] CAPTION_CLEAR=Очистить"));

    EXPECT_EQ(TMessageCatalog::Text(QStringLiteral("NO_SUCH_KEY"), catalog), QStringLiteral("NO_SUCH_KEY"));
}

TEST(MessageCatalog, ShippedIniFilesHoldEveryMessageWithItsPlaceholders)
{
    // BinDir comes from the test support code; the INI files are looked up beside the test binary.
    const QString folder = BinDir() + QStringLiteral("/Data/Lang");
    for (const int language : {TLangCatalog::English, TLangCatalog::Russian}) {
        SCOPED_TRACE(TLangCatalog::IniFileName(language).toStdString());
        TLangCatalog catalog;
        catalog.SetIniFolder(folder);
        ASSERT_TRUE(catalog.LoadLanguage(language));
        for (const TMessageCatalog::TEntry& entry : TMessageCatalog::Entries()) {
            SCOPED_TRACE((entry.Section + u'/' + entry.Key).toStdString());
            // No value means the key is absent from the file; a key that is present but empty is
            // caught on the next line.
            const std::optional<QString> text = catalog.Text(entry.Section, entry.Key);
            ASSERT_TRUE(text.has_value()) << "missing";
            EXPECT_FALSE(text->isEmpty());
            // Only the set of placeholders must match, not their order or how often each appears.
            EXPECT_EQ(Sorted(Placeholders(*text)), Sorted(Placeholders(entry.BuiltIn)));
            // The Russian file carries the built-in texts themselves.
            if (language == TLangCatalog::Russian) {
                // The Russian file's text must equal the decoded built-in text, not the raw stored
                // form.
                EXPECT_EQ(*text, TLangCatalog::DecodeText(entry.BuiltIn));
            }
        }
    }
}
