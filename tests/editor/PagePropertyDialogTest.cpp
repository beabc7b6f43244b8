/*
 * Exercises the page-property dialog against the main window opened on the one-page sample. The
 * fixture replaces the message box with a recorder and writes a user frame into the frame folder:
 * a picture plus its description and the description's picture. A second picture is written with
 * no description. Each test that calls Begin on a dialog drives its controls, uses TickNow to fire
 * the delayed apply, and ends with Finish, passing whether the dialog was accepted. Each test then
 * checks the page, the tags or the history.
 */
#include "EditWindowFixture.h"
#include "GR32.h"
#include "TGR32_CorePage.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_PageCollection.h"
#include "TWMessageBox.h"
#include "TWPageProperty.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TZelCommandTable.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// The main window on the one-page sample, with a user frame "tile" among the classic frames.
class PagePropertyDialog : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // The answerer stands in for the real box. Each request's text is appended to Asked, and
        // the current Answer is returned, so a test chooses the reply by setting Answer before the
        // call.
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Asked << ARequest.Text;
            return Answer;
        };
        // mkpath creates the whole folder chain under the user folder. Each ASSERT stops SetUp at
        // the first file that cannot be written.
        const QString folder = User.filePath(QStringLiteral("FramePages/Fragments"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage tile(32, 32, QImage::Format_ARGB32);
        tile.fill(Qt::darkRed);
        ASSERT_TRUE(tile.save(folder + QStringLiteral("/tile.png")));
        // The same image is saved under two names: tile.png is the listed picture and
        // tile_frame.png is the file named by the description's Frame tag.
        ASSERT_TRUE(tile.save(folder + QStringLiteral("/tile_frame.png")));
        // The description's root carries the bitmap class name, the extended type fbtExt, Enable 1
        // and Size 7. Later checks rely on the extended kind, because the frame size slider is
        // enabled only for it.
        TZelSon son;
        son.Root()->SetName(QStringLiteral("TGR32_FrameBitmap"));
        son.Root()->AddInt(QStringLiteral("Types"), fbtExt);
        son.Root()->AddInt(QStringLiteral("Enable"), 1);
        son.Root()->CreateTag(QStringLiteral("Frame"))->AddString(QStringLiteral("Name"), QStringLiteral("tile_frame.png"));
        son.Root()->AddInt(QStringLiteral("Size"), 7);
        // tile.son shares the base name of tile.png. Deleting this frame later removes all three
        // tile files together.
        ASSERT_TRUE(son.SaveTo(folder + QStringLiteral("/tile.son")));
        // A picture without a description is no frame.
        ASSERT_TRUE(tile.save(folder + QStringLiteral("/lonely.png")));
    }

    // Page is the project's active page. FrameFile builds a path in the folder SetUp filled, so
    // tests can check which files still exist.
    TGR32_CorePage& Page() const { return *Project().ActivePage(); }
    QString FrameFile(const char* AName) const
    {
        return User.filePath(QStringLiteral("FramePages/Fragments/") + QString::fromLatin1(AName));
    }

    QStringList Asked;
    // Questions are answered yes unless a test sets idNo before the call.
    int Answer = TZelMessageBox::idYes;
};

} // namespace

// Everything the dialog can change, changed through its controls, then Cancel: the page's tags are as before and
// the history holds no new step.
TEST_F(PagePropertyDialog, CancelRestoresEverythingAtOnce)
{
    // History Count, not Index, is saved, so the last check proves that no step was added at all,
    // not merely that the position is unchanged.
    const QByteArray before = Tags();
    const int count = Project().History().Count();
    TWPageProperty dialog(Window.get());
    // The colour picker is replaced by a function that always yields (10, 200, 30), so clicking
    // the colour button applies that colour with no dialog shown.
    dialog.ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(10, 200, 30)); };
    dialog.Begin(Page());
    ASSERT_EQ(dialog.FrameList()->count(), 1) << "only pictures with a description are frames";

    // Changes reach the page live while the dialog is open, but only after a delay; TickNow fires
    // it at once so the page can be checked right away.
    QTest::mouseClick(dialog.ContureBox(), Qt::LeftButton);
    dialog.TickNow();
    EXPECT_TRUE(Page().ContureEnable());
    dialog.ContureSizeSlider()->setValue(12);
    QTest::mouseClick(dialog.ContureColorButton(), Qt::LeftButton);
    dialog.TickNow();
    EXPECT_EQ(Page().ContureSize().Left, 12);
    EXPECT_EQ(Page().ContureColor(), Color32(10, 200, 30));
    // The list's click signal is emitted directly with item 0, the tile frame, which is the only
    // entry.
    emit dialog.FrameList()->itemClicked(dialog.FrameList()->item(0));
    dialog.TickNow();
    EXPECT_TRUE(Page().Frame().Enable());
    EXPECT_EQ(Page().Frame().Types(), fbtExt);
    dialog.FrameSizeSlider()->setValue(3);
    QTest::mouseClick(dialog.ForegroundBox(), Qt::LeftButton);
    dialog.TickNow();
    // The differing tags prove the changes were on the page before Cancel.
    EXPECT_NE(Tags(), before);

    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    // Finish returns false when the dialog was not accepted, and by then the page is back to the
    // snapshot in one go.
    EXPECT_FALSE(dialog.Finish(dialog.result() == QDialog::Accepted));
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(Project().History().Count(), count);
}

