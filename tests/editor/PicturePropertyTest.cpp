// "Свойства изображения" on the sample collage's photos, driven through its widgets: what it shows when it opens,
// what each control changes, that OK leaves one undo step and Cancel nothing, the outline shapes, and the commands
// that open it.
#include "EditWindowFixture.h"
#include "TFormCheckLock.h"
#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MultiShape.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeBuilders.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TWControlLayerPanel.h"
#include "TWLocationEdits.h"
#include "TWPictureProperty.h"
#include "TZelCommandTable.h"
#include "TZelDoProperty.h"
#include "TZelLocationUnits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using P = TWPictureProperty;

// Each test opens the picture property dialog on one of four photos of the sample collage, which
// the fixture sorts out by outline builder and mask.
class PictureProperty : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // If the base setup failed, the page may not exist, so nothing here runs.
        if (HasFatalFailure())
            return;
        // Non-pictures and deleted layers are skipped. A star or oval builder wins over a mask, so
        // a masked star counts as Star. Later matches overwrite Star, Oval and Framed, while Plain
        // keeps the first one left over.
        const TGR32_LayerCollection& layers = Page().Layers();
        for (int i = 0; i < layers.Count(); ++i) {
            auto* picture = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i));
            if (!picture || picture->Deleted())
                continue;
            const TGR32_ShapeBuilder* builder = picture->Shape().Builder();
            if (dynamic_cast<const TGR32_StarShape*>(builder))
                Star = picture;
            else if (dynamic_cast<const TGR32_OvalShape*>(builder))
                Oval = picture;
            else if (!picture->Mask().Name().isEmpty())
                Framed = picture;
            else if (!Plain)
                Plain = picture;
        }
        // An ASSERT in SetUp ends every test of the fixture when the collage lacks any of the four
        // kinds.
        ASSERT_TRUE(Star && Oval && Framed && Plain);
        // Plain becomes the active layer, so commands that act on the active layer reach it.
        Select(Plain);
        Dialog = std::make_unique<TWPictureProperty>(Project(), Window.get());
        // The colour dialog is replaced by returning Chosen. An empty optional plays a cancelled
        // choice.
        Dialog->SetChooseColor([this](QWidget*, const QColor&) { return Chosen; });
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base TearDown, so it goes before the window and
        // project it was built with.
        Dialog.reset();
        EditWindowFixture::TearDown();
    }

    TGR32_CorePage& Page() const { return *Project().ActivePage(); }
    void Select(TGR32_PictureLayer* ALayer)
    {
        // The active layer is changed inside a BeginUpdate/EndUpdate pair, then the commands are
        // refreshed so their enabled states follow the new layer.
        Project().BeginUpdate();
        Page().SetActiveLayer(ALayer);
        Project().EndUpdate(false);
        Window->Commands().Refresh();
    }
    // Only the layer's own tags: the active layer and the like are no business of the dialog.
    static QByteArray LayerTags(const TGR32_PictureLayer& ALayer)
    {
        // The layer's tags are serialised to bytes so that undo and cancel can be checked by exact
        // byte comparison.
        TZelSon son;
        ALayer.SaveSonTags(son.Root());
        return son.SaveToData();
    }
    int ShapeRow(const QString& AName) const
    {
        // Rows are found by tooltip, which carries the shape name; -1 means the shape is not
        // listed.
        for (int row = 0; row < Dialog->ShapeList()->count(); ++row)
            if (Dialog->ShapeList()->item(row)->toolTip() == AName)
                return row;
        return -1;
    }

    TGR32_PictureLayer* Star = nullptr;
    TGR32_PictureLayer* Oval = nullptr;
    TGR32_PictureLayer* Framed = nullptr;
    TGR32_PictureLayer* Plain = nullptr;
    std::unique_ptr<TWPictureProperty> Dialog;
    // The colour the fake chooser returns.
    std::optional<QColor> Chosen;
};

