// The main window driven through its commands, buttons and message boxes: the project's lifecycle (new, open,
// change, save, close, reopen), the title, status bar, recent lists and the save question.
#include "TWPlimsorMain.h"

#include "PrefsFixture.h"
#include "TestSupport.h"
// (TestSupport first: the samples use its folders)
#include "../document/ProjectSamples.h"
#include "TBitmap32.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_ZelProjectView.h"
#include "TMainThemes.h"
#include "TManagerFolder.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"
#include "TZelSonText.h"
#include "TZel_Lang.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>

namespace {

QString Fixture(const char* AName)
{
    return QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/") + QString::fromLatin1(AName);
}

// A window with everything that would ask the user answered by the test: message boxes are recorded and answered
// from a queue (OK when it is empty), file dialogs return what the test put in. The data folder is the build's, the
// user's data folder and the settings temporary ones, the documents folder Qt's test folder; the language is the
// built-in one (Russian), so that the texts checked are the program's own.
class MainWindow : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        ASSERT_TRUE(Files.isValid());
        QStandardPaths::setTestModeEnabled(true);
        TMainThemes::WriteSetting(QStringLiteral("Language"), QStringLiteral("Language/Rus"));
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Messages.push_back(ARequest);
            if (Answers.empty())
                return TZelMessageBox::idOk;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        Window = std::make_unique<TWPlimsorMain>();
        TWPlimsorMain::TUi ui;
        ui.ChooseProjectToOpen = [this](QWidget*, const QString&) { return ToOpen; };
        ui.ChooseProjectToSave = [this](QWidget*, const QString& ASuggested) {
            Suggested = ASuggested;
            return ToSave;
        };
        ui.ChooseTemplateName = [this](QWidget*) { return TemplateName; };
        ui.OfferToOpen = [this](QWidget*, const QString& AFile) {
            Offered << AFile;
            return 0;
        };
        Window->SetUi(ui);
        Window->resize(1000, 700);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void TearDown() override
    {
        Window.reset();
        TZelMessageBox::Answerer() = nullptr;
        QStandardPaths::setTestModeEnabled(false);
        PrefsFixture::TearDown();
    }

    QString UserFile(const char* AName) const { return QDir(User.path()).filePath(QString::fromUtf8(AName)); }