// OK keeps all as one step, even a change still waiting for the timer; undo restores the tags exactly.
TEST_F(PagePropertyDialog, OkIsOneUndoStepAndKeepsTheWaitingChange)
{
    const QByteArray before = Tags();
    // Index is compared, not Count: OK must move the history position forward by exactly one.
    const int steps = Project().History().Index();
    TWPageProperty dialog(Window.get());
    dialog.Begin(Page());
    QTest::mouseClick(dialog.ContureBox(), Qt::LeftButton);
    dialog.TickNow();
    // Without TickNow the size stays waiting, and PendingCode names it.
    dialog.ContureSizeSlider()->setValue(8);
    EXPECT_EQ(dialog.PendingCode(), TWPageProperty::pcContureSize);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // Finish(true) applies the waiting size before recording, so all four sides become 8.
    EXPECT_TRUE(dialog.Finish(dialog.result() == QDialog::Accepted));
    EXPECT_EQ(Page().ContureSize(), (TGR32_ContureSize{8, 8, 8, 8}));
    EXPECT_EQ(Project().History().Index(), steps + 1);
    // Undoing that single step restores both the enable flag and the size.
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// Two quick changes of different controls both count: the second does not push the first out unapplied.
TEST_F(PagePropertyDialog, AChangeOfAnotherControlAppliesTheWaitingOne)
{
    TWPageProperty dialog(Window.get());
    dialog.Begin(Page());
    const bool foreground = Page().FrameAndContureDrawOnForeground();
    QTest::mouseClick(dialog.ContureBox(), Qt::LeftButton);
    // Two clicks with no TickNow between them: the contour change is still waiting when the
    // foreground box changes.
    QTest::mouseClick(dialog.ForegroundBox(), Qt::LeftButton);
    EXPECT_TRUE(Page().ContureEnable()) << "applied when the next control changed";
    EXPECT_EQ(dialog.PendingCode(), TWPageProperty::pcForeground);
    dialog.TickNow();
    EXPECT_NE(Page().FrameAndContureDrawOnForeground(), foreground);
    // The same control again only restarts the wait.
    dialog.ContureSizeSlider()->setValue(4);
    dialog.ContureSizeSlider()->setValue(6);
    // Neither 4 nor 6 is applied yet; Left still holds the sample's earlier value.
    EXPECT_EQ(Page().ContureSize().Left, 2);
    dialog.TickNow();
    EXPECT_EQ(Page().ContureSize().Left, 6);
    // Finish(false) drops everything changed in this dialog.
    dialog.Finish(false);
}

// The dialog reads the page on Begin. The sides 1, 2, 3 and 6 sum to 12, and 12 / 4 gives the
// slider its value of 3. With the contour off, its size and colour controls are disabled.
TEST_F(PagePropertyDialog, ControlsFollowThePage)
{
    Page().SetContureEnable(false);
    Page().SetContureSize({1, 2, 3, 6});
    TWPageProperty dialog(Window.get());
    dialog.Begin(Page());
    EXPECT_EQ(dialog.ContureSizeSlider()->value(), 3) << "the mean of the four sides";
    EXPECT_FALSE(dialog.ContureSizeSlider()->isEnabled());
    EXPECT_FALSE(dialog.ContureColorButton()->isEnabled());
    // The sample page starts with no frame, so the frame size slider has nothing to show.
    EXPECT_FALSE(dialog.FrameSizeSlider()->isEnabled()) << "no frame";
    QTest::mouseClick(dialog.ContureBox(), Qt::LeftButton);
    dialog.TickNow();
    EXPECT_TRUE(dialog.ContureSizeSlider()->isEnabled());
    EXPECT_TRUE(dialog.ContureColorButton()->isEnabled());
    // The Light and Classic buttons switch the list between frame groups. The user tile frame is
    // listed only among the classic ones.
    QTest::mouseClick(dialog.LightButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FrameList()->count(), 0) << "no light frames";
    QTest::mouseClick(dialog.ClassicButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.FrameList()->count(), 1);
    dialog.FrameList()->setCurrentRow(0);
    emit dialog.FrameList()->itemClicked(dialog.FrameList()->item(0));
    dialog.TickNow();
    EXPECT_TRUE(dialog.FrameSizeSlider()->isEnabled()) << "an enabled frame of the extended kind";
    // Once the tile frame is applied, the slider shows the page frame's size.
    EXPECT_EQ(dialog.FrameSizeSlider()->value(), int(Page().Frame().Size()));
    dialog.Finish(false);
}

// A user frame may be deleted, with its files, only while the project uses none of them.
TEST_F(PagePropertyDialog, FramesInUseAreNotDeleted)
{
    {
        // The first dialog lives in its own block, so it is gone before the next one opens. It
        // chooses the tile frame and confirms it with OK, so the page uses it.
        TWPageProperty dialog(Window.get());
        dialog.Begin(Page());
        dialog.FrameList()->setCurrentRow(0);
        emit dialog.FrameList()->itemClicked(dialog.FrameList()->item(0));
        EXPECT_TRUE(dialog.CanDeleteFrame(0));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog.Finish(true));
    }
    ASSERT_TRUE(Page().Frame().Enable());
    TWPageProperty dialog(Window.get());
    dialog.Begin(Page());
    // While the page uses the frame, DeleteFrame returns false and reports this through the box
    // without a yes/no question, and all three files stay.
    EXPECT_FALSE(dialog.DeleteFrame(0));
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Невозможно удалить файлы, так как они используются в проекте")});
    for (const char* name : {"tile.png", "tile.son", "tile_frame.png"})
        EXPECT_TRUE(QFile::exists(FrameFile(name))) << name;
    dialog.Finish(false);

    Window->DoUndo(); // the frame is off the page again
    ASSERT_FALSE(Page().Frame().Enable() && Page().Frame().Name().contains(QLatin1String("tile")));
    TWPageProperty again(Window.get());
    again.Begin(Page());
    Asked.clear();
    // With a no answer, the question is asked, DeleteFrame returns false and the description
    // stays.
    Answer = TZelMessageBox::idNo;
    EXPECT_FALSE(again.DeleteFrame(0));
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Удалить файлы?")});
    EXPECT_TRUE(QFile::exists(FrameFile("tile.son")));
    Answer = TZelMessageBox::idYes;
    // A yes answer removes all three tile files and empties the list.
    EXPECT_TRUE(again.DeleteFrame(0));
    for (const char* name : {"tile.png", "tile.son", "tile_frame.png"})
        EXPECT_FALSE(QFile::exists(FrameFile(name))) << name;
    EXPECT_TRUE(QFile::exists(FrameFile("lonely.png"))) << "no frame, not touched";
    EXPECT_EQ(again.FrameList()->count(), 0);
    again.Finish(false);
}