// Many changes at once: Cancel puts every one back in one go, OK makes them one undo step, undo restores the tags
// exactly and redo brings the changed ones back.
TEST_F(PictureProperty, OkIsOneStepCancelRestoresEverything)
{
    const QByteArray before = Tags();
    // Nine controls on several pages change at once, so cancel and OK are checked against a broad
    // change, not a single value.
    const auto changeAll = [this] {
        Dialog->Slider(P::pcAlpha)->setValue(100);
        Dialog->Slider(P::pcAngleBar)->setValue(45);
        Dialog->Check(P::pcFrame)->setChecked(!Dialog->Check(P::pcFrame)->isChecked());
        Dialog->Check(P::pcContour)->setChecked(true);
        Dialog->Slider(P::pcContourWidth)->setValue(12);
        Dialog->Check(P::pcShadow)->setChecked(true);
        Dialog->Slider(P::pcShadowLength)->setValue(37);
        Dialog->Slider(P::pcShadowAngle)->setValue(-90);
        Dialog->Slider(P::pcBrightness)->setValue(200);
    };
    Select(Framed);
    Dialog->BeginShow(*Framed, ppapDefault);
    changeAll();
    // FlushPending applies the queued changes now, instead of waiting for the dialog's timer.
    Dialog->FlushPending();
    EXPECT_EQ(Framed->MasterAlpha(), 100) << "applied while the dialog is open";
    // Finish(false) is Cancel and returns false. Every applied change must be rolled back to the
    // exact bytes.
    EXPECT_FALSE(Dialog->Finish(false));
    EXPECT_EQ(Tags(), before);

    const int steps = Project().History().Index();
    Dialog->BeginShow(*Framed, ppapDefault);
    changeAll();
    // OK comes without a flush here, so Finish itself must apply what is still queued.
    EXPECT_TRUE(Dialog->Finish(true)) << "OK at once: the pending changes are applied first";
    EXPECT_EQ(Project().History().Index(), steps + 1);
    EXPECT_EQ(Framed->MasterAlpha(), 100);
    EXPECT_FLOAT_EQ(Framed->Angle(), 45);
    EXPECT_TRUE(Framed->ContureEnable());
    // Only the single contour width was set, and it reaches all four sides.
    EXPECT_EQ(Framed->ContureSize(), (TGR32_ContureSize{12, 12, 12, 12}));
    EXPECT_TRUE(Framed->Shadow().Enable());
    // The shadow length bar works in tenths: 37 on the bar is a length of 3.7.
    EXPECT_FLOAT_EQ(Framed->Shadow().Length(), 3.7f);
    EXPECT_FLOAT_EQ(Framed->Shadow().Angle(), -90);
    const QByteArray after = Tags();
    EXPECT_NE(after, before);
    // Undo must give back the saved bytes exactly, and redo the changed ones.
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
    Window->DoRedo();
    EXPECT_EQ(Tags(), after);
}

TEST_F(PictureProperty, ASweepOfTheOpacityBarAppliesItsLastValue)
{
    Dialog->BeginShow(*Plain, ppapDefault);
    // The sweep sets 52 values, 0 to 255 by 5, with 255 last.
    for (int v = 0; v <= 255; v += 5)
        Dialog->Slider(P::pcAlpha)->setValue(v);
    EXPECT_FALSE(Dialog->PendingCodes().isEmpty());
    // Every queued entry is an opacity code, whether the queue holds one entry or several.
    EXPECT_EQ(Dialog->PendingCodes().count(P::pcAlpha), Dialog->PendingCodes().size());
    Dialog->TickNow();
    EXPECT_TRUE(Dialog->PendingCodes().isEmpty()) << "one tick for the whole sweep";
    EXPECT_EQ(Plain->MasterAlpha(), 255);
    Dialog->Finish(false);
}

