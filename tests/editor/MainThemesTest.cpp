#include "PrefsFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CoreProject.h"
#include "TGR32_ZelProjectView.h"
#include "TMainThemes.h"
#include "TSkinApplier.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

namespace {

class MainThemesTest : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        ASSERT_TRUE(TZel_Lang::Instance().LoadSon(DataFolder() + QStringLiteral("/Language/Rus/Language.son")));
        Options = Window.menuBar()->addMenu(QStringLiteral("Настройки"));
        // What the window's re-initialisation does as far as the menus see it: the language document of the setting.
        Themes.Attach(&Window, Options, [this] {
            ++Reinits;
            TZel_Lang::Instance().LoadSon(DataFolder() + u'/' + TMainThemes::Folder(TMainThemes::tkLanguage) +
                                          QStringLiteral("/Language.son"));
        });
    }

    // Caption and check mark of every item of a theme menu.
    QStringList Items(TMainThemes::TKind AKind) const
    {
        QStringList items;
        for (QAction* action : Themes.Menu(AKind)->actions())
            items.append(action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()));
        return items;
    }

    QAction* Item(TMainThemes::TKind AKind, const QString& AFolder) const
    {
        for (QAction* action : Themes.Menu(AKind)->actions())
            if (action->data().toString() == AFolder)
                return action;
        return nullptr;
    }

    QMainWindow Window;
    QMenu* Options = nullptr;
    TMainThemes Themes;
    int Reinits = 0;
};

// One item per folder of the installation, captioned from "ManagerFolder" (the folder's name where it has no entry),
// the current setting checked whatever its case and separators.
TEST_F(MainThemesTest, ItemsComeFromTheFoldersAndTheSettingIsChecked)
{
    EXPECT_EQ(Themes.SettingsAction()->text(), QStringLiteral("Параметры программы..."));
    EXPECT_FALSE(Themes.SettingsAction()->isEnabled()) << "no project view given";
    EXPECT_EQ(Items(TMainThemes::tkLanguage), QStringList({"English *", "Русский"})) << "defaults";
    EXPECT_EQ(Items(TMainThemes::tkSkin), QStringList({"Тёмная", "Светлая *"}));
    EXPECT_EQ(Items(TMainThemes::tkMarker), QStringList({"Классические *"}));

    QTemporaryDir extra;
    ASSERT_TRUE(QDir().mkpath(extra.filePath(QStringLiteral("Skin/Sepia"))));
    TManagerFolder::Global().AddBaseFolder(extra.path());
    TMainThemes::WriteSetting(QStringLiteral("Skin"), QStringLiteral("skin\\DARK\\"));
    TMainThemes::WriteSetting(QStringLiteral("Language"), QStringLiteral("Language/Rus"));
    Themes.Rebuild();
    EXPECT_EQ(Items(TMainThemes::tkSkin), QStringList({"Тёмная *", "Светлая", "Sepia"}));
    EXPECT_EQ(Items(TMainThemes::tkLanguage), QStringList({"English", "Русский *"}));
    EXPECT_EQ(Item(TMainThemes::tkSkin, QStringLiteral("Skin/Sepia"))->text(), QStringLiteral("Sepia"));
    EXPECT_EQ(Reinits, 0);
}

// Choosing another item writes the folder and re-initialises once; the checked item, or any item while the window
// is busy, changes nothing.
TEST_F(MainThemesTest, ChoosingWritesTheSettingAndReinitialisesUnlessBusy)
{
    bool busy = true;
    Themes.SetBusyCheck([&busy] { return busy; });
    Item(TMainThemes::tkSkin, QStringLiteral("Skin/Dark"))->trigger();
    EXPECT_EQ(TMainThemes::Folder(TMainThemes::tkSkin), QStringLiteral("Skin/Light")) << "refused while busy";
    EXPECT_EQ(Items(TMainThemes::tkSkin), QStringList({"Тёмная", "Светлая *"}));
    EXPECT_EQ(Reinits, 0);

    busy = false;
    Item(TMainThemes::tkSkin, QStringLiteral("Skin/Light"))->trigger();
    EXPECT_EQ(Reinits, 0) << "already the skin";
    Item(TMainThemes::tkSkin, QStringLiteral("Skin/Dark"))->trigger();
    EXPECT_EQ(TMainThemes::ReadSetting(QStringLiteral("Skin"), QString()), QStringLiteral("Skin/Dark"));
    EXPECT_EQ(Reinits, 1);
    EXPECT_EQ(Items(TMainThemes::tkSkin), QStringList({"Dark *", "Light"})) << "captions of the language now loaded";
    Item(TMainThemes::tkLanguage, QStringLiteral("Language/Rus"))->trigger();
    EXPECT_EQ(TMainThemes::Folder(TMainThemes::tkLanguage), QStringLiteral("Language/Rus"));
    EXPECT_EQ(Reinits, 2);
    EXPECT_EQ(Items(TMainThemes::tkSkin), QStringList({"Тёмная *", "Светлая"}));
    QApplication::processEvents(); // the replaced items go
    EXPECT_EQ(Themes.Menu(TMainThemes::tkSkin)->actions().size(), 2);
    EXPECT_EQ(Themes.IgnoredObjects().size(), 5) << "every generated item";
}

