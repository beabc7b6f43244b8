// What every layer property dialog shares: the units of the position edits, the debounced changes inside one history
// change, and the property command's dispatch (locked layers, empty photo slots).
#include "EditWindowFixture.h"
#include "TFormCheckLock.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_Bitmap.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TWLocationEdits.h"
#include "TWPropertyDialog.h"
#include "TZelDoProperty.h"
#include "TZelLocationUnits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each case turns a pixel value at a given resolution into the chosen unit with two decimals and a
// comma. For example, 300 pixels at 300 dpi are one inch, which shows as 25,40 mm or 2,54 cm. A
// resolution of 0 is counted as 96 dpi. A tiny negative value rounds to 0,00 with no minus sign.
TEST(LocationUnits, ShowsPixelsInTheChosenUnits)
{
    struct TCase {
        double Dpi;
        TGR32_PageFormatUnits Units;
        double Pixels;
        const char* Shown;
    };
    const TCase cases[] = {
        {300, pfuMm, 300, "25,40"}, {300, pfuCm, 300, "2,54"},  {300, pfuInch, 300, "1,00"},
        {96, pfuPx, 12.5, "12,50"}, {72, pfuInch, 36, "0,50"},  {300, pfuMm, -300, "-25,40"},
        {0, pfuInch, 96, "1,00"}, // no resolution: 96 dots per inch
        {300, pfuPx, -0.001, "0,00"},
    };
    for (const TCase& c : cases) {
        TZelLocationUnits units(c.Dpi);
        units.SetUnits(c.Units);
        // All cases share one test name, so the message names the resolution and unit of the case
        // that failed.
        EXPECT_EQ(units.Format(c.Pixels), QString::fromLatin1(c.Shown)) << c.Dpi << " dpi, unit " << int(c.Units);
    }
}

// Parse takes a comma or a point and ignores surrounding spaces, then converts back to pixels:
// 25,4 mm at 300 dpi is 300 pixels. It gives a result that tests false for overflow, NaN,
// infinities, a doubled sign, empty or blank text, trailing letters, several separators and
// hexadecimal.
TEST(LocationUnits, ReadsTypedValuesAndRefusesWhatIsNoNumber)
{
    TZelLocationUnits mm(300);
    mm.SetUnits(pfuMm);
    EXPECT_EQ(mm.Parse(QStringLiteral("25,4")), 300.0);
    EXPECT_EQ(mm.Parse(QStringLiteral(" 25.4 ")), 300.0);
    TZelLocationUnits px(300);
    for (const char* text : {"1e309", "NaN", "nan", "inf", "-INF", "--5", "", "  ", "5x", "1,2,3", "0x10"})
        EXPECT_FALSE(px.Parse(QString::fromLatin1(text))) << text;
    // Sizes: beyond ±10000 pixels refused, whatever units they were typed in.
    EXPECT_FALSE(px.ParseSize(QStringLiteral("20000")));
    // Just past the bound is refused, but exactly -10000 is kept, so the limit is inclusive on
    // both signs.
    EXPECT_FALSE(px.ParseSize(QStringLiteral("10000,01")));
    EXPECT_EQ(px.ParseSize(QStringLiteral("-10000")), -10000.0);
    TZelLocationUnits inch(300);
    inch.SetUnits(pfuInch);
    // The limit is checked after conversion to pixels. At 300 dpi, 33 inches are 9900 pixels and
    // pass. 34 inches would be 10200 and are refused.
    EXPECT_EQ(inch.ParseSize(QStringLiteral("33")), 9900.0);
    EXPECT_FALSE(inch.ParseSize(QStringLiteral("34")));
}