TEST_F(PictureProperty, RotationBarTurnsOnlyWhenLetGo)
{
    Dialog->BeginShow(*Plain, ppapDefault);
    QSlider* bar = Dialog->Slider(P::pcAngleBar);
    // setSliderDown(true) plays a user holding the bar, so value changes queue nothing until it is
    // released.
    bar->setSliderDown(true);
    bar->setValue(90);
    EXPECT_TRUE(Dialog->PendingCodes().isEmpty()) << "held: nothing queued";
    bar->setSliderDown(false); // the release
    EXPECT_EQ(Dialog->PendingCodes(), QList<int>{P::pcAngleBar});
    Dialog->FlushPending();
    EXPECT_FLOAT_EQ(Plain->Angle(), 90);
    // Applying the bar also updates the angle edit.
    EXPECT_DOUBLE_EQ(Dialog->AngleEdit()->value(), 90);
    // The edit takes decimals, the bar shows them rounded.
    Dialog->AngleEdit()->setValue(12.6);
    Dialog->FlushPending();
    EXPECT_FLOAT_EQ(Plain->Angle(), 12.6f);
    // 12.6 in the edit shows as 13 on the bar.
    EXPECT_EQ(bar->value(), 13);
    Dialog->Finish(false);
}

TEST_F(PictureProperty, PositionInMillimetresAndRefusedSizes)
{
    // At 300 dpi the photo spans 30 to 330, which is 300 px, 1 in, so the width shows as 25,40 mm.
    Page().PageFormat().SetQuality(300);
    TZelLocationUnits units = TZelLocationUnits::ForPage(&Page());
    Plain->SetLocation(units.FromFull({30, 40, 330, 240}));
    Dialog->BeginShow(*Plain, ppapDefault);
    TWLocationEdits* edits = Dialog->Location();
    edits->UnitsBox()->setCurrentIndex(int(pfuMm));
    EXPECT_EQ(edits->Edit(TWLocationEdits::leWidth)->text(), QStringLiteral("25,40"));
    EXPECT_EQ(edits->findChild<QLabel*>(QStringLiteral("LabelUnit2"))->text(), QStringLiteral("мм"));

    // 20000 pixels: refused with the hint, the width stays.
    edits->UnitsBox()->setCurrentIndex(int(pfuPx));
    const TFloatRect old = Plain->Location();
    // 20000 is above the 10000 px limit, 1e309 overflows, and NaN, "--5" and empty do not parse.
    // Each must show the hint on the width edit and leave the location as it was.
    for (const char* text : {"20000", "1e309", "NaN", "--5", ""}) {
        QLineEdit* width = edits->Edit(TWLocationEdits::leWidth);
        // The edit is emptied first, so the typed text replaces the old width instead of adding to
        // it.
        width->selectAll();
        QTest::keyClick(width, Qt::Key_Backspace);
        QTest::keyClicks(width, QString::fromLatin1(text));
        if (QString::fromLatin1(text).isEmpty())
            emit width->textEdited(QString()); // clearing an empty edit emits nothing by itself
        Dialog->FlushPending();
        EXPECT_TRUE(Dialog->InvalidHintVisible()) << text;
        EXPECT_EQ(Dialog->InvalidHintTarget(), width) << text;
        EXPECT_EQ(Plain->Location(), old) << text;
    }
    // A good width afterwards is taken (the left edge stays).
    QLineEdit* width = edits->Edit(TWLocationEdits::leWidth);
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("150"));
    Dialog->FlushPending();
    EXPECT_FALSE(Dialog->InvalidHintVisible());
    // The new width is compared in the same full units the location was set in.
    EXPECT_NEAR(units.ToFull(Plain->Location()).Width(), 150, 1e-3);
    EXPECT_EQ(Plain->Location().Left, old.Left);
    Dialog->Finish(false);
    // Cancel brings back the location from before the dialog.
    EXPECT_EQ(Plain->Location(), old);
}