// A marker setting that names no theme falls back to the shipped one; a value that tries to leave the resource
// folders is not followed.
TEST_F(MainThemesTest, MarkerFallsBackToTheDefaultTheme)
{
    TGR32_ZelProjectView view;
    for (const char* setting : {"Marker/Classic", "Marker/Nowhere", "../../Marker/Classic", ""}) {
        TMainThemes::WriteSetting(QStringLiteral("Marker"), QString::fromLatin1(setting));
        EXPECT_TRUE(TMainThemes::ApplyMarker(view)) << setting;
    }
}

// The skins: palette, style and workspace picture; the user's folder overrides the installation's; a skin that does
// not exist leaves the Fusion style's own palette and no picture.
class SkinTest : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        FOldPalette = QApplication::palette();
        FOldStyle = QApplication::style()->name();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(FOldStyle));
        QApplication::setPalette(FOldPalette);
        PrefsFixture::TearDown();
    }

private:
    QPalette FOldPalette;
    QString FOldStyle;
};

TEST_F(SkinTest, PaletteStyleSheetAndBackgroundFollowTheSkin)
{
    TGR32_ZelProjectView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The view renders once the rebuild after its first resize has run.
    for (int i = 0; i < 100 && view.Project().RebuildTimerActive(); ++i)
        QTest::qWait(10);
    // The corner of the workspace, where no page ever is.
    const auto corner = [&view] {
        view.Project().BeginUpdate();
        view.Project().EndUpdate(true);
        view.viewport()->repaint();
        return QColor(view.viewport()->grab().toImage().pixel(2, 2));
    };

    ASSERT_TRUE(TSkinApplier::ApplyToApplication(QStringLiteral("Skin/Dark")));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x38));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor(0x7C, 0x7C, 0x80));
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Text), QColor(0xE4, 0xE4, 0xE6));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    ASSERT_TRUE(TSkinApplier::ApplyBackground(QStringLiteral("Skin/Dark"), view.Project()));
    EXPECT_FALSE(view.Project().Background().Empty());
    const QColor darkCorner = corner();
    EXPECT_LT(darkCorner.lightness(), 80);
    EXPECT_NE(darkCorner.rgb(), QColor(0x35, 0x35, 0x38).rgb()) << "the picture, not the plain window colour";

    ASSERT_TRUE(TSkinApplier::ApplyToApplication(QStringLiteral("skin/light")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xEF, 0xEF, 0xF1));
    ASSERT_TRUE(TSkinApplier::ApplyBackground(QStringLiteral("skin/light"), view.Project()));
    EXPECT_GT(corner().lightness(), 180);

    // The user's own style sheet beside the installed skin.
    ASSERT_TRUE(QDir().mkpath(User.filePath(QStringLiteral("Skin/Dark"))));
    QFile qss(User.filePath(QStringLiteral("Skin/Dark/Skin.qss")));
    ASSERT_TRUE(qss.open(QIODevice::WriteOnly));
    qss.write("QToolTip { border: 1px solid #3A78C8; }");
    qss.close();
    ASSERT_TRUE(TSkinApplier::ApplyToApplication(QStringLiteral("Skin/Dark")));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QToolTip { border: 1px solid #3A78C8; }"));

    for (const char* missing : {"Skin/Nowhere", "../Data/Skin/Dark"}) {
        EXPECT_FALSE(TSkinApplier::ApplyToApplication(QString::fromLatin1(missing))) << missing;
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  QApplication::style()->standardPalette().color(QPalette::Window));
        EXPECT_FALSE(TSkinApplier::ApplyBackground(QString::fromLatin1(missing), view.Project()));
        EXPECT_TRUE(view.Project().Background().Empty());
        EXPECT_EQ(corner().rgb(), QApplication::palette().color(QPalette::Window).rgb()) << "the plain colour";
    }
    EXPECT_FALSE(TGR32_Bitmap::HasMissingFiles()) << "a skin's picture is no project file to report";
}

} // namespace
