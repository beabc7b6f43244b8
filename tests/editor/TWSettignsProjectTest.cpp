/*
 * Tests the project settings dialog through its controls, its ApplyValues call, its TValues
 * snapshot and its static Execute entry point. The fixture builds on PrefsFixture and gives each
 * test a project view with one 400 by 300 page, the history switched on, and shortcuts to the
 * surface's transform layer and group layer. Tests compare whole TValues snapshots read before and
 * after a change, and check the layer and project getters row by row. Whether the environment file
 * exists under the user folder tells them whether a save happened.
 */
#include "PrefsFixture.h"
#include "TestSupport.h"
// (TestSupport first: the samples use its folders)
#include "../document/ProjectSamples.h"
#include "TGR32_History.h"
#include "TGR32_TransformGroupLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TWSettignsProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using TValues = TWSettignsProject::TValues;

class TWSettignsProjectTest : public PrefsFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so whatever it prepares is in place before the page is added.
        PrefsFixture::SetUp();
        Page = ProjectSamples::AddPage(View.Project(), QStringLiteral("Page"), 400, 300, 0xFFFFFFFF);
        // The history is switched on so a test can show that applying adds no undo step and leaves
        // the history enabled.
        View.Project().History().SetEnable(true);
    }

    TGR32_TransformLayer& Layer() const { return View.Surface().TransformLayer(); }
    TGR32_TransformGroupLayer& Group() const { return View.Surface().TransformGroupLayer(); }
    // Tests check whether this file exists to tell whether the dialog saved.
    QString EnvFile() const { return User.filePath(QStringLiteral("Config/Env.son")); }

    TGR32_ZelProjectView View;
    TGR32_CorePage* Page = nullptr;
};

// Every row of the dialog, set away from its current value through the control, ends up where it says, with the
// history off (no undo step) and the active page rebuilt; the environment file holds the values and gives them back
// to another project.
TEST_F(TWSettignsProjectTest, OkAppliesEveryRowAndSavesTheEnvironment)
{
    TGR32_CoreProject& project = View.Project();
    // Taken before the dialog opens; an equal count after applying means no undo step was
    // recorded.
    const quint64 changes = project.History().ChangeCount();
    TWSettignsProject dialog(project, View.Surface());
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(dialog.Values(), TValues::Read(project, View.Surface())) << "opens with the current values";

    // Each control moves away from its current value, so a row that fails to apply shows up as a
    // mismatch.
    dialog.AngleStepEdit()->setValue(45);
    dialog.AngleNoiseEdit()->setValue(4);
    dialog.HistoryDepthEdit()->setValue(20);
    dialog.ShowContentBox()->setChecked(false);
    dialog.GuideDrawBox()->setChecked(true);
    dialog.FlipedBox()->setChecked(true);
    dialog.SubMoveBox()->setChecked(false);
    // Index 0 stands for TNearestResampler with TBoxKernel, as checked below.
    dialog.InterpolationBox()->setCurrentIndex(0);
    dialog.PrimaryDragModeBox()->setCurrentIndex(int(tldmCenter));
    dialog.SecondaryDragModeBox()->setCurrentIndex(int(tldmMixed));
    dialog.MagnetModeBox()->setCurrentIndex(2);
    dialog.MagnetDistanceEdit()->setValue(12);
    dialog.DesignQualityEdit()->setValue(80);
    // The rows that cannot change anything say so.
    EXPECT_FALSE(dialog.MinWidthEdit()->isEnabled());
    EXPECT_EQ(dialog.MinWidthEdit()->value(), 2);
    ASSERT_TRUE(dialog.ApplyValues());

    EXPECT_EQ(Layer().AngleStep(), 45);
    EXPECT_EQ(Layer().AngleNoise(), 4);
    EXPECT_EQ(project.History().Depth(), 20);
    // Clearing ShowContentBox turns off the layer's drag and rotate refresh and the group's drag
    // refresh and crop together.
    EXPECT_FALSE(Layer().RefreshDrag());
    EXPECT_FALSE(Layer().RefreshRotate());
    EXPECT_FALSE(Group().RefreshDrag());
    EXPECT_FALSE(Group().Cropped());
    EXPECT_TRUE(Layer().GuideDraw());
    EXPECT_TRUE(Layer().Fliped());
    EXPECT_EQ(Layer().Handles() & tlhSubMove, 0);
    // With tlhSubMove cleared, OR-ing that bit back in gives 4095 (all twelve low bits), so no
    // other handle bit changed.
    EXPECT_EQ(Layer().Handles() | tlhSubMove, 4095) << "the other handles stay";
    EXPECT_EQ(project.ReleaseResampler(), QStringLiteral("TNearestResampler"));
    EXPECT_EQ(project.ReleaseKernel(), QStringLiteral("TBoxKernel"));
    EXPECT_EQ(Layer().MinSize().X, 2);
    EXPECT_EQ(Layer().MinSize().Y, 2);
    EXPECT_EQ(Layer().PrimaryDragMode(), tldmCenter);
    EXPECT_EQ(Layer().SecondaryDragMode(), tldmMixed);
    // The current drag mode follows the primary one.
    EXPECT_EQ(Layer().DragMode(), tldmCenter);
    EXPECT_EQ(Layer().MagnetMode(), 2);
    EXPECT_EQ(Layer().MagnetDistance(), 12);
    EXPECT_EQ(project.DesignQuality(), 80);
    EXPECT_EQ(project.History().ChangeCount(), changes) << "no undo step";
    EXPECT_TRUE(project.History().Enable()) << "the history is back on";
    // The refresh event carries the dialog's apply key, which ties the page rebuild to this apply.
    EXPECT_TRUE(project.RefreshEvent().IsKey(QStringLiteral("TWSettignsProject.ExecuteApply")));

    ASSERT_TRUE(QFileInfo::exists(EnvFile()));
    TGR32_ZelProjectView other;
    ASSERT_TRUE(other.Project().LoadEnvSon(EnvFile()));
    TValues saved = TValues::Read(project, View.Surface());
    // The fresh project's own value is copied in, so only rows the file keeps are compared.
    saved.MagnetDistance = other.Surface().TransformLayer().MagnetDistance(); // a debugging knob, not kept
    EXPECT_EQ(TValues::Read(other.Project(), other.Surface()), saved);

    // The other way round: the layer's content shown again turns the group frame's settings on too.
    TWSettignsProject again(project, View.Surface());
    EXPECT_FALSE(again.ShowContentBox()->isChecked());
    again.ShowContentBox()->setChecked(true);
    again.SubMoveBox()->setChecked(true);
    ASSERT_TRUE(again.ApplyValues());
    // Checking the box again turns all four flags back on, and SubMove restores the full 4095
    // handle set.
    EXPECT_TRUE(Layer().RefreshDrag() && Layer().RefreshRotate() && Group().RefreshDrag() && Group().Cropped());
    EXPECT_EQ(Layer().Handles(), 4095);
}

