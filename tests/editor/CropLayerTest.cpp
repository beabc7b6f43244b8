// The crop dialog on a real project: what OK does to the photo layer with and without keeping its size, that Cancel
// and closing change nothing, that one undo restores the tags exactly, the proportions switch and its key
// refresh, and the strip button's remembered check boxes.
#include "TWCropLayer.h"

#include "EditWindowFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CropLayer.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TWControlLayerPanel.h"
#include "TZelCommandTable.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CropLayer : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        Photo = FirstPhoto();
        ASSERT_TRUE(Photo);
        Project().SelectLayer(Photo, false);
        Window->Commands().Refresh();
        // The strip's remembered choices are a class-wide value that outlives a dialog, so they
        // are reset here; otherwise one test's check boxes would carry into the next.
        TWCropLayer::StripOptions() = {};
    }

    void TearDown() override
    {
        // The hook is class-wide too, and its lambdas capture the finished test's locals by
        // reference. It is cleared here even when a test stopped early, so no later dialog can
        // call into a dead frame.
        TWCropLayer::TestRun() = nullptr;
        EditWindowFixture::TearDown();
    }

    // Runs a command with ADrive standing in for the user; false when the command was not enabled.
    bool Run(const char* AId, std::function<bool(TWCropLayer&)> ADrive)
    {
        // The hook must be in place before trigger(), because the dialog opens and calls it inside
        // trigger(). The tests return true from the drive where they expect the crop to be
        // applied, and false to leave the project unchanged.
        TWCropLayer::TestRun() = std::move(ADrive);
        QAction* action = Window->Commands().Action(QString::fromLatin1(AId));
        // A missing or disabled action returns false with the hook still set; TearDown clears it.
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        // Cleared as soon as trigger() returns, so a dialog opened later outside Run does not
        // reuse this drive.
        TWCropLayer::TestRun() = nullptr;
        return true;
    }

    // The photo's pixel size.
    QSizeF PhotoSize() const
    {
        // The size is read from the image file the picture names, not from the layer, so it is in
        // photo pixels: x is the width, y the height.
        const QPoint size = TGR32_Bitmap::LoadImageEnSize(Photo->Picture().Name());
        return {double(size.x()), double(size.y())};
    }

    TGR32_PictureLayer* Photo = nullptr;
};

// Clicks a check box until it shows AValue, as the user would.
void ClickTo(QCheckBox* ABox, bool AValue)
{
    // A click toggles the box, so it is sent only when the state differs. Clicking near the left
    // edge at mid height targets the indicator. The assertion is fatal but ends only this helper,
    // not the calling test.
    if (ABox->isChecked() != AValue)
        QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(5, ABox->height() / 2));
    ASSERT_EQ(ABox->isChecked(), AValue);
}

