/*
 * Tests application settings kept in an INI file through QSettings, and the window placement
 * worked out from stored values. The fixture points the global base and advance folders of
 * TManagerFolder into a temporary folder and restores them in TearDown, because theme folders are
 * stored as relative names and only ones found under either root are accepted. PlaceWindow takes
 * the stored values and a screen rectangle and is tested from a table. The other tests open
 * TPlimsorSettings on the same file several times, to show what survives reopening and how damaged
 * raw values written through Store fall back to defaults.
 */
#include "TManagerFolder.h"
#include "TPlimsorSettings.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Settings in an INI file of a temporary folder, never the user's own; the resource roots point into the same
// folder (restored afterwards), where "Language/Eng" and "Language/Rus" exist.
class PlimsorSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The global folders are saved before they are changed, so TearDown can give later tests
        // the original roots.
        FOldBase = TManagerFolder::Global().BaseFolder();
        FOldAdvance = TManagerFolder::Global().AdvanceFolder();
        QDir(FDir.path()).mkpath(QStringLiteral("base/Language/Eng"));
        QDir(FDir.path()).mkpath(QStringLiteral("base/Language/Rus"));
        // Skin/Mine exists only under the user root, so ThemeFoldersFoundInEitherDataFolder can
        // show that the second root is searched.
        QDir(FDir.path()).mkpath(QStringLiteral("user/Skin/Mine"));
        TManagerFolder::Global().SetBaseFolder({FDir.filePath(QStringLiteral("base"))});
        TManagerFolder::Global().SetAdvanceFolder({FDir.filePath(QStringLiteral("user"))});
        FIni = FDir.filePath(QStringLiteral("settings.ini"));
    }
    void TearDown() override
    {
        TManagerFolder::Global().SetBaseFolder(FOldBase);
        TManagerFolder::Global().SetAdvanceFolder(FOldAdvance);
    }
    // Writes raw values the way a damaged or hand-edited file would hold them.
    void Store(const QString& AKey, const QVariant& AValue)
    {
        // A separate QSettings writes the raw value and flushes it when destroyed, so each
        // TPlimsorSettings made afterwards reads it.
        QSettings raw(FIni, QSettings::IniFormat);
        raw.setValue(AKey, AValue);
    }

    QTemporaryDir FDir;
    QString FIni;
    QStringList FOldBase, FOldAdvance;
};

const QRect Screen(0, 0, 1920, 1080);

} // namespace

TEST(WindowPlacement, FollowsTheStoredValuesOnlyWhenTheyFitTheScreen)
{
    // The default window is 1344x768 centred on the 1920x1080 screen: (1920-1344)/2 = 288 and
    // (1080-768)/2 = 156.
    const QRect centred(288, 156, 1344, 768);
    struct Case {
        const char* Name;
        TStoredPlacement Stored;
        QRect Screen;
        TWindowPlacement Expected;
    };
    // The fields are State, Left, Top, Width, Height. State 2 or a size larger than the screen
    // gives the centred default, maximized. A missing bound, a negative size or an absurd position
    // gives the centred default, not maximized. Bounds that fit are shifted inside the screen:
    // left 1800 with width 800 becomes 1920-800 = 1120, and top 900 with height 600 becomes
    // 1080-600 = 480. On the second screen, left 100 is raised to that screen's left edge, 1920.
    const Case cases[] = {
        {"first run: no state", {}, Screen, {centred, true}},
        {"maximized state", {2, 10, 10, 800, 600}, Screen, {centred, true}},
        {"normal without bounds", {0, {}, {}, {}, {}}, Screen, {centred, false}},
        {"normal with three of four", {0, 10, 10, 800, {}}, Screen, {centred, false}},
        {"normal bounds kept", {0, 100, 50, 800, 600}, Screen, {{100, 50, 800, 600}, false}},
        {"larger than the screen", {0, 0, 0, 100000, 600}, Screen, {centred, true}},
        {"taller than the screen", {0, 0, 0, 800, 1081}, Screen, {centred, true}},
        {"exactly the screen", {0, 0, 0, 1920, 1080}, Screen, {{0, 0, 1920, 1080}, false}},
        {"left and top clamped in", {0, -500, -40, 800, 600}, Screen, {{0, 0, 800, 600}, false}},
        {"right and bottom clamped in", {0, 1800, 900, 800, 600}, Screen, {{1120, 480, 800, 600}, false}},
        {"negative size", {0, 10, 10, -800, 600}, Screen, {centred, false}},
        {"absurd position", {0, INT_MIN, 10, 800, 600}, Screen, {centred, false}},
        {"second screen to the right",
         {0, 100, 100, 800, 600},
         QRect(1920, 0, 1280, 1024),
         {{1920, 100, 800, 600}, false}},
        {"default on a small screen starts at its corner",
         {0, {}, {}, {}, {}},
         QRect(0, 0, 1024, 600),
         {{0, 0, 1344, 768}, false}},
    };
    for (const Case& c : cases) {
        const TWindowPlacement placement = PlaceWindow(c.Stored, c.Screen);
        EXPECT_EQ(placement.Bounds, c.Expected.Bounds) << c.Name;
        EXPECT_EQ(placement.Maximized, c.Expected.Maximized) << c.Name;
    }
}