TEST(LocationUnits, DesignedPagesConvertThroughFractions)
{
    TZelLocationUnits units(300);
    // The first pair is the design size and the second the full size. ToFull scales x by 3508/600
    // and y by 2480/424, so a left edge of 10.5 becomes about 61.39. FromFull divides back.
    units.SetSizes(600, 424, 3508, 2480); // A4 landscape shown at a design size
    const TFloatRect work{10.5f, 20.25f, 310.5f, 220.75f};
    const TFloatRect full = units.ToFull(work);
    EXPECT_NEAR(full.Left, 10.5 * 3508 / 600, 1e-3);
    EXPECT_NEAR(full.Bottom, 220.75 * 2480 / 424, 1e-3);
    const TFloatRect back = units.FromFull(full);
    EXPECT_NEAR(back.Left, work.Left, 1e-4);
    EXPECT_NEAR(back.Bottom, work.Bottom, 1e-4);
    // No sizes, or sizes of nothing: no conversion.
    TZelLocationUnits plain(300);
    // With a zero design size there is no scale, and ToFull returns the rectangle as given.
    plain.SetSizes(0, 0, 3508, 2480);
    EXPECT_EQ(plain.ToFull(work), work);
}

// A dialog that records what it was asked to do.
class TTestDialog : public TWPropertyDialog
{
public:
    // 400 is the debounce pause that the real-timer test waits out.
    explicit TTestDialog(TGR32_CoreProject& AProject) : TWPropertyDialog(AProject, 400) {}
    // The code is recorded before anything else, so a code that throws still appears in Applied.
    // Any other code becomes the layer's master alpha, which lets the tests read the last applied
    // code from the layer and see it undone through the history.
    void ApplyChange(int ACode) override
    {
        Applied << ACode;
        if (ACode == ThrowCode)
            throw std::runtime_error("applying failed");
        Layer()->SetMasterAlpha(ACode);
    }
    // Records true for the refresh Begin makes and false for the one after the pending codes run
    // out.
    void ExecuteRefresh(bool AFirst) override { Refreshed << AFirst; }
    using TWPropertyDialog::SetApplyAllAtOnce;
    QList<int> Applied;
    QList<bool> Refreshed;
    // -1 means no code throws; a test sets a real code to make ApplyChange fail on it.
    int ThrowCode = -1;
};

class PropertyDialogBase : public EditWindowFixture
{
protected:
    // Uses the first picture layer on the active page that is not deleted and makes it the active
    // layer. Every test below edits this layer.
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // After a failed base set-up there is no project to search.
        if (HasFatalFailure())
            return;
        const TGR32_LayerCollection& layers = Project().ActivePage()->Layers();
        for (int i = 0; i < layers.Count() && !Picture; ++i) {
            auto* picture = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i));
            if (picture && !picture->Deleted())
                Picture = picture;
        }
        ASSERT_TRUE(Picture);
        Project().BeginUpdate();
        Project().ActivePage()->SetActiveLayer(Picture);
        Project().EndUpdate(false);
    }

    TGR32_PictureLayer* Picture = nullptr;
};

// A code already waiting is not queued again. Each tick applies only the head of the list and
// restarts the timer while codes remain. The refresh comes only once the list is empty.
TEST_F(PropertyDialogBase, DebounceKeepsTheFirstOfEachCodeAndAppliesOnePerTick)
{
    TTestDialog dialog(Project());
    dialog.Begin(*Picture);
    EXPECT_EQ(dialog.Refreshed, QList<bool>{true});
    // 101, 102, 101, 103, 102 leaves 101, 102, 103 in first-seen order; the tick applies 101 and
    // keeps 102 and 103 waiting.
    for (int code : {101, 102, 101, 103, 102})
        dialog.QueueChange(code);
    EXPECT_TRUE(dialog.Timer().isActive());
    dialog.TickNow();
    EXPECT_EQ(dialog.Applied, (QList<int>{101}));
    EXPECT_EQ(dialog.PendingCodes(), (QList<int>{102, 103}));
    EXPECT_TRUE(dialog.Timer().isActive()) << "codes remain: the timer runs again";
    EXPECT_EQ(dialog.Refreshed.size(), 1) << "no refresh while codes remain";
    // Runs the remaining codes at once instead of one per tick, then refreshes with AFirst false.
    dialog.FlushPending();
    EXPECT_EQ(dialog.Applied, (QList<int>{101, 102, 103}));
    EXPECT_EQ(dialog.Refreshed, (QList<bool>{true, false}));
    EXPECT_FALSE(dialog.Timer().isActive());
    dialog.Finish(false);

    // All at once: one tick takes the whole list.
    TTestDialog all(Project());
    // With apply-all, one tick drains the whole list, still without duplicates: 7, 8, 7 applies 7
    // and 8.
    all.SetApplyAllAtOnce(true);
    all.Begin(*Picture);
    for (int code : {7, 8, 7})
        all.QueueChange(code);
    all.TickNow();
    EXPECT_EQ(all.Applied, (QList<int>{7, 8}));
    EXPECT_TRUE(all.PendingCodes().isEmpty());
    all.Finish(false);
}