TEST_F(PictureProperty, ExtendedContourFollowsTheOutlineAndTheSides)
{
    // Rectangle with equal sides: offered, unchecked; unequal: checked; ellipse: hidden and unchecked.
    Plain->SetContureSize({5, 5, 5, 5});
    Dialog->BeginShow(*Plain, ppapDefault);
    EXPECT_FALSE(Dialog->Check(P::pcContourExt)->isHidden());
    EXPECT_FALSE(Dialog->Check(P::pcContourExt)->isChecked());
    // With equal sides, the single width bar shows that side.
    EXPECT_EQ(Dialog->Slider(P::pcContourWidth)->value(), 5);
    Dialog->Finish(false);

    Plain->SetContureSize({5, 0, 5, 0});
    Dialog->BeginShow(*Plain, ppapDefault);
    EXPECT_TRUE(Dialog->Check(P::pcContourExt)->isChecked());
    EXPECT_FALSE(Dialog->ContourSides()->isHidden());
    EXPECT_EQ(Dialog->Slider(P::pcContourTop)->value(), 0);
    EXPECT_EQ(Dialog->Slider(P::pcContourWidth)->value(), 2) << "the mean of the sides, rounded (2.5 to even)";
    // One side at a time while extended; unchecked, the single width goes to all four.
    Dialog->Slider(P::pcContourBottom)->setValue(9);
    Dialog->FlushPending();
    // The bottom bar changes only the last of the four values while extended is on.
    EXPECT_EQ(Plain->ContureSize(), (TGR32_ContureSize{5, 0, 5, 9}));
    Dialog->Check(P::pcContourExt)->setChecked(false);
    Dialog->FlushPending();
    // Once extended is off, all four sides take the single width bar's value, whatever it rounded
    // to.
    const int mean = Dialog->Slider(P::pcContourWidth)->value();
    EXPECT_EQ(Plain->ContureSize(), (TGR32_ContureSize{mean, mean, mean, mean}));
    Dialog->Finish(false);

    Oval->SetContureSize({5, 0, 5, 0});
    Dialog->BeginShow(*Oval, ppapDefault);
    EXPECT_TRUE(Dialog->Check(P::pcContourExt)->isHidden());
    EXPECT_FALSE(Dialog->Check(P::pcContourExt)->isChecked());
    Dialog->Finish(false);
}

TEST_F(PictureProperty, OutlineShapesFromTheShapeFolder)
{
    // The star with centre size 30 shows beams of 70 and opens on the shape page when asked.
    auto* star = static_cast<TGR32_StarShape*>(Star->Shape().Builder());
    // A centre size of 30 shows as 70 on the beam bar, since the bar is 100 minus the centre.
    star->SetCenterSize(30);
    Dialog->BeginShow(*Star, ppapShape);
    // ppapShape opens the last tab, the shape page.
    EXPECT_EQ(Dialog->Tabs()->currentIndex(), Dialog->Tabs()->count() - 1);
    EXPECT_FALSE(Dialog->StarPanel()->isHidden());
    EXPECT_TRUE(Dialog->RoundPanel()->isHidden());
    EXPECT_EQ(Dialog->BeamLengthBar()->value(), 70);
    EXPECT_EQ(Dialog->BeamCountBar()->value(), star->BeamCount());
    // A parameter waits for the shape timer, then the builder takes it: centre = |position - 100|.
    Dialog->BeamLengthBar()->setValue(55);
    Dialog->BeamCountBar()->setValue(8);
    // Shape edits wait for their own timer; TickShapeNow fires it at once.
    EXPECT_TRUE(Dialog->ShapeTimer().isActive());
    Dialog->TickShapeNow();
    // The builder is read again, as the tick may have replaced it. Bar 55 gives a centre of |55 -
    // 100| = 45.
    star = static_cast<TGR32_StarShape*>(Star->Shape().Builder());
    EXPECT_FLOAT_EQ(star->CenterSize(), 45);
    EXPECT_EQ(star->BeamCount(), 8);

    // Choosing other shapes: the matching panel shows; an ellipse hides "Расширенная настройка".
    ASSERT_GE(ShapeRow(QStringLiteral("RoundedRectangle")), 0);
    Dialog->ChooseShape(ShapeRow(QStringLiteral("RoundedRectangle")));
    // Choosing a row replaces the builder itself, as its class name shows.
    EXPECT_EQ(Star->Shape().Builder()->ClassName(), QStringLiteral("TGR32_RoundRectangleShape"));
    EXPECT_FALSE(Dialog->RoundPanel()->isHidden());
    EXPECT_TRUE(Dialog->StarPanel()->isHidden());
    Dialog->ChooseShape(ShapeRow(QStringLiteral("Ellipse")));
    EXPECT_TRUE(Dialog->Check(P::pcContourExt)->isHidden());
    EXPECT_TRUE(Dialog->RoundPanel()->isHidden());
    Dialog->ChooseShape(ShapeRow(QStringLiteral("BevelledRectangle")));
    EXPECT_FALSE(Dialog->BevelPanel()->isHidden());
    Dialog->BevelBar()->setValue(20);
    // Pending shape edits are applied on OK, inside the dialog's one step.
    const int steps = Project().History().Index();
    EXPECT_TRUE(Dialog->Finish(true));
    EXPECT_FLOAT_EQ(static_cast<TGR32_RectangleShape*>(Star->Shape().Builder())->Radius(), 20);
    EXPECT_EQ(Project().History().Index(), steps + 1);
}