    // A copy of a fixture project in the test's folder, so that saving may write over it.
    QString Copy(const char* AName, const QString& AFolder = QString())
    {
        const QString folder = AFolder.isEmpty() ? Files.path() : AFolder;
        const QString target = QDir(folder).filePath(QString::fromLatin1(AName));
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Fixture(AName), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    TGR32_CoreProject& Project() const { return Window->Project(); }
    QString Status(const char* AName) const
    {
        const auto* label = Window->findChild<QLabel*>(QString::fromLatin1(AName));
        return label ? label->text() : QStringLiteral("(none)");
    }
    bool StartPanelShown() const
    {
        return Window->findChild<QStackedWidget*>()->currentWidget()->objectName() == QLatin1String("WStartPanel");
    }
    bool Run(const char* AId) { return Window->Commands().Run(QString::fromLatin1(AId)); }
    // A change the user would make: one undoable step.
    void Change(TColor32 AColour)
    {
        Project().ActivePage()->SetFillSolidColor(AColour);
        QApplication::processEvents();
    }

    QTemporaryDir Files;
    std::unique_ptr<TWPlimsorMain> Window;
    std::vector<TZelMessageBox::TRequest> Messages;
    std::deque<int> Answers;
    QString ToOpen, ToSave, Suggested, TemplateName;
    QStringList Offered;
};

// What `plimsor FILE` does: the project opens with its first page fitted and centred in the view. A file that is no
// project is refused with the failure message, and the project open before stays as it was.
TEST_F(MainWindow, OpensAProjectFittedAndAFailedLoadKeepsThePreviousProject)
{
    // Opened right after a resize, as from the command line while the window settles: the rebuild that follows a
    // resize is still pending when the load starts.
    Window->resize(1000, 720);
    QApplication::processEvents();
    TGR32_ZelProjectView& view = Window->ProjectView();
    ASSERT_TRUE(Window->DoOpenProject(Fixture("two-pages.zpj")));
    ASSERT_EQ(Project().Pages().ActivePagesCount(), 2);
    EXPECT_EQ(Project().ActivePage(), Project().Pages().ActivePages(0));
    EXPECT_TRUE(view.ZoomFit());
    EXPECT_EQ(Window->ZoomIndex(), 4);
    const QRect page = Project().GetPageRect(-1);
    const QRect canvas(QPoint(), view.viewport()->size());
    EXPECT_TRUE(canvas.contains(page)) << "fitted";
    EXPECT_TRUE(page.width() >= canvas.width() - 1 || page.height() >= canvas.height() - 1) << "and filling";
    EXPECT_LE(std::abs(page.center().x() - canvas.center().x()), 1);
    EXPECT_LE(std::abs(page.center().y() - canvas.center().y()), 1);
    // The page shows: its centre is not the window's background.
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_NE(shot.pixel(page.center()), view.palette().color(QPalette::Window).rgb());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor - ") + Fixture("two-pages.zpj"));
    EXPECT_TRUE(Messages.empty());

    const QString junk = Files.filePath(QStringLiteral("junk.zpj"));
    ASSERT_TRUE(WriteAll(junk, "no archive at all"));
    const TGR32_CoreProject* before = &Project();
    EXPECT_FALSE(Window->DoOpenProject(junk));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Проект не может быть загружен"));
    EXPECT_EQ(Messages[0].Caption, QStringLiteral("Внимание"));
    EXPECT_EQ(Messages[0].Flags & 0xF0, TZelMessageBox::mbIconWarning);
    EXPECT_EQ(&Project(), before);
    EXPECT_EQ(Project().Pages().ActivePagesCount(), 2);
    EXPECT_EQ(Project().Path(), Fixture("two-pages.zpj"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor - ") + Fixture("two-pages.zpj"));
    EXPECT_FALSE(StartPanelShown());
    // Still usable: a change is recorded and undone.
    Change(0xFF102030);
    EXPECT_FALSE(Project().Saved());
    Project().History().Undo();
    EXPECT_NE(Project().ActivePage()->FillSolidColor(), 0xFF102030u);

    // A name that does not exist is refused before anything else.
    Messages.clear();
    EXPECT_FALSE(Window->DoOpenProject(Files.filePath(QStringLiteral("none.zpj"))));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Проект не может быть загружен"));
}

// Open, change, save, close and reopen through the window's commands and the start panel; the title, status bar
// and recent lists follow, and the save question comes exactly when there are unsaved changes.
TEST_F(MainWindow, OpenChangeSaveCloseAndReopenThroughTheCommands)
{
    EXPECT_TRUE(StartPanelShown());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor"));
    EXPECT_FALSE(Window->RecentMenu()->isEnabled());
    auto* firstRecent = Window->findChild<QPushButton*>(QStringLiteral("StartRecent1"));
    ASSERT_NE(firstRecent, nullptr);
    EXPECT_EQ(firstRecent->text(), QStringLiteral("Пусто"));
    EXPECT_FALSE(firstRecent->isEnabled());
    EXPECT_FALSE(Window->Commands().Action(QStringLiteral("MainMenuFileSave"))->isEnabled());
    EXPECT_FALSE(Window->Commands().Action(QStringLiteral("WMenuAddCollageGrid"))->isEnabled());

    const QString file = Copy("collage.zpj");
    ToOpen = file;
    ASSERT_TRUE(Run("MainMenuFileOpen"));
    ASSERT_NE(Project().ActivePage(), nullptr);
    EXPECT_FALSE(StartPanelShown());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor - ") + file);
    EXPECT_EQ(Status("StatusProject"), QStringLiteral("Проект: ") + file);
    int w = 0, h = 0;
    Project().ActivePage()->PageFormat().OriginalSize(w, h);
    EXPECT_EQ(Status("StatusSize"), QStringLiteral("Размер: %1x%2").arg(w).arg(h));
    EXPECT_TRUE(Status("StatusLayers").startsWith(QStringLiteral("Слоев: ")));
    EXPECT_EQ(Status("StatusHelp"), QStringLiteral("Для вызова справки нажмите F1."));
    ASSERT_EQ(Window->RecentProjects().Count(), 1);
    EXPECT_TRUE(Window->RecentMenu()->isEnabled());
    ASSERT_EQ(Window->RecentMenu()->actions().size(), 1);
    EXPECT_TRUE(Window->RecentMenu()->actions().first()->isChecked());
    EXPECT_TRUE(Window->Commands().Action(QStringLiteral("MainMenuFileSave"))->isEnabled());
    EXPECT_TRUE(Window->Commands().Action(QStringLiteral("WMenuAddCollageGrid"))->isEnabled());
    // The list went to the user's folder.
    EXPECT_TRUE(ReadAll(UserFile("Config/Projects.son")).contains(file.toUtf8()));

    // A change, saved without a question to the project's own file.
    Change(0xFF336699);
    EXPECT_FALSE(Project().Saved());
    const QByteArray old = ReadAll(file);
    ASSERT_TRUE(Run("MainMenuFileSave"));
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Project().Saved());
    EXPECT_NE(ReadAll(file), old);
    EXPECT_TRUE(Suggested.isEmpty()) << "no save dialog for a project with its own file";

    // Another change; closing asks. Cancel keeps everything, No closes without saving.
    Change(0xFF000000);
    Answers = {TZelMessageBox::idCancel};
    ASSERT_TRUE(Run("MainMenuFileClose"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Проект был изменен. Сохранить изменения?"));
    EXPECT_EQ(Messages[0].Caption, QStringLiteral("Внимание"));
    EXPECT_EQ(Messages[0].Flags, TZelMessageBox::mbYesNoCancel | TZelMessageBox::mbIconQuestion);
    EXPECT_FALSE(StartPanelShown());
    EXPECT_EQ(Project().Path(), file);
    Answers = {TZelMessageBox::idNo};
    ASSERT_TRUE(Run("MainMenuFileClose"));
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_TRUE(StartPanelShown());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor"));
    EXPECT_FALSE(Window->RecentMenu()->actions().first()->isChecked());
    // Closing the empty window asks nothing.
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Messages.size(), 2u);
    Window->show();

    // Reopened from the start panel's recent entry: the saved change is there, the unsaved one is not.
    EXPECT_EQ(firstRecent->text(), TWPlimsorMain::RecentDisplayName(file));
    ASSERT_TRUE(firstRecent->isEnabled());
    QTest::mouseClick(firstRecent, Qt::LeftButton);
    ASSERT_NE(Project().ActivePage(), nullptr);
    EXPECT_EQ(Project().ActivePage()->FillSolidColor(), 0xFF336699u);
    EXPECT_TRUE(Project().Saved());
    EXPECT_EQ(Messages.size(), 2u);
    // An untouched project closes without a question.
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Messages.size(), 2u);
}

// Opening the project that is open does nothing when it is saved; with changes it asks first and then does nothing
// either (the project object is not replaced, nothing is read again).
TEST_F(MainWindow, OpeningTheOpenProjectDoesNothing)
{
    const QString file = Copy("collage.zpj");
    ASSERT_TRUE(Window->DoOpenProject(file));
    const TGR32_CoreProject* open = &Project();
    EXPECT_TRUE(Window->DoOpenProject(file));
    EXPECT_EQ(&Project(), open);
    EXPECT_TRUE(Messages.empty());

    Change(0xFF445566);
    Answers = {TZelMessageBox::idNo};
    EXPECT_TRUE(Window->DoOpenProject(file));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Проект был изменен. Сохранить изменения?"));
    EXPECT_EQ(&Project(), open);
    EXPECT_EQ(Project().ActivePage()->FillSolidColor(), 0xFF445566u);

    // Cancel ends the command there; the same with another file.
    Answers = {TZelMessageBox::idCancel};
    EXPECT_FALSE(Window->DoOpenProject(Fixture("two-pages.zpj")));
    EXPECT_EQ(&Project(), open);
}

// A new collage is one blank page under the default name; saving it suggests the first free "Новый проект"
// name in the folder, and the chosen name gets its extension.
TEST_F(MainWindow, NewCollageSavesUnderTheFirstFreeSuggestedName)
{
    const QString folder = TWPlimsorMain::DefaultProjectFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ASSERT_TRUE(WriteAll(QDir(folder).filePath(QStringLiteral("Новый проект.zpj")), "x"));
    ASSERT_TRUE(WriteAll(QDir(folder).filePath(QStringLiteral("Новый проект2.zpj")), "x"));
    EXPECT_EQ(TWPlimsorMain::SuggestedProjectName(folder), QStringLiteral("Новый проект3"));

    ASSERT_TRUE(Run("MainMenuFileNewCollage"));
    ASSERT_EQ(Project().Pages().ActivePagesCount(), 1);
    EXPECT_FALSE(StartPanelShown());
    EXPECT_EQ(Project().Path(), TGR32_CoreProject::DefaultProjectName);
    EXPECT_TRUE(Project().Saved()) << "an untouched new project asks nothing";

    ToSave = Files.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(Run("MainMenuFileSave"));
    EXPECT_EQ(Suggested, QDir(folder).filePath(QStringLiteral("Новый проект3.zpj")));
    EXPECT_TRUE(QFileInfo(ToSave + QStringLiteral(".zpj")).isFile());
    EXPECT_EQ(Project().Path(), ToSave + QStringLiteral(".zpj"));
    EXPECT_EQ(Window->RecentProjects().List().value(0), QDir::toNativeSeparators(ToSave + QStringLiteral(".zpj")));
    QDir(folder).removeRecursively();

    // Cancel in the save dialog writes nothing and says so.
    ToSave.clear();
    Change(0xFF0000FF);
    EXPECT_FALSE(Window->DoSaveProject(sdtAsProject));
    EXPECT_FALSE(Project().Saved());
}

// Recent entries longer than 40 characters show their first 20, "..." and their last 20.
TEST_F(MainWindow, LongRecentEntriesAreShortened)
{
    const QString name45 = QStringLiteral("/home/someone/Documents/Plimsor/summer-12.zpj");
    ASSERT_EQ(name45.size(), 45);
    EXPECT_EQ(TWPlimsorMain::RecentDisplayName(name45), name45.left(20) + QStringLiteral("...") + name45.right(20));
    EXPECT_EQ(TWPlimsorMain::RecentDisplayName(name45.left(40)), name45.left(40));

    // In the menu and on the start panel.
    const QString folder = Files.filePath(QStringLiteral("a-folder-with-a-rather-long-name"));
    QDir().mkpath(folder);
    const QString file = Copy("collage.zpj", folder);
    ASSERT_GT(file.size(), 40);
    ASSERT_TRUE(Window->DoOpenProject(file));
    EXPECT_EQ(Window->RecentMenu()->actions().first()->text(), file.left(20) + QStringLiteral("...") + file.right(20));
    ASSERT_TRUE(Window->DoCloseProject());
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("StartRecent1"))->text(),
              file.left(20) + QStringLiteral("...") + file.right(20));
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("StartRecent2"))->text(), QStringLiteral("Пусто"));
}