TEST_F(CropLayer, OkCropsWithAndWithoutKeepingTheSizeAndOneUndoRestoresTheTags)
{
    struct TCase {
        const char* Command;
        bool SaveSize;
    };
    // The three runs share one photo, and each ends with an undo, so each starts from the same
    // tags and location. The frame spans 0.4 of the width and 0.8 of the height.
    const TCase cases[] = {{"MainMenuLayerCrop", false}, {"MainMenuLayerCrop", true}, {"WProjectPopupCrop", false}};
    const TFloatRect frame{0.2f, 0.1f, 0.6f, 0.9f};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + (c.SaveSize ? " keeping the size" : " shrinking"));
        const QByteArray before = Tags();
        const TFloatRect location = Photo->Location();
        // The drive checks the dialog's look, sets the keep-size box and the frame, then presses
        // OK. It reports whether the dialog was accepted, which is what Run's drive returns.
        ASSERT_TRUE(Run(c.Command, [&](TWCropLayer& ADialog) {
            EXPECT_EQ(ADialog.windowTitle(), QStringLiteral("Кадрировать изображение"));
            EXPECT_GE(ADialog.minimumWidth(), 640);
            EXPECT_GE(ADialog.minimumHeight(), 480);
            // The view holds one page the size of the photo, with the crop frame active on it.
            EXPECT_EQ(ADialog.CropView().Project().ActivePage()->ActiveLayer(), ADialog.CropLayer());
            ClickTo(ADialog.SaveSizeBox(), c.SaveSize);
            ADialog.SetFrameFraction(frame);
            QTest::mouseClick(ADialog.OkButton(), Qt::LeftButton);
            return ADialog.result() == QDialog::Accepted;
        }));
        // After OK the crop is a manual one that matches the frame within 0.01, and the pan offset
        // is zeroed in both directions.
        EXPECT_FALSE(Photo->AutoCrop());
        const TFloatRect& crop = Photo->CropRect();
        EXPECT_NEAR(crop.Left, frame.Left, 0.01);
        EXPECT_NEAR(crop.Top, frame.Top, 0.01);
        EXPECT_NEAR(crop.Right, frame.Right, 0.01);
        EXPECT_NEAR(crop.Bottom, frame.Bottom, 0.01);
        EXPECT_EQ(Photo->SubMoveOffset().X, 0);
        EXPECT_EQ(Photo->SubMoveOffset().Y, 0);
        const TFloatRect& now = Photo->Location();
        if (c.SaveSize) {
            EXPECT_EQ(now, location);
        } else {
            // The slot takes the crop's proportions (in photo pixels) inside its old place, about its centre.
            const QSizeF photo = PhotoSize();
            // Worked example: for a 4000×3000 photo, the frame is 0.4·4000 = 1600 wide and
            // 0.8·3000 = 2400 high, so want = 1600/2400 ≈ 0.667 and the slot ends up taller than
            // it is wide.
            const double want = frame.Width() * photo.width() / (frame.Height() * photo.height());
            EXPECT_NEAR(now.Width() / now.Height(), want, 0.02);
            // The half-unit slack allows for rounding of the location; the new slot must not grow
            // beyond its old width or height.
            EXPECT_LE(now.Width(), location.Width() + 0.5);
            EXPECT_LE(now.Height(), location.Height() + 0.5);
            EXPECT_NEAR(now.Center().X, location.Center().X, 0.5);
            EXPECT_NEAR(now.Center().Y, location.Center().Y, 0.5);
            // The saved location follows the new slot as well.
            EXPECT_EQ(Photo->SaveLocation(), now);
        }
        // The tags must differ before the undo; otherwise the undo check below would pass without
        // proving anything.
        EXPECT_NE(Tags(), before);
        Window->DoUndo();
        EXPECT_EQ(Tags(), before) << "one undo takes the whole crop back";
    }
}

TEST_F(CropLayer, CancelAndClosingChangeNothing)
{
    const QByteArray before = Tags();
    const int steps = Project().History().Count();
    // The three ways to leave without OK are the Cancel button, close() and Escape. Each is
    // applied after the drive has already changed the box and the frame.
    const std::function<void(TWCropLayer&)> ends[] = {
        [](TWCropLayer& ADialog) { QTest::mouseClick(ADialog.CancelButton(), Qt::LeftButton); },
        [](TWCropLayer& ADialog) { ADialog.close(); },
        [](TWCropLayer& ADialog) { QTest::keyClick(&ADialog, Qt::Key_Escape); },
    };
    // Each ending must leave both the tags and the history count as they were. A change made
    // before the dialog ended would show in one of them.
    for (const auto& end : ends) {
        ASSERT_TRUE(Run("MainMenuLayerCrop", [&](TWCropLayer& ADialog) {
            // The dialog is shown so that close() and the Escape key act on a visible widget.
            ADialog.show();
            ClickTo(ADialog.SaveSizeBox(), true);
            ADialog.SetFrameFraction({0.3f, 0.3f, 0.5f, 0.5f});
            end(ADialog);
            return ADialog.result() == QDialog::Accepted;
        }));
        EXPECT_EQ(Tags(), before);
        EXPECT_EQ(Project().History().Count(), steps);
    }
}