TEST_F(PictureProperty, ShapeBrowserListsOnlyPicturesWithAShapeFile)
{
    const QStringList shipped = TWPictureProperty::ShapePictures();
    ASSERT_FALSE(shipped.isEmpty()) << "the shapes of the data folder";
    // A temporary base folder holds a LayerShape folder with three cases. Mine has a picture and a
    // shape file. Lonely has only a picture. Broken has a shape file and an empty file as its
    // picture.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("LayerShape")));
    const QString folder = root.filePath(QStringLiteral("LayerShape/"));
    const QFileInfo star(shipped.filter(QStringLiteral("Star.")).value(0));
    ASSERT_TRUE(star.exists());
    QFile::copy(star.filePath(), folder + QStringLiteral("Mine.png"));
    QFile::copy(star.dir().filePath(QStringLiteral("Star.son")), folder + QStringLiteral("Mine.son"));
    QFile::copy(star.filePath(), folder + QStringLiteral("Lonely.png")); // no shape file
    QFile(folder + QStringLiteral("Broken.png")).open(QIODevice::WriteOnly); // not a picture
    QFile::copy(star.dir().filePath(QStringLiteral("Star.son")), folder + QStringLiteral("Broken.son"));
    // The global base folders are saved and put back before the checks, so later tests see the
    // usual folders.
    const QStringList old = TManagerFolder::Global().BaseFolder();
    TManagerFolder::Global().AddBaseFolder(root.path() + QLatin1Char('/'));
    // The list is read again after the folder is added, so it includes the temporary shapes.
    const QStringList names = [] {
        QStringList n;
        for (const QString& file : TWPictureProperty::ShapePictures())
            n << QFileInfo(file).completeBaseName();
        return n;
    }();
    Dialog->BeginShow(*Plain, ppapShape);
    // The rows are read while the dialog is still showing the shape page.
    const int mine = ShapeRow(QStringLiteral("Mine")), broken = ShapeRow(QStringLiteral("Broken"));
    Dialog->Finish(false);
    TManagerFolder::Global().SetBaseFolder(old);
    EXPECT_TRUE(names.contains(QStringLiteral("Mine")));
    EXPECT_FALSE(names.contains(QStringLiteral("Lonely")));
    EXPECT_GE(mine, 0);
    EXPECT_LT(broken, 0) << "a picture that does not load is left out of the browser";
}