// A save that cannot be written says so and leaves the previous file, the project's path and its changes: into a
// read-only folder (the project's own file), and to a name whose folder is a plain file (save as).
TEST_F(MainWindow, AFailedSaveKeepsThePreviousFileAndTheChanges)
{
    const QString folder = Files.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString file = Copy("collage.zpj", folder);
    ASSERT_TRUE(Window->DoOpenProject(file));
    const QByteArray old = ReadAll(file);
    Change(0xFF123456);
    const auto expectRefused = [&](const char* ACase) {
        SCOPED_TRACE(ACase);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text, QStringLiteral("Проект не может быть сохранен"));
        EXPECT_EQ(Messages[0].Caption, QStringLiteral("Внимание"));
        EXPECT_EQ(ReadAll(file), old);
        EXPECT_FALSE(Project().Saved());
        EXPECT_EQ(Project().Path(), file);
        EXPECT_EQ(Window->windowTitle(), QStringLiteral("Plimsor - ") + file);
        EXPECT_FALSE(Window->IsBusy());
        Messages.clear();
    };

    // Root writes into read-only folders all the same: that case needs an ordinary user.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const bool saved = Window->DoSaveProject(sdtProject);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(saved);
        expectRefused("read-only folder");
    }

    ASSERT_TRUE(WriteAll(Files.filePath(QStringLiteral("plain")), "a file, not a folder"));
    ToSave = Files.filePath(QStringLiteral("plain/inside.zpj"));
    EXPECT_FALSE(Window->DoSaveProject(sdtAsProject));
    expectRefused("folder is a file");

    // And the window still saves elsewhere.
    ToSave = Files.filePath(QStringLiteral("elsewhere.zpj"));
    EXPECT_TRUE(Window->DoSaveProject(sdtAsProject));
    EXPECT_TRUE(Project().Saved());
    EXPECT_EQ(Project().Path(), ToSave);
}