// Each interpolation entry stands for a release resampler and kernel, and reads back as itself.
TEST_F(TWSettignsProjectTest, InterpolationEntriesSetTheReleaseResampler)
{
    // Maps each interpolation index to the resampler and kernel class names it should set; only
    // index 3 uses a kernel other than TBoxKernel.
    const struct {
        int Index;
        const char* Resampler;
        const char* Kernel;
    } cases[] = {{0, "TNearestResampler", "TBoxKernel"},
                 {1, "TLinearResampler", "TBoxKernel"},
                 {2, "TDraftResampler", "TBoxKernel"},
                 {3, "TKernelResampler", "TCubicKernel"}};
    for (const auto& entry : cases) {
        // Each case starts from a fresh read, so only Interpolation differs, and Apply runs on the
        // values without a dialog.
        TValues values = TValues::Read(View.Project(), View.Surface());
        values.Interpolation = entry.Index;
        values.Apply(View.Project(), View.Surface());
        EXPECT_EQ(View.Project().ReleaseResampler(), QLatin1String(entry.Resampler)) << entry.Index;
        EXPECT_EQ(View.Project().ReleaseKernel(), QLatin1String(entry.Kernel)) << entry.Index;
        // Reading back maps the resampler and kernel pair to the same index.
        EXPECT_EQ(TValues::Read(View.Project(), View.Surface()).Interpolation, entry.Index);
    }
}

// Cancel leaves everything as it was and saves nothing, except the click on "Примагничивание по размеру", which
// took effect at once.
TEST_F(TWSettignsProjectTest, CancelAppliesNothingButTheMagnetBySizeClick)
{
    const TValues before = TValues::Read(View.Project(), View.Surface());
    // The box starts off, so one click turns it on.
    ASSERT_FALSE(before.MagnetBySize);
    TWSettignsProject dialog(View.Project(), View.Surface());
    // The dialog is shown and exposed so the click lands on a visible widget.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.AngleStepEdit()->setValue(30);
    dialog.GuideDrawBox()->setChecked(true);
    dialog.MagnetModeBox()->setCurrentIndex(1);
    // This click changes the layer at once, while the other rows wait for apply.
    dialog.MagnetBySizeBox()->click();
    EXPECT_TRUE(Layer().MagnetBySizeEnabled()) << "at once";
    dialog.reject();

    TValues expected = before;
    // The expected state is the starting snapshot with only MagnetBySize turned on.
    expected.MagnetBySize = true;
    EXPECT_EQ(TValues::Read(View.Project(), View.Surface()), expected);
    EXPECT_FALSE(QFileInfo::exists(EnvFile()));
}

// The window's entry point: the dialog runs modally, OK applies and saves, Cancel does neither.
TEST_F(TWSettignsProjectTest, ExecuteAppliesOnOkOnly)
{
    // Execute blocks in a modal loop, so the button press is queued as a zero-delay timer first;
    // when the loop runs it, the timer finds the active modal dialog, sets the angle step and
    // clicks the button found by object name.
    const auto press = [](const char* AButton, double AAngleStep) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<TWSettignsProject*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->AngleStepEdit()->setValue(AAngleStep);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(AButton)), Qt::LeftButton);
        });
    };
    press("ButtonCancel", 15);
    // On Cancel, Execute returns false, the angle step keeps its starting 90 and no file is
    // written.
    EXPECT_FALSE(TWSettignsProject::Execute(nullptr, View));
    EXPECT_EQ(Layer().AngleStep(), 90);
    EXPECT_FALSE(QFileInfo::exists(EnvFile()));

    press("ButtonOk", 15);
    // The same change confirmed with OK is applied and written to the environment file.
    EXPECT_TRUE(TWSettignsProject::Execute(nullptr, View));
    EXPECT_EQ(Layer().AngleStep(), 15);
    EXPECT_TRUE(QFileInfo::exists(EnvFile()));
}

} // namespace
