/*
 * Checks three helpers against the built data folder: registering the program with the desktop,
 * finding help pages, and storing the colour dialog's custom colours. For the desktop, ExecQuote
 * escapes a program path for an Exec line. DesktopEntry rewrites a template entry around that
 * path, and RegisterForUser writes the entry, the file types and the icons under a given home
 * folder. RegisterForUser returns the files it wrote, which lets the test see that a second run
 * writes nothing and a later change rewrites only what differs. Help pages are looked up by
 * language key with English as the fallback, and colours make a round trip through a settings
 * file.
 */
#include "TDesktopIntegration.h"
#include "TManagerFolder.h"
#include "TPlimsorHelp.h"
#include "TPlimsorSettings.h"
#include "TZelColorDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The desktop templates and icons that the registration copies from, under the build output.
const QString DesktopFolder = QStringLiteral(PLIMSOR_BIN_DIR "/Data/desktop");

// Returns an empty string when the file cannot be opened, so a later contains() check fails
// instead of throwing.
QString Read(const QString& AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Quote, dollar, backtick and backslash get a backslash inside the quotes, and percent is doubled.
// Spaces, semicolons and tildes pass unchanged inside the quotes. Worked example: back\slash
// becomes back\\slash after quoting, then back\\\\slash once every backslash is doubled again.
TEST(DesktopIntegration, ExecLineQuotesEveryCharacterThePathHolds)
{
    struct Case {
        const char* Program;
        const char* Exec;
    };
    // As the file holds it: the desktop entry's quoting, then its string escapes (every backslash doubled).
    const Case cases[] = {
        {"/usr/bin/plimsor", R"("/usr/bin/plimsor")"},
        {"/home/a b/plimsor", R"("/home/a b/plimsor")"},
        {"/opt/$HOME/`id`/plimsor", R"("/opt/\\$HOME/\\`id\\`/plimsor")"},
        {"/opt/say \"hi\"/plimsor", R"("/opt/say \\"hi\\"/plimsor")"},
        {"/opt/back\\slash/plimsor", R"("/opt/back\\\\slash/plimsor")"},
        {"/opt/100%u/plimsor", R"("/opt/100%%u/plimsor")"},
        {"/opt/x;rm -rf ~/plimsor", R"("/opt/x;rm -rf ~/plimsor")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDesktopIntegration::ExecQuote(QString::fromUtf8(c.Program)).toStdString(), c.Exec) << c.Program;

    // Exec's program is replaced by the quoted path while %f is kept, and the TryExec line is
    // dropped.
    const QString entry = QStringLiteral("[Desktop Entry]\nExec=plimsor %f\nTryExec=plimsor\nIcon=plimsor\n");
    EXPECT_EQ(TDesktopIntegration::DesktopEntry(entry, QStringLiteral("/b/plimsor")),
              QStringLiteral("[Desktop Entry]\nExec=\"/b/plimsor\" %f\nIcon=plimsor\n"));
    // A path holding a newline could add a line to the entry, so no entry is produced.
    EXPECT_FALSE(TDesktopIntegration::DesktopEntry(entry, QStringLiteral("/b/x\nExec=evil")).has_value());
    // A name with no folder is refused as well.
    EXPECT_FALSE(TDesktopIntegration::DesktopEntry(entry, QStringLiteral("plimsor")).has_value());
}

// A program run from its build folder registers its file types for the user: written once, then left alone until
// something differs.
TEST(DesktopIntegration, RegistersForTheUserOnlyWhatIsMissingOrChanged)
{
    ASSERT_TRUE(QFileInfo(DesktopFolder + QStringLiteral("/plimsor.desktop")).isFile());
    // The temporary folder stands as the user's data home and is removed when the test ends.
    QTemporaryDir home;
    const QString program = QStringLiteral("/opt/my apps/plimsor");
    const std::optional<QStringList> first =
        TDesktopIntegration::RegisterForUser(DesktopFolder, home.path(), program, false);
    ASSERT_TRUE(first.has_value());
    const QString entry = home.filePath(QStringLiteral("applications/plimsor.desktop"));
    const QString mime = home.filePath(QStringLiteral("mime/packages/plimsor.xml"));
    const QString icon = home.filePath(QStringLiteral("icons/hicolor/48x48/apps/plimsor.png"));
    const QString projectIcon =
        home.filePath(QStringLiteral("icons/hicolor/256x256/mimetypes/application-x-plimsor-project.png"));
    // The first run reports every file it wrote: the entry, the file types and both icons.
    for (const QString& file : {entry, mime, icon, projectIcon})
        EXPECT_TRUE(first->contains(file)) << file.toStdString();
    EXPECT_TRUE(Read(entry).contains(QStringLiteral("\nExec=\"/opt/my apps/plimsor\" %f\n")));
    EXPECT_TRUE(
        Read(entry).contains(QStringLiteral("MimeType=application/x-plimsor-project;application/x-plimsor-template;")));
    EXPECT_TRUE(Read(mime).contains(QStringLiteral("<glob pattern=\"*.zpj\"")));
    EXPECT_TRUE(Read(mime).contains(QStringLiteral("<glob pattern=\"*.ztm\"")));
    EXPECT_EQ(QImage(icon).size(), QSize(48, 48));

    // With nothing changed, a second run succeeds and reports an empty list, which is distinct
    // from the failure value.
    const std::optional<QStringList> again =
        TDesktopIntegration::RegisterForUser(DesktopFolder, home.path(), program, false);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->isEmpty());

    // A damaged icon and a moved program: only those files are written again.
    {
        QFile damaged(icon);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("x");
    }
    const std::optional<QStringList> moved =
        TDesktopIntegration::RegisterForUser(DesktopFolder, home.path(), QStringLiteral("/elsewhere/plimsor"), false);
    ASSERT_TRUE(moved.has_value());
    // Rewriting the icon and moving the program touch exactly the entry and the icon; the file
    // types and the project icon stay as written.
    EXPECT_EQ(QSet<QString>(moved->begin(), moved->end()), (QSet<QString>{entry, icon}));
}

TEST(PlimsorHelp, PagesOfTheLanguageWithEnglishAsFallback)
{
    // The global base folder is swapped for the build data and restored before any check runs, so
    // the later expectations leave it as it was.
    const QStringList oldBase = TManagerFolder::Global().BaseFolder();
    TManagerFolder::Global().SetBaseFolder({QStringLiteral(PLIMSOR_BIN_DIR "/Data")});
    // The key may use a backslash; both Rus and Eng select their own help folders, and an unknown
    // language falls back to English.
    const QString russian = TPlimsorHelp::PageFile(QStringLiteral("Language\\Rus"));
    const QString english = TPlimsorHelp::PageFile(QStringLiteral("Language/Eng"), QStringLiteral("shortcuts.html"));
    const QString unknown = TPlimsorHelp::PageFile(QStringLiteral("Language/Fr"));
    // A page name that climbs out of the help folder yields an empty path.
    const QString outside =
        TPlimsorHelp::PageFile(QStringLiteral("Language/Eng"), QStringLiteral("../../Config/Env.son"));
    const QUrl url = TPlimsorHelp::PageUrl(QStringLiteral("Language/Eng"));
    TManagerFolder::Global().SetBaseFolder(oldBase);

    EXPECT_TRUE(russian.endsWith(QStringLiteral("Help/ru/index.html"))) << russian.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("Help/en/shortcuts.html"))) << english.toStdString();
    EXPECT_TRUE(unknown.endsWith(QStringLiteral("Help/en/index.html"))) << unknown.toStdString();
    EXPECT_TRUE(outside.isEmpty());
    EXPECT_TRUE(url.isLocalFile());
    // Every page the pages link to exists.
    for (const QString& page :
         {QStringLiteral("index.html"), QStringLiteral("editor.html"), QStringLiteral("shortcuts.html")})
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")})
            EXPECT_TRUE(QFileInfo(QStringLiteral(PLIMSOR_BIN_DIR "/Data/Help/") + language + u'/' + page).isFile())
                << language.toStdString() << '/' << page.toStdString();
}

// The custom colours of one colour dialog come back in the next, through the settings.
TEST(ZelColorDialog, CustomColorsGoThroughTheSettings)
{
    // The settings file lives in a temporary folder, so the test never touches the user's
    // settings.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        TPlimsorSettings settings(ini);
        // Slot 15 is the last of the colour dialog's 16 custom colours; slot 2 is one in the
        // middle.
        QColorDialog::setCustomColor(2, QColor(0x12, 0x34, 0x56));
        QColorDialog::setCustomColor(15, QColor(0xFE, 0xDC, 0xBA));
        TZelColorDialog::WriteCustomColors(settings);
    }
    // Both slots are overwritten with white, so the reads below must actually restore the saved
    // values.
    QColorDialog::setCustomColor(2, Qt::white);
    QColorDialog::setCustomColor(15, Qt::white);
    TPlimsorSettings settings(ini);
    TZelColorDialog::ReadCustomColors(settings);
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(0xFE, 0xDC, 0xBA));
}