// Saving as a template writes the template and its 256 x 256 thumbnail into the user's templates and leaves the
// project's own file and changes alone.
TEST_F(MainWindow, SaveAsTemplateWritesTemplateAndThumbnail)
{
    const QString file = Copy("collage.zpj");
    ASSERT_TRUE(Window->DoOpenProject(file));
    Change(0xFF654321);
    TemplateName = QStringLiteral("My card");
    ASSERT_TRUE(Run("MainMenuFileSaveAsTemplate"));
    const QString base = UserFile("TemplatesEx/User/My card.ztm");
    EXPECT_TRUE(QFileInfo(base).isFile());
    const QImage thumbnail(base + QStringLiteral(".jpg"));
    EXPECT_EQ(thumbnail.size(), QSize(256, 256));
    EXPECT_EQ(Project().Path(), file);
    EXPECT_FALSE(Project().Saved());
    EXPECT_TRUE(Messages.empty());

    // A name that would leave the folder is refused.
    TemplateName = QStringLiteral("../outside");
    EXPECT_FALSE(Window->DoSaveProject(sdtAsTemplate));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Шаблон не может быть сохранен"));
    EXPECT_FALSE(QFileInfo::exists(UserFile("TemplatesEx/outside.ztm")));
}

// The zoom box: "100%" fits the page; the buttons step one entry and stop at the ends.
TEST_F(MainWindow, ZoomBoxStepsThroughItsEntries)
{
    ASSERT_TRUE(Window->DoOpenProject(Fixture("two-pages.zpj")));
    TGR32_ZelProjectView& view = Window->ProjectView();
    const double fit = view.Zoom();
    ASSERT_TRUE(Run("MainMenuZoomIn"));
    EXPECT_EQ(Window->ZoomIndex(), 3);
    EXPECT_FALSE(view.ZoomFit());
    EXPECT_NEAR(view.Zoom(), fit * 1.5, fit * 0.01);
    for (int i = 0; i < 6; ++i)
        Run("MainMenuZoomIn");
    EXPECT_EQ(Window->ZoomIndex(), 0);
    for (int i = 0; i < 10; ++i)
        Run("MainMenuZoomOut");
    EXPECT_EQ(Window->ZoomIndex(), 7);
    EXPECT_NEAR(view.Zoom(), fit * 0.25, fit * 0.01);
    ASSERT_TRUE(Run("MainMenuZoomFit"));
    EXPECT_EQ(Window->ZoomIndex(), 4);
    EXPECT_TRUE(view.ZoomFit());

    // Ctrl+wheel zooms the view by its own steps: the box shows the percentage instead of an entry, and the next
    // button press starts again from "100%".
    auto* box = Window->findChild<QComboBox*>(QStringLiteral("WZoomBox"));
    const QPointF centre = QRectF(view.viewport()->rect()).center();
    QWheelEvent wheel(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(Window->ZoomIndex(), -1);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), QStringLiteral("%1%").arg(qRound(view.Zoom() / fit * 100)));
    ASSERT_TRUE(Run("MainMenuZoomIn"));
    EXPECT_EQ(Window->ZoomIndex(), 4);
}