TEST_F(CropLayer, TheFrameStartsAtTheCropLessThePanAndOkWithoutAMoveKeepsTheCrop)
{
    // A crop window panned by 10 % to the right shows the photo from 0.1 further left.
    Photo->SetAutoCrop(false);
    // Worked numbers with the pan read as percent: left 0.2−0.10 = 0.1, right 0.6−0.10 = 0.5, top
    // 0.2−(−0.05) = 0.25, bottom 0.8+0.05 = 0.85.
    Photo->SetCropRect({0.2f, 0.2f, 0.6f, 0.8f});
    Photo->SetSubMoveOffset({10, -5});
    const TFloatRect start = TWCropLayer::StartFraction(*Photo);
    EXPECT_NEAR(start.Left, 0.1, 1e-5);
    EXPECT_NEAR(start.Top, 0.25, 1e-5);
    EXPECT_NEAR(start.Right, 0.5, 1e-5);
    EXPECT_NEAR(start.Bottom, 0.85, 1e-5);

    // The frame opens at the start fraction, and the dialog's OldRect is the crop layer's place.
    // Returning true without moving the frame must keep that crop and zero the pan.
    ASSERT_TRUE(Run("MainMenuLayerCrop", [&](TWCropLayer& ADialog) {
        const TFloatRect shown = ADialog.FrameFraction();
        EXPECT_NEAR(shown.Left, start.Left, 0.005);
        EXPECT_NEAR(shown.Right, start.Right, 0.005);
        EXPECT_EQ(ADialog.OldRect(), ADialog.CropLayer()->Location());
        ClickTo(ADialog.SaveSizeBox(), true);
        return true;
    }));
    EXPECT_NEAR(Photo->CropRect().Left, start.Left, 0.005);
    EXPECT_NEAR(Photo->CropRect().Bottom, start.Bottom, 0.005);
    // The crop now holds what the pan used to show, so the pan itself is dropped.
    EXPECT_EQ(Photo->SubMoveOffset().X, 0);
}

TEST_F(CropLayer, ProportionsSwapTheFrameDragModesAndFollowTheModifierKey)
{
    // The drive returns false, so only the frame's drag modes are checked and nothing is applied
    // to the photo.
    ASSERT_TRUE(Run("MainMenuLayerCrop", [&](TWCropLayer& ADialog) {
        TGR32_TransformLayer& frame = ADialog.CropView().Surface().TransformLayer();
        EXPECT_FALSE(ADialog.Proportional());
        EXPECT_EQ(frame.DragMode(), tldmFree);
        // Checking the box makes proportional dragging primary and free dragging secondary, and
        // the current mode follows the primary one.
        ClickTo(ADialog.ProportionalBox(), true);
        EXPECT_EQ(frame.PrimaryDragMode(), tldmFreeProportion);
        EXPECT_EQ(frame.SecondaryDragMode(), tldmFree);
        EXPECT_EQ(frame.DragMode(), tldmFreeProportion);
        // Holding the modifier gives the other mode, and the mark shows it; letting go brings it back.
        ADialog.show();
        QTest::keyPress(&ADialog.CropView(), Qt::Key_Control, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.DragMode(), tldmFree);
        EXPECT_FALSE(ADialog.ProportionalBox()->isChecked());
        QTest::keyRelease(&ADialog.CropView(), Qt::Key_Control, Qt::NoModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.DragMode(), tldmFreeProportion);
        EXPECT_TRUE(ADialog.ProportionalBox()->isChecked());
        // Unchecking the box makes free dragging primary again.
        ClickTo(ADialog.ProportionalBox(), false);
        EXPECT_EQ(frame.PrimaryDragMode(), tldmFree);
        EXPECT_EQ(frame.DragMode(), tldmFree);
        return false;
    }));
}