TEST_F(PlimsorSettings, DefaultsWhenMissingOrDamaged)
{
    {
        TPlimsorSettings settings(FIni);
        // Defaults come back spelled as shown, with backslashes in most names but a forward slash
        // in the skin.
        EXPECT_EQ(settings.Language(), QStringLiteral("Language\\Eng"));
        EXPECT_EQ(settings.Skin(), QStringLiteral("Skin/Light"));
        EXPECT_EQ(settings.Marker(), QStringLiteral("Marker\\Classic"));
        EXPECT_EQ(settings.Cursor(), QStringLiteral("Cursor\\Standart"));
        EXPECT_EQ(settings.Icon(), QStringLiteral("Icon\\Standart"));
        EXPECT_EQ(settings.AutosaveMinutes(), 5);
        EXPECT_TRUE(settings.IsFirstRun());
        EXPECT_FALSE(settings.StoredPlacement().State.has_value());
    }
    // Folders that exist nowhere, climb out or are absolute; sizes that are text or lists.
    for (const QVariant& bad :
         {QVariant(QStringLiteral("Language/Klingon")), QVariant(QStringLiteral("../Language/Eng")),
          QVariant(QStringLiteral("/etc")), QVariant(QStringLiteral("C:\\Windows")),
          QVariant(QStringList{QStringLiteral("Language"), QStringLiteral("Eng")}), QVariant(QString())}) {
        // Names found under neither root, names that climb out, absolute paths, lists and empty
        // strings all fall back to the default language.
        Store(QStringLiteral("Language"), bad);
        EXPECT_EQ(TPlimsorSettings(FIni).Language(), QStringLiteral("Language\\Eng")) << bad.toString().toStdString();
    }
    // Values are read from text: "0" and " 40 " (trimmed) are accepted, while "wide", a list and a
    // number beyond the int range are left unset.
    Store(QStringLiteral("MainForm_WS"), QStringLiteral("0"));
    Store(QStringLiteral("MainForm_W"), QStringLiteral("wide"));
    Store(QStringLiteral("MainForm_H"), QStringList{QStringLiteral("1"), QStringLiteral("2")});
    Store(QStringLiteral("MainForm_L"), QStringLiteral("99999999999"));
    Store(QStringLiteral("MainForm_T"), QStringLiteral(" 40 "));
    const TStoredPlacement stored = TPlimsorSettings(FIni).StoredPlacement();
    EXPECT_EQ(stored.State, 0);
    EXPECT_FALSE(stored.Width.has_value());
    EXPECT_FALSE(stored.Height.has_value());
    EXPECT_FALSE(stored.Left.has_value());
    EXPECT_EQ(stored.Top, 40);
    for (const char* bad : {"-3", "100000", "soon"}) {
        Store(QStringLiteral("AutosaveMinutes"), QString::fromUtf8(bad));
        EXPECT_EQ(TPlimsorSettings(FIni).AutosaveMinutes(), 5) << bad;
    }
    Store(QStringLiteral("AutosaveMinutes"), QStringLiteral("0"));
    EXPECT_EQ(TPlimsorSettings(FIni).AutosaveMinutes(), 0);
}

TEST_F(PlimsorSettings, ThemeFoldersFoundInEitherDataFolder)
{
    TPlimsorSettings settings(FIni);
    // Either separator is accepted, and the name is returned as it was set.
    settings.SetLanguage(QStringLiteral("Language/Rus"));
    settings.SetSkin(QStringLiteral("Skin\\Mine")); // only in the user's folder
    EXPECT_EQ(settings.Language(), QStringLiteral("Language/Rus"));
    EXPECT_EQ(settings.Skin(), QStringLiteral("Skin\\Mine"));
}