// The real message box: the question's buttons carry the catalog's captions, and the pressed one is the result.
TEST_F(MainWindow, TheSaveQuestionIsARealMessageBox)
{
    TZelMessageBox::Answerer() = nullptr;
    const QString file = Copy("collage.zpj");
    ASSERT_TRUE(Window->DoOpenProject(file));
    Change(0xFF0A0B0C);
    QStringList captions;
    QString text;
    // Looks for the box until it shows, then presses "Нет".
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                timer.stop();
                text = box->text();
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("Нет"))
                        button->click();
            }
    });
    timer.start();
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(text, QStringLiteral("Проект был изменен. Сохранить изменения?"));
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
}

// Choosing English in the language menu turns the window's menus and start panel English (the shortcuts
// unchanged, the theme menus with their own names); Russian again gives the built-in texts back.
TEST_F(MainWindow, TheLanguageMenuSwitchesToEnglishAndBack)
{
    EXPECT_EQ(Window->FileMenu()->title(), QStringLiteral("Файл"));
    EXPECT_TRUE(Window->OptionsMenu()->menuAction()->isVisible()) << "filled with the theme menus";
    ASSERT_TRUE(Window->Themes().Choose(TMainThemes::tkLanguage, QStringLiteral("Language/Eng")));
    EXPECT_EQ(Window->FileMenu()->title(), QStringLiteral("&File"));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("MainMenuFileOpen"))->text(), QStringLiteral("Open project..."));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("MainMenuFileOpen"))->shortcut(), QKeySequence::Open);
    EXPECT_EQ(Window->RecentMenu()->title(), QStringLiteral("Recent projects"));
    EXPECT_EQ(Window->AddMenu()->title(), QStringLiteral("&Add"));
    EXPECT_EQ(Window->EditMenu()->title(), QStringLiteral("&Edit"));
    EXPECT_EQ(Window->LayerMenu()->title(), QStringLiteral("&Layer"));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("WActiveLayerBringToFront"))->text(),
              QStringLiteral("Bring to front"));
    EXPECT_EQ(Window->findChild<QMenu*>(QStringLiteral("WProjectPopupRotate"))->title(), QStringLiteral("Rotate"));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("MainMenuZoomFit"))->text(), QStringLiteral("Fit"));
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("ButtonNewCollage"))->text(),
              QStringLiteral("New collage"));
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("StartRecent1"))->text(), QStringLiteral("Empty"));
    EXPECT_EQ(Window->Themes().Menu(TMainThemes::tkLanguage)->title(), QStringLiteral("Language"));
    EXPECT_TRUE(Messages.empty());

    ASSERT_TRUE(Window->Themes().Choose(TMainThemes::tkLanguage, QStringLiteral("Language/Rus")));
    EXPECT_EQ(Window->FileMenu()->title(), QStringLiteral("Файл"));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("MainMenuFileOpen"))->text(), QStringLiteral("Открыть проект..."));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("MainMenuZoomFit"))->text(), QStringLiteral("Уместить"));
    EXPECT_EQ(Window->EditMenu()->title(), QStringLiteral("Правка"));
    EXPECT_EQ(Window->findChild<QMenu*>(QStringLiteral("WProjectPopupRotate"))->title(), QStringLiteral("Повернуть"));
    EXPECT_EQ(Window->Commands().Action(QStringLiteral("WActiveLayerBringToFront"))->text(),
              QStringLiteral("Выше всех"));
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("ButtonNewCollage"))->text(),
              QStringLiteral("Новый коллаж"));
    EXPECT_EQ(Window->findChild<QPushButton*>(QStringLiteral("StartRecent1"))->text(), QStringLiteral("Пусто"));
    EXPECT_TRUE(Messages.empty());
}