TEST_F(CropLayer, TheStripRemembersBothChoicesForTheRunAndTheMenuDoesNot)
{
    // Every drive here returns false, so the tags never change. Only the remembered check boxes
    // move between openings.
    const QByteArray before = Tags();
    ASSERT_TRUE(Run("WActiveLayerCrop", [](TWCropLayer& ADialog) {
        EXPECT_FALSE(ADialog.Proportional());
        EXPECT_FALSE(ADialog.SaveSize());
        ClickTo(ADialog.ProportionalBox(), true);
        ClickTo(ADialog.SaveSizeBox(), true);
        return false; // even a cancelled opening leaves its choices
    }));
    EXPECT_EQ(Tags(), before);
    // The second strip opening shows both choices from the first. Unchecking keep-size here should
    // also be remembered.
    ASSERT_TRUE(Run("WActiveLayerCrop", [](TWCropLayer& ADialog) {
        EXPECT_TRUE(ADialog.Proportional());
        EXPECT_TRUE(ADialog.SaveSize());
        EXPECT_EQ(ADialog.CropView().Surface().TransformLayer().DragMode(), tldmFreeProportion);
        ClickTo(ADialog.SaveSizeBox(), false);
        return false;
    }));
    // The main menu's opening starts with both boxes cleared; the strip's memory does not reach
    // it.
    ASSERT_TRUE(Run("MainMenuLayerCrop", [](TWCropLayer& ADialog) {
        EXPECT_FALSE(ADialog.Proportional());
        EXPECT_FALSE(ADialog.SaveSize());
        return false;
    }));
    // After the menu run, the strip still has proportions on and keep-size off, as its last run
    // left them.
    ASSERT_TRUE(Run("WActiveLayerCrop", [](TWCropLayer& ADialog) {
        EXPECT_TRUE(ADialog.Proportional());
        EXPECT_FALSE(ADialog.SaveSize());
        return false;
    }));
    // The strip's button runs the same command.
    QToolButton* button = Window->LayerStrip()->Button(QStringLiteral("WActiveLayerCrop"));
    ASSERT_TRUE(button);
    bool opened = false;
    // The comma expression sets opened and then yields false, so the opening counts as cancelled.
    TWCropLayer::TestRun() = [&opened](TWCropLayer&) { return opened = true, false; };
    button->click();
    TWCropLayer::TestRun() = nullptr;
    EXPECT_TRUE(opened);
}

TEST_F(CropLayer, APhotoWhoseFileIsMissingOpensNothingAndChangesNothing)
{
    {
        // The rename is made inside a history pause, and the pause ends before the tags are read.
        // The later comparison therefore checks only what the command does.
        TGR32_HistoryPause pause(&Project().History());
        Photo->Picture().SetName(QStringLiteral(PLIMSOR_TEST_FIXTURES "/no-such-photo.jpg"));
    }
    const QByteArray before = Tags();
    bool opened = false;
    // Run returns true because the command is enabled, yet the drive is never called: no dialog
    // opens for a file that cannot be read.
    ASSERT_TRUE(Run("MainMenuLayerCrop", [&opened](TWCropLayer&) { return opened = true; }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Tags(), before);
}

TEST_F(CropLayer, OfferedForUnlockedPhotosOnTheStripAndMenuAndForLockedOnesInTheContextMenu)
{
    // Enabled states change only on a refresh, so each check refreshes before reading.
    auto enabled = [this](const char* AId) {
        Window->Commands().Refresh();
        return Window->Commands().Action(QString::fromLatin1(AId))->isEnabled();
    };
    EXPECT_TRUE(enabled("WActiveLayerCrop"));
    EXPECT_TRUE(enabled("MainMenuLayerCrop"));
    EXPECT_TRUE(enabled("WProjectPopupCrop"));
    // A locked photo disables the strip and main-menu commands, but the context-menu command stays
    // enabled while the photo is selected.
    Photo->SetLock(true);
    EXPECT_FALSE(enabled("WActiveLayerCrop"));
    EXPECT_FALSE(enabled("MainMenuLayerCrop"));
    EXPECT_TRUE(enabled("WProjectPopupCrop"));
    Project().ClearSelect();
    EXPECT_FALSE(enabled("WProjectPopupCrop"));
}

} // namespace