TEST_F(PropertyDialogBase, OkIsOneUndoStepCancelAndFailureLeaveNothing)
{
    // Each block below is compared against these tags and this history index, taken before any
    // dialog ran.
    const QByteArray before = Tags();
    const int steps = Project().History().Index();
    {
        // OK right after a change, before the timer fired, still applies it.
        TTestDialog dialog(Project());
        dialog.Begin(*Picture);
        dialog.QueueChange(40);
        dialog.QueueChange(60);
        // OK flushes 40 and then 60 before closing, so the layer ends at 60 and the whole dialog
        // adds one history step.
        EXPECT_TRUE(dialog.Finish(true));
        EXPECT_EQ(Picture->MasterAlpha(), 60);
        EXPECT_EQ(Project().History().Index(), steps + 1);
    }
    // Undoing that single step restores the whole project.
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
    {
        TTestDialog dialog(Project());
        dialog.Begin(*Picture);
        dialog.QueueChange(40);
        dialog.TickNow();
        EXPECT_EQ(Picture->MasterAlpha(), 40) << "applied while the dialog is open";
        // Cancel returns false and takes back what the tick already applied, adding no history
        // step.
        EXPECT_FALSE(dialog.Finish(false));
    }
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(Project().History().Index(), steps);
    {
        // An exception while applying: what was applied before goes back, OK reports failure.
        TTestDialog dialog(Project());
        dialog.ThrowCode = 99;
        dialog.Begin(*Picture);
        dialog.QueueChange(40);
        // OK flushes 40, 99 and 50. 40 applies, 99 throws, and 50 is never reached. The exception
        // does not leave Finish, and 40 is taken back.
        dialog.QueueChange(99);
        dialog.QueueChange(50);
        EXPECT_FALSE(dialog.Finish(true));
        EXPECT_EQ(dialog.Applied, (QList<int>{40, 99}));
    }
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(Project().History().Index(), steps);
    {
        // A dialog destroyed with its change open closes it as not done.
        TTestDialog dialog(Project());
        dialog.Begin(*Picture);
        dialog.QueueChange(40);
        // The dialog leaves scope with 40 applied and its change still open; destruction must take
        // it back.
        dialog.TickNow();
    }
    EXPECT_EQ(Tags(), before);
}

TEST_F(PropertyDialogBase, RealTimerAppliesOnlyTheLastOfASweep)
{
    TTestDialog dialog(Project());
    dialog.SetApplyAllAtOnce(true);
    dialog.Begin(*Picture);
    // Changes 50 ms apart keep restarting the 400 ms timer, so nothing applies during the sweep.
    for (int i = 0; i < 5; ++i) {
        dialog.QueueChange(10 + i);
        QTest::qWait(50);
    }
    EXPECT_TRUE(dialog.Applied.isEmpty()) << "nothing before 400 ms of rest";
    // Waits up to 3 seconds for the timer to fire. Apply-all takes 10 to 14 in order, so the last
    // applied code is 14.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Applied.isEmpty(), 3000);
    EXPECT_EQ(dialog.Applied.last(), 14);
    dialog.Finish(false);
}