// Pictures the project names but nobody has any more are listed once, after the load, with the warning's caption;
// the project opens all the same.
TEST_F(MainWindow, MissingPicturesAreReportedOnceAfterTheLoad)
{
    const QString file = Files.filePath(QStringLiteral("lost.zpj"));
    const QString gone = Files.filePath(QStringLiteral("gone/holiday.png"));
    {
        TGR32_CoreProject project;
        project.prefixTempFolder = QStringLiteral("-test");
        TGR32_CorePage* page = ProjectSamples::AddPage(project, QStringLiteral("Page"), 400, 300, 0xFFFFFFFF);
        ProjectSamples::AddPhoto(page, gone, {50, 50, 250, 200});
        ASSERT_TRUE(project.Save(file));
    }
    TGR32_Bitmap::ClearMissingFiles();
    ASSERT_TRUE(Window->DoOpenProject(file));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Файлы не найдены:\n"))) << Messages[0].Text.toStdString();
    // One line per missing file after the first (the picture is known by the name it was stored under).
    EXPECT_GE(Messages[0].Text.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral(".png")));
    EXPECT_EQ(Messages[0].Caption, QStringLiteral("Внимание"));
    EXPECT_EQ(Project().Path(), file);
    // Refreshing and repainting report nothing more.
    Window->DoRefreshProject();
    QTest::qWait(300);
    EXPECT_EQ(Messages.size(), 1u);
}