TEST_F(PictureProperty, ToneAutoContrastAndColours)
{
    ASSERT_FALSE(Plain->Filters().GetFilterByClass<TGR32_AutoContrastFilter>());
    const QByteArray before = LayerTags(*Plain);
    Dialog->BeginShow(*Plain, ppapDefault);
    Dialog->Check(P::pcAutoContrast)->setChecked(true);
    Dialog->FlushPending();
    auto* autoContrast = Plain->Filters().GetFilterByClass<TGR32_AutoContrastFilter>();
    ASSERT_TRUE(autoContrast);
    EXPECT_TRUE(autoContrast->Enable());
    // While auto contrast is on, the contrast bar is disabled. Setting its value from code still
    // works, and it takes effect once auto is off.
    EXPECT_FALSE(Dialog->Slider(P::pcContrast)->isEnabled()) << "auto contrast replaces the contrast bar";
    Dialog->Slider(P::pcContrast)->setValue(77);
    Dialog->Check(P::pcAutoContrast)->setChecked(false);
    Dialog->FlushPending();
    EXPECT_FALSE(autoContrast->Enable());
    EXPECT_EQ(Plain->BCSFilter()->Contrast(), 77);

    // Colours: the chosen colour, opaque, and the swatch; a cancelled choice changes nothing.
    Dialog->Check(P::pcContour)->setChecked(true);
    Dialog->FlushPending();
    Chosen = QColor(200, 10, 20, 128);
    QTest::mouseClick(Dialog->ColorButton(P::pcContourColor), Qt::LeftButton);
    // 200, 10 and 20 are C8, 0A and 14 in hex. The alpha of 128 becomes FF because the colour is
    // made opaque.
    EXPECT_EQ(Plain->ContureColor(), 0xFFC80A14u);
    EXPECT_EQ(Dialog->ColorButton(P::pcContourColor)->icon().pixmap(18, 18).toImage().pixel(9, 9), 0xFFC80A14u);
    // With no colour chosen, the shadow colour must stay as it was.
    Chosen.reset();
    Dialog->Check(P::pcShadow)->setChecked(true);
    Dialog->FlushPending();
    const TColor32 shadow = Plain->Shadow().Color();
    QTest::mouseClick(Dialog->ColorButton(P::pcShadowColor), Qt::LeftButton);
    EXPECT_EQ(Plain->Shadow().Color(), shadow);
    Dialog->Finish(false);
    // Everything goes back; a filter made inside the change stays in the list, disabled (undoing a creation only
    // disables a filter), so the photo looks as before.
    EXPECT_FALSE(autoContrast->Enable());
    QByteArray after = LayerTags(*Plain);
    // The auto contrast block left in the tags is cut out, then both sides are compared with
    // whitespace normalised.
    const qsizetype from = after.indexOf("<TGR32_AutoContrastFilter>");
    const QByteArray end = "</TGR32_AutoContrastFilter>";
    ASSERT_GE(from, 0);
    after.remove(from, after.indexOf(end, from) + end.size() - from);
    EXPECT_EQ(after.simplified(), before.simplified());
}

TEST_F(PictureProperty, RefreshFollowsFrameMaskAndShadow)
{
    // Without a frame picture: "(рамка не выбрана)" and the switch disabled; no mask: its switch disabled.
    Dialog->BeginShow(*Plain, ppapDefault);
    // With no frame picture, the "no frame" label shows and the frame switch is disabled. With no
    // mask, the same holds for the mask.
    EXPECT_FALSE(Dialog->FrameNone()->isHidden());
    EXPECT_FALSE(Dialog->Check(P::pcFrame)->isEnabled());
    EXPECT_FALSE(Dialog->Check(P::pcMask)->isEnabled());
    EXPECT_FALSE(Dialog->MaskNone()->isHidden());
    // The shadow's own controls follow its switch.
    Dialog->Check(P::pcShadow)->setChecked(!Plain->Shadow().Enable());
    Dialog->FlushPending();
    // The shadow's own controls are enabled exactly when the shadow is on.
    EXPECT_EQ(Dialog->Slider(P::pcShadowLength)->isEnabled(), Plain->Shadow().Enable());
    Dialog->Finish(false);

    Dialog->BeginShow(*Framed, ppapDefault);
    EXPECT_TRUE(Dialog->FrameNone()->isHidden());
    EXPECT_TRUE(Dialog->Check(P::pcFrame)->isEnabled());
    // The frame size bar is enabled only when the frame is on and its type is fbtExt.
    EXPECT_EQ(Dialog->Slider(P::pcFrameSize)->isEnabled(),
              Framed->Frame().Enable() && Framed->Frame().Types() == fbtExt);
    Dialog->Finish(false);
}