TEST_F(PropertyDialogBase, PositionEditsApplyTypedValuesAndKeepUntouchedSides)
{
    TWLocationEdits edits;
    TGR32_CorePage* page = Project().ActivePage();
    edits.SetPage(page, true);
    const TFloatRect old = Picture->Location();
    // Applying the shown values unchanged must set nothing, so formatting and parsing back must
    // not move the layer.
    edits.ShowLocation(old);
    const QByteArray before = Tags();
    TGR32_HistoryChange change(Project().History());
    // Apply stores the index of a refused edit here; it stays empty while every typed value is
    // accepted.
    std::optional<int> bad;
    EXPECT_FALSE(edits.Apply(*Picture, &bad)) << "nothing typed: nothing set";
    EXPECT_FALSE(bad);
    EXPECT_EQ(Tags(), before) << "the round trip through the shown units changes nothing";

    const TZelLocationUnits& units = edits.Units();
    // A width of 20000 pixels is refused; the left edge typed beside it still moves the layer, keeping its size.
    edits.Edit(TWLocationEdits::leWidth)->setText(QStringLiteral("20000"));
    // The left edge is typed as the full-size left plus 10 scaled by ScaleX, so after parsing and
    // converting back the layer moves by exactly 10.
    edits.Edit(TWLocationEdits::leLeft)->setText(units.Format(units.ToFull(old).Left + 10 * units.ScaleX()));
    // Apply still returns true because the left edge changed. The refused width keeps its old
    // value, so the right edge moves with the left.
    EXPECT_TRUE(edits.Apply(*Picture, &bad));
    EXPECT_EQ(bad, TWLocationEdits::leWidth);
    EXPECT_NEAR(Picture->Location().Left, old.Left + 10, 1e-3);
    EXPECT_NEAR(Picture->Location().Width(), old.Width(), 1e-3);
    EXPECT_EQ(Picture->Location().Top, old.Top);
    EXPECT_EQ(Picture->Location().Bottom, old.Bottom);

    // A negative height needs mirroring.
    edits.ShowLocation(Picture->Location());
    edits.Edit(TWLocationEdits::leHeight)->setText(QStringLiteral("-50"));
    // A negative height is refused: nothing is set, and the height edit is named.
    EXPECT_FALSE(edits.Apply(*Picture, &bad));
    EXPECT_EQ(bad, TWLocationEdits::leHeight);
}

TEST_F(PropertyDialogBase, TypingAPositionBeyondTheLimitShowsTheLimit)
{
    TWLocationEdits edits;
    edits.SetPage(Project().ActivePage(), false);
    // In pixels the shown limit is the ±10000 pixel bound itself, with no conversion.
    edits.UnitsBox()->setCurrentIndex(int(pfuPx));
    int edited = -1;
    QObject::connect(&edits, &TWLocationEdits::Edited, [&edited](int AIndex) { edited = AIndex; });
    QLineEdit* left = edits.Edit(TWLocationEdits::leLeft);
    left->clear();
    QTest::keyClicks(left, QStringLiteral("-123456"));
    // The edit clamps while typing: -123456 becomes the limit -10000,00, and Edited names the left
    // edit.
    EXPECT_EQ(left->text(), QStringLiteral("-10000,00"));
    EXPECT_EQ(edited, int(TWLocationEdits::leLeft));
}

TEST_F(PropertyDialogBase, LockedLayerAsksFirstAndEmptySlotChoosesAPhoto)
{
    Picture->SetLock(true);
    const int steps = Project().History().Index();
    int asked = 0;
    TFormCheckLock::Answerer() = [&asked] { ++asked; return false; };
    // On a locked layer the command asks first. An answer of false keeps the lock and stops there.
    DoProperty(*Window);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Picture->Lock()) << "\"Закрыть\" leaves the layer locked";

    // The lock button unlocks it (one undo step), then the property command goes on: an empty slot asks for a photo.
    Picture->Picture().SetName(TGR32_Bitmap::ImageBlank);
    int chosen = 0;
    TWPlimsorMain::TUi ui;
    // The chooser must start with no folder and allow a single file. Returning no files leaves the
    // slot empty.
    ui.ChooseImages = [&chosen](QWidget*, const QString& AStart, bool AMany) {
        ++chosen;
        EXPECT_TRUE(AStart.isEmpty());
        EXPECT_FALSE(AMany);
        return QStringList();
    };
    Window->SetUi(ui);
    TFormCheckLock::Answerer() = [&asked] { ++asked; return true; };
    DoProperty(*Window);
    // Reset so that later tests are not answered by this lambda.
    TFormCheckLock::Answerer() = nullptr;
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(Picture->Lock());
    EXPECT_EQ(chosen, 1);
    // The unlock is recorded in the history, so the index grows.
    EXPECT_GT(Project().History().Index(), steps);
}

} // namespace