// A project file dropped on the window is opened; other files are not taken.
TEST_F(MainWindow, ADroppedProjectFileIsOpened)
{
    const QString file = Copy("collage.zpj");
    const auto drop = [&](const QString& AFile) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(AFile)});
        QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropped(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window.get(), &dropped);
        }
        return accepted;
    };
    const QString picture = Files.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(WriteAll(picture, "not a project"));
    EXPECT_FALSE(drop(picture));
    ASSERT_TRUE(drop(file));
    QTRY_COMPARE_WITH_TIMEOUT(Project().Path(), file, 10000);
    EXPECT_FALSE(StartPanelShown());
}

// Loads and saves run while the window keeps running: the progress window names the work and the file, and every
// project command is refused until the work ends.
TEST_F(MainWindow, LoadAndSaveShowTheProgressWindowAndRefuseCommandsMeanwhile)
{
    struct TSeen {
        bool Busy = false;
        bool SaveRan = true;
        bool OpenRan = true;
        bool SaveEnabled = true;
        QString Title, Detail;
    };
    const auto look = [this](TSeen& ASeen) {
        // Runs inside the work's own event loop.
        QTimer::singleShot(0, Window.get(), [this, &ASeen] {
            ASeen.Busy = Window->IsBusy();
            ASeen.SaveRan = Run("MainMenuFileSave");
            ASeen.OpenRan = Window->DoOpenProject(Fixture("collage.zpj"));
            ASeen.SaveEnabled = Window->Commands().Action(QStringLiteral("MainMenuFileSave"))->isEnabled();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("WProgress") && top->isVisible()) {
                    ASeen.Title = top->findChild<QLabel*>(QStringLiteral("LabelProgressTitle"))->text();
                    ASeen.Detail = top->findChild<QLabel*>(QStringLiteral("LabelProgressDetail"))->text();
                }
        });
    };
    const QString file = Copy("two-pages.zpj");
    TSeen loading;
    look(loading);
    ASSERT_TRUE(Window->DoOpenProject(file));
    EXPECT_TRUE(loading.Busy);
    EXPECT_FALSE(loading.SaveRan);
    EXPECT_FALSE(loading.OpenRan);
    EXPECT_FALSE(loading.SaveEnabled);
    EXPECT_EQ(loading.Title, QStringLiteral("Загрузка проекта"));
    EXPECT_EQ(loading.Detail, QStringLiteral("two-pages.zpj"));
    EXPECT_EQ(Project().Path(), file) << "the open refused meanwhile changed nothing";

    Change(0xFF778899);
    TSeen saving;
    look(saving);
    ASSERT_TRUE(Window->DoSaveProject(sdtProject));
    EXPECT_TRUE(saving.Busy);
    EXPECT_FALSE(saving.SaveRan);
    EXPECT_FALSE(saving.OpenRan);
    EXPECT_EQ(saving.Title, QStringLiteral("Сохранение проекта"));
    EXPECT_EQ(saving.Detail, file);
    EXPECT_TRUE(Project().Saved());
    EXPECT_FALSE(Window->IsBusy());
    EXPECT_TRUE(Window->Commands().Action(QStringLiteral("MainMenuFileOpen"))->isEnabled());
    EXPECT_TRUE(Messages.empty());
}