TEST_F(PagePropertyDialog, EmptyAreaMenuOffersIt)
{
    // The popup for an empty area is found by its object name and must hold the page-property
    // action from the window's command table.
    auto* empty = Window->findChild<QMenu*>(QStringLiteral("WProjectPopupNoLayers"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->actions().contains(Window->Commands().Action(QStringLiteral("WProjectPopupPageProperty"))));
}

// The yes/no box: "Да" answers 6, "Нет" and closing answer 7.
TEST(TWMessageBoxTest, AnswersYesOnlyForTheYesButton)
{
    // The real box is used directly here, not through Answerer.
    TWMessageBox box;
    box.Prepare(QStringLiteral("Внимание"), QStringLiteral("Удалить файлы?"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Внимание"));
    EXPECT_EQ(box.TextLabel()->text(), QStringLiteral("Удалить файлы?"));
    EXPECT_TRUE(box.YesButton()->isDefault());
    QTest::mouseClick(box.YesButton(), Qt::LeftButton);
    EXPECT_EQ(box.Answer(), TWMessageBox::mrYes);
    // Prepare is called again, so the earlier yes cannot carry over into the next answer.
    box.Prepare(QStringLiteral("Внимание"), QStringLiteral("?"));
    QTest::mouseClick(box.NoButton(), Qt::LeftButton);
    EXPECT_EQ(box.Answer(), TWMessageBox::mrNo);
    // Closing without pressing a button still gives mrNo.
    box.show();
    box.close();
    EXPECT_EQ(box.Answer(), TWMessageBox::mrNo);
}