TEST_F(PictureProperty, RealTimersApplyAfterTheRest)
{
    Dialog->BeginShow(*Plain, ppapDefault);
    Dialog->Slider(P::pcAlpha)->setValue(17);
    // A real 100 ms wait must not yet apply the change. The check after it waits up to 3 s for the
    // timer.
    QTest::qWait(100);
    EXPECT_NE(Plain->MasterAlpha(), 17) << "not before 400 ms";
    QTRY_COMPARE_WITH_TIMEOUT(int(Plain->MasterAlpha()), 17, 3000);
    Dialog->Finish(false);
}

// The commands and the double click open the dialog modally; a timer plays the user.
TEST_F(PictureProperty, CommandsOpenTheDialog)
{
    const auto answer = [](int AAlpha, bool AOk, int* ATab) {
        // The answer is scheduled before the trigger because the modal dialog blocks until closed.
        // The timer then reads the tab, sets opacity and accepts or rejects. A failed ASSERT only
        // leaves the lambda.
        QTimer::singleShot(50, [AAlpha, AOk, ATab] {
            auto* dialog = qobject_cast<TWPictureProperty*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            if (ATab)
                *ATab = dialog->Tabs()->currentIndex();
            dialog->Slider(P::pcAlpha)->setValue(AAlpha);
            AOk ? dialog->accept() : dialog->reject();
        });
    };
    const QByteArray before = Tags();
    // Each command is cancelled, so none may change the tags.
    for (const char* id : {"WProjectPopupProperty", "MainMenuLayerProperty", "WActiveLayerSetup"}) {
        QAction* action = Window->Commands().Action(QString::fromLatin1(id));
        ASSERT_TRUE(action) << id;
        EXPECT_TRUE(action->isEnabled()) << id;
        answer(33, false, nullptr);
        action->trigger();
        EXPECT_EQ(Tags(), before) << id << " cancelled";
    }
    int tab = -1;
    answer(33, true, &tab);
    Window->Commands().Action(QStringLiteral("WActiveLayerShape"))->trigger();
    EXPECT_EQ(Plain->MasterAlpha(), 33);
    // The shape command opens on page 3.
    EXPECT_EQ(tab, 3) << "the shape commands open on the shape page";
    answer(44, true, nullptr);
    emit Window->ProjectView().LayerDoubleClicked();
    // After the double click, the new opacity is awaited with a timeout instead of being checked
    // at once.
    QTRY_COMPARE_WITH_TIMEOUT(int(Plain->MasterAlpha()), 44, 3000);

    // A locked photo: the shape commands are off, the properties ask first.
    Plain->SetLock(true);
    Window->Commands().Refresh();
    EXPECT_FALSE(Window->Commands().Action(QStringLiteral("WActiveLayerShape"))->isEnabled());
    EXPECT_TRUE(Window->Commands().Action(QStringLiteral("WActiveLayerSetup"))->isEnabled());
    // The answerer plays declining the lock question. It is cleared right after, so later tests do
    // not get a stale answer.
    TFormCheckLock::Answerer() = [] { return false; };
    Window->Commands().Action(QStringLiteral("WActiveLayerSetup"))->trigger();
    TFormCheckLock::Answerer() = nullptr;
    EXPECT_TRUE(Plain->Lock());
    // The strip shows both buttons for a photo.
    EXPECT_TRUE(Window->LayerStrip()->findChild<QWidget*>(QStringLiteral("WActiveLayerSetup")));
    EXPECT_TRUE(Window->LayerStrip()->findChild<QWidget*>(QStringLiteral("WActiveLayerShape")));
}

} // namespace