TEST_F(PlimsorSettings, PlacementAndRunsSurviveARestart)
{
    {
        TPlimsorSettings settings(FIni);
        // BeginRun raises the stored run count and returns it, so the first run returns 1.
        EXPECT_EQ(settings.BeginRun(), 1);
        settings.WritePlacement(false, QRect(30, 40, 900, 700));
        settings.EndRun();
    }
    {
        TPlimsorSettings settings(FIni);
        EXPECT_FALSE(settings.IsFirstRun());
        EXPECT_EQ(settings.BeginRun(), 2);
        EXPECT_EQ(PlaceWindow(settings.StoredPlacement(), Screen), (TWindowPlacement{QRect(30, 40, 900, 700), false}));
        // Closed maximized (or minimized): state 2, the normal bounds kept for later.
        settings.WritePlacement(true, QRect(30, 40, 1000, 700));
        settings.EndRun();
    }
    TPlimsorSettings settings(FIni);
    EXPECT_EQ(settings.BeginRun(), 3);
    EXPECT_TRUE(PlaceWindow(settings.StoredPlacement(), Screen).Maximized);
    EXPECT_EQ(settings.StoredPlacement().Width, 1000);

    // Unreadable or non-positive counts start again at 1, and INT_MAX stays INT_MAX instead of
    // overflowing.
    for (const auto& [stored, expected] : {std::pair{"-7", 1}, {"0", 1}, {"x", 1}, {"2147483647", INT_MAX}}) {
        Store(QStringLiteral("Runs"), QString::fromUtf8(stored));
        EXPECT_EQ(TPlimsorSettings(FIni).BeginRun(), expected) << stored;
    }
}

TEST_F(PlimsorSettings, VersionDateRewrittenOnlyWhenTheVersionChanges)
{
    const QDate first(2026, 3, 1), later(2026, 3, 15);
    TPlimsorSettings settings(FIni);
    // The first note records the date; noting the same version again returns false and keeps that
    // date.
    EXPECT_TRUE(settings.NoteVersion(first));
    EXPECT_FALSE(settings.NoteVersion(later));
    EXPECT_EQ(settings.LastVersionDate(later), first);
    // A stored minor version of 34 differs from the program's version, so the next NoteVersion
    // rewrites the date and stores major 9 and minor 35.
    Store(QStringLiteral("last_minor"), 34);
    TPlimsorSettings upgraded(FIni);
    EXPECT_TRUE(upgraded.NoteVersion(later));
    EXPECT_EQ(upgraded.LastVersionDate(), later);
    EXPECT_EQ(upgraded.Settings().value(QStringLiteral("last_major")).toInt(), 9);
    EXPECT_EQ(upgraded.Settings().value(QStringLiteral("last_minor")).toInt(), 35);
    Store(QStringLiteral("last_version_date"), QStringLiteral("yesterday"));
    EXPECT_EQ(TPlimsorSettings(FIni).LastVersionDate(later), later);
}

TEST_F(PlimsorSettings, CustomColorsRoundTripAndSkipDamagedLines)
{
    std::array<uint32_t, 16> colors;
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = 0xFF000000u | uint32_t(i * 0x0F0F0F);
    // Entry 3 is written as "ColorD=ABCDEF": letters count from A for index 0, and the alpha byte
    // is left out of the text.
    colors[3] = 0xFFABCDEFu;
    {
        TPlimsorSettings settings(FIni);
        settings.SetCustomColors(colors);
        EXPECT_TRUE(settings.Settings()
                        .value(QStringLiteral("CustomColors"))
                        .toString()
                        .contains(QStringLiteral("ColorD=ABCDEF")));
    }
    EXPECT_EQ(TPlimsorSettings(FIni).CustomColors(), colors);

    // ColorB=00FF00 gives read[1] with 0xFF alpha added. ColorZ is out of range and junk has no
    // '=', so both are skipped. GGGGGG is not hex and "1234" is too short, so read[2] and read[3]
    // stay opaque black.
    Store(QStringLiteral("CustomColors"),
          QStringLiteral("ColorB=00FF00\nColorZ=123456\nColorC=GGGGGG\njunk\nColorD=1234"));
    const std::array<uint32_t, 16> read = TPlimsorSettings(FIni).CustomColors();
    EXPECT_EQ(read[1], 0xFF00FF00u);
    EXPECT_EQ(read[2], 0xFF000000u);
    EXPECT_EQ(read[3], 0xFF000000u);
}