// A template opened from a file becomes a new, unnamed project (never its own path, never a recent entry) and is
// offered for installing among the user's templates.
TEST_F(MainWindow, AnOpenedTemplateIsANewProjectAndIsInstalled)
{
    const QString file = Copy("page.ztm");
    TemplateName = QStringLiteral("From a file");
    ASSERT_TRUE(Window->DoOpenProject(file));
    EXPECT_EQ(Project().Path(), TGR32_CoreProject::DefaultProjectName);
    EXPECT_EQ(Window->RecentProjects().Count(), 0);
    EXPECT_TRUE(QFileInfo(UserFile("TemplatesEx/User/From a file.ztm")).isFile());
    EXPECT_TRUE(QFileInfo(UserFile("TemplatesEx/User/From a file.ztm.jpg")).isFile());
    // Saving it asks for a name.
    ToSave = Files.filePath(QStringLiteral("from-template"));
    Change(0xFF224466);
    ASSERT_TRUE(Run("MainMenuFileSave"));
    EXPECT_FALSE(Suggested.isEmpty());
    EXPECT_EQ(Project().Path(), ToSave + QStringLiteral(".zpj"));
}

// The export items write through the export dialogs and then offer to open what they wrote.
TEST_F(MainWindow, AnExportWritesTheFileAndOffersToOpenIt)
{
    ASSERT_TRUE(Window->DoOpenProject(Fixture("two-pages.zpj")));
    TWPlimsorMain::TUi ui;
    ui.ChooseProjectToSave = [this](QWidget*, const QString&) { return ToSave; };
    ui.OfferToOpen = [this](QWidget*, const QString& AFile) {
        Offered << AFile;
        return 0;
    };
    const QString pdf = Files.filePath(QStringLiteral("pages.pdf"));
    ui.Export.ChooseFile = [pdf](QWidget*, const QString&, bool) { return pdf; };
    ui.Export.ChoosePages = [](QWidget*, QList<int>& APages, int ACount, int) {
        for (int i = 0; i < ACount; ++i)
            APages << i;
        return true;
    };
    Window->SetUi(ui);
    ASSERT_TRUE(Run("MainMenuFileSaveAsPDF"));
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
    EXPECT_EQ(Offered, QStringList{pdf});
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(Window->IsBusy());
}

} // namespace
