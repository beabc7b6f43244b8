// The shape and clipart property dialogs driven through their widgets on the sample collage: the layer's tags after
// OK, after Cancel and after undo, the parameter and fill controls, and the property command opening them.
#include "EditWindowFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeBuilders.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"
#include "TWClipartProperty.h"
#include "TWLayerMainTab.h"
#include "TWLocationEdits.h"
#include "TWShadowGroup.h"
#include "TWShapeProperty.h"
#include "TWShapeTabs.h"
#include "TZelDoProperty.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Walks the active page's layers in index order and returns the first one that is a T and not
// flagged Deleted; deleted layers stay in the collection, so without that check a removed layer
// could be picked. Returns nullptr when nothing matches, including on an empty page.
template <class T>
T* FirstLayer(TGR32_CoreProject& AProject)
{
    const TGR32_LayerCollection& layers = AProject.ActivePage()->Layers();
    for (int i = 0; i < layers.Count(); ++i)
        if (auto* layer = dynamic_cast<T*>(layers.Items(i)); layer && !layer->Deleted())
            return layer;
    return nullptr;
}

// Each test starts with the first live shape layer and the first live clipart layer of the sample
// collage. SetUp fails the test when either is missing, so the tests dereference Shape and Clipart
// without checking.
class LayerDialogs : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // A fatal failure in the base set-up ends here, so the lookups and the assertion below do
        // not pile onto it.
        if (HasFatalFailure())
            return;
        Shape = FirstLayer<TGR32_ShapeLayer>(Project());
        Clipart = FirstLayer<TGR32_ClipartLayer>(Project());
        ASSERT_TRUE(Shape && Clipart);
    }
    // DoProperty acts on the active layer, so this is how a test chooses whether the shape dialog
    // or the clipart dialog opens. The change is made inside the project's update bracket.
    void Activate(TGR32_CoreLayer* ALayer)
    {
        Project().BeginUpdate();
        Project().ActivePage()->SetActiveLayer(ALayer);
        Project().EndUpdate(false);
    }
    // A star of centre size 30 in place of the sample's oval, as if the project had been saved so.
    TGR32_StarShape* MakeStar()
    {
        // The pause lasts to the end of the function, so neither the new builder nor its centre
        // size is recorded as an undoable step. Tags taken afterwards already contain the star,
        // and undo goes back to it rather than to the oval.
        TGR32_HistoryPause pause(&Project().History());
        // The cast relies on CreateBuilder returning the builder named by the string; nothing
        // checks the result.
        auto* star =
            static_cast<TGR32_StarShape*>(Shape->LayerShape().CreateBuilder(QStringLiteral("TGR32_StarShape")));
        star->SetCenterSize(30);
        return star;
    }

    // Both pointers come from the project's layer collection; the fixture does not own them.
    TGR32_ShapeLayer* Shape = nullptr;
    TGR32_ClipartLayer* Clipart = nullptr;
};

} // namespace

TEST_F(LayerDialogs, ShapeOkIsOneUndoStepAndUndoRestoresTheTags)
{
    const QByteArray before = Tags();
    const int steps = Project().History().Index();
    TWShapeProperty dialog(Project());
    // The colour picker is replaced by a fixed answer, so the solid-colour button sets 0x10, 0x20,
    // 0x30 without showing a dialog. As an opaque colour this is the 0xFF102030 checked below.
    dialog.ChooseColor() = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x10, 0x20, 0x30)); };
    dialog.BeginShow(*Shape);
    TWLayerMainTab& main = dialog.MainTab();
    TWShapeTabs& tabs = dialog.ShapeTabs();
    main.AlphaBar()->setValue(128);
    main.AngleEdit()->setValue(30);
    tabs.SolidColorButton()->click();
    tabs.ContureTypeBox()->setCurrentIndex(2);
    tabs.ContureWidthBar()->setValue(20);
    dialog.Shadow().EnableBox()->setChecked(true);
    dialog.Shadow().LengthBar()->setValue(40);
    dialog.Shadow().AngleBar()->setValue(-90);
    EXPECT_EQ(Shape->MasterAlpha(), 255) << "nothing before the pause";
    // Edits wait for a 500 ms timer. TickNow fires it at once, so the test checks what one pause
    // applies without sleeping.
    EXPECT_EQ(dialog.Timer().interval(), 500);
    dialog.TickNow();
    EXPECT_EQ(Shape->MasterAlpha(), 128) << "one pause applies everything that waits";
    EXPECT_FLOAT_EQ(Shape->Angle(), 30);
    // A value typed in the angle edit also moves the angle bar.
    EXPECT_EQ(main.AngleBar()->value(), 30);
    EXPECT_EQ(Shape->LayerShape().FillSolid(), 0xFF102030u);
    EXPECT_EQ(Shape->LayerShape().ContureType(), sctDashed);
    // Bar values are tenths here: contour width 20 gives a length of 2, and shadow length 40 gives
    // 4.
    EXPECT_FLOAT_EQ(Shape->LayerShape().ContureLength(), 2);
    EXPECT_TRUE(Shape->Shadow().Enable());
    EXPECT_FLOAT_EQ(Shape->Shadow().Length(), 4);
    EXPECT_FLOAT_EQ(Shape->Shadow().Angle(), -90);
    // Pressing OK at once after a change still applies it.
    main.AlphaBar()->setValue(100);
    // Finish(true) applies the value changed just before it that no tick has yet applied. The
    // whole dialog session, with its several ticks, counts as a single history step.
    EXPECT_TRUE(dialog.Finish(true));
    EXPECT_EQ(Shape->MasterAlpha(), 100);
    EXPECT_EQ(Project().History().Index(), steps + 1);
    const QByteArray after = Tags();
    EXPECT_NE(after, before);

    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
    Window->DoRedo();
    EXPECT_EQ(Tags(), after);
}

TEST_F(LayerDialogs, ShapeCancelPutsEveryTabBackIncludingGradientAndTexture)
{
    const QByteArray before = Tags();
    const int steps = Project().History().Index();
    // The texture tile lives in a temporary folder that is removed when the test ends. It is an
    // 8x8 opaque image, which is enough for FillTexture to take its name.
    QTemporaryDir dir;
    const QString tile = dir.filePath(QStringLiteral("tile.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF884422);
    ASSERT_TRUE(image.save(tile));
    const QStringList presets = TWShapeTabs::GradientPresets();
    ASSERT_FALSE(presets.isEmpty());

    TWShapeProperty dialog(Project());
    dialog.BeginShow(*Shape);
    TWShapeTabs& tabs = dialog.ShapeTabs();
    // Both choosers are replaced, so the gradient button takes the first preset and the texture
    // button takes the tile, with no dialog shown.
    tabs.Ui().ChooseGradient = [&](QWidget*) { return presets.first(); };
    tabs.Ui().ChooseTexture = [&](QWidget*, const QString&) { return tile; };
    tabs.GradientRadio()->setChecked(true);
    tabs.GradientButton()->click();
    dialog.TickNow();
    EXPECT_EQ(Shape->LayerShape().FillMode(), sfmGradient);
    tabs.TextureRadio()->setChecked(true);
    tabs.TextureButton()->click();
    tabs.ContureBox()->setChecked(false);
    dialog.MainTab().AngleBar()->setValue(200);
    dialog.TickNow();
    EXPECT_EQ(Shape->LayerShape().FillTexture()->Name(), tile);
    EXPECT_FALSE(Shape->LayerShape().ContureEnable());
    // The contour's other controls follow its switch.
    EXPECT_FALSE(tabs.ContureWidthBar()->isEnabled());
    EXPECT_FALSE(tabs.ContureColorButton()->isEnabled());
    // Finish(false) returns false and rolls back everything the ticks applied: gradient, texture,
    // contour switch and angle. The history index does not move.
    EXPECT_FALSE(dialog.Finish(false));
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(Project().History().Index(), steps);
}

TEST_F(LayerDialogs, GeometryTabShowsOnlyTheBuildersParameters)
{
    {
        TWShapeProperty dialog(Project());
        // The geometry tab is requested for an ellipse. It has no parameters, so the tab stays
        // hidden and the dialog opens on the main tab.
        dialog.BeginShow(*Shape, TWShapeProperty::TabGeometry);
        EXPECT_FALSE(dialog.ShapeTabs().GeometryVisible()) << "an ellipse has no parameters";
        EXPECT_EQ(dialog.PageControl()->currentIndex(), TWShapeProperty::TabMain) << "a hidden tab is not opened";
        dialog.Finish(false);
    }
    TGR32_StarShape* star = MakeStar();
    const QByteArray before = Tags();
    TWShapeProperty dialog(Project());
    dialog.BeginShow(*Shape, TWShapeProperty::TabGeometry);
    TWShapeTabs& tabs = dialog.ShapeTabs();
    EXPECT_TRUE(tabs.GeometryVisible());
    EXPECT_EQ(dialog.PageControl()->currentIndex(), TWShapeProperty::TabGeometry);
    // The beam-length bar shows 100 minus the centre size: centre 30 reads as 70. Setting the bar
    // to 20 below gives a centre size of 80.
    EXPECT_EQ(tabs.BeamLengthBar()->value(), 70);
    EXPECT_EQ(tabs.BeamCountBar()->value(), 5);
    tabs.BeamLengthBar()->setValue(20);
    tabs.BeamCountBar()->setValue(12);
    dialog.TickNow();
    EXPECT_FLOAT_EQ(star->CenterSize(), 80);
    EXPECT_EQ(star->BeamCount(), 12);
    EXPECT_TRUE(dialog.Finish(true));
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);

    // A rectangle: "Радиус" only while the corners are rounded.
    {
        // The rectangle builder also replaces the star outside the history. The braces end the
        // pause before the dialog opens.
        TGR32_HistoryPause pause(&Project().History());
        Shape->LayerShape().CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    }
    TWShapeProperty rect(Project());
    rect.BeginShow(*Shape);
    EXPECT_FALSE(rect.ShapeTabs().RadiusBar()->isEnabled());
    rect.ShapeTabs().RoundedBox()->setChecked(true);
    EXPECT_TRUE(rect.ShapeTabs().RadiusBar()->isEnabled());
    rect.ShapeTabs().RadiusBar()->setValue(30);
    rect.TickNow();
    // The builder is read once and used again after cancelling. Finish(false) resets the fields of
    // that same builder, so Rounded is false again.
    auto* builder = static_cast<TGR32_RectangleShape*>(Shape->LayerShape().Builder());
    EXPECT_TRUE(builder->Rounded());
    EXPECT_FLOAT_EQ(builder->Radius(), 30);
    rect.Finish(false);
    EXPECT_FALSE(builder->Rounded());
}

TEST_F(LayerDialogs, BadSizesShowTheHintAndChangeNothing)
{
    const TFloatRect location = Shape->Location();
    TWShapeProperty dialog(Project());
    dialog.BeginShow(*Shape);
    TWLocationEdits* edits = dialog.MainTab().Location();
    // Each case is an input that must be refused: too large, NaN, a value past double's range, a
    // malformed number, and an empty field.
    const struct {
        int Edit;
        const char* Text;
    } cases[] = {{TWLocationEdits::leWidth, "20000"},
                 {TWLocationEdits::leHeight, "NaN"},
                 {TWLocationEdits::leWidth, "1e309"},
                 {TWLocationEdits::leHeight, "--5"},
                 {TWLocationEdits::leWidth, ""}};
    for (const auto& c : cases) {
        QLineEdit* edit = edits->Edit(c.Edit);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.Text));
        // keyClicks with an empty string types nothing, so Backspace removes the selected old text
        // to leave the field empty.
        if (!*c.Text)
            QTest::keyClick(edit, Qt::Key_Backspace);
        dialog.TickNow();
        EXPECT_TRUE(dialog.InvalidHintVisible()) << c.Text;
        EXPECT_EQ(dialog.InvalidHintTarget(), edit) << c.Text;
        EXPECT_EQ(Shape->Location(), location) << c.Text;
    }
    // OK while an invalid size is still entered leaves the location as it was.
    dialog.Finish(true);
    EXPECT_EQ(Shape->Location(), location);
}

TEST_F(LayerDialogs, ColourAndFillOpensTheShapeDialogOnItsFillTab)
{
    Activate(Shape);
    const QByteArray before = Tags();
    QString title;
    int tab = -1;
    // The zero-time shot fires only once the modal dialog's event loop runs inside DoProperty. The
    // lambda inspects and closes the dialog from there. A failing ASSERT inside it only leaves the
    // lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TWShapeProperty*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        tab = dialog->PageControl()->currentIndex();
        dialog->ShapeTabs().ContureBox()->setChecked(false);
        dialog->reject();
    });
    DoProperty(*Window, TWShapeProperty::TabFill);
    EXPECT_EQ(title, QStringLiteral("Свойства фигуры"));
    EXPECT_EQ(tab, TWShapeProperty::TabFill);
    // Rejecting undoes the contour switch the lambda made.
    EXPECT_EQ(Tags(), before) << "cancelled";

    Activate(Clipart);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TWClipartProperty*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        dialog->MainTab().AlphaBar()->setValue(50);
        dialog->accept();
    });
    // The call is the same, but the active layer is now clipart, so the clipart dialog opens
    // instead.
    DoProperty(*Window, TWShapeProperty::TabFill);
    EXPECT_EQ(title, QStringLiteral("Свойства рисунка"));
    EXPECT_EQ(Clipart->MasterAlpha(), 50);
}

TEST_F(LayerDialogs, ClipartMaskAndShadowThenCancelLeaveTheLayerAsBefore)
{
    {
        // Without a mask the switch is off and disabled, and the note says so.
        TWClipartProperty dialog(Project());
        dialog.Begin(*Clipart);
        EXPECT_FALSE(dialog.MaskBox()->isEnabled());
        EXPECT_FALSE(dialog.MaskBox()->isChecked());
        EXPECT_FALSE(dialog.NoMaskLabel()->isHidden());
        dialog.Finish(false);
    }
    QTemporaryDir dir;
    const QString mask = dir.filePath(QStringLiteral("mask.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(mask));
    {
        // The mask is set up outside the history, so the state in before already has the mask
        // enabled.
        TGR32_HistoryPause pause(&Project().History());
        Clipart->Mask().SetName(mask);
        Clipart->SetMaskEnable(true);
    }
    const QByteArray before = Tags();
    TWClipartProperty dialog(Project());
    dialog.ChooseColor() = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(Qt::red)); };
    dialog.Begin(*Clipart);
    TWShadowGroup& shadow = dialog.Shadow();
    EXPECT_TRUE(dialog.MaskBox()->isEnabled());
    EXPECT_TRUE(dialog.MaskBox()->isChecked());
    EXPECT_TRUE(dialog.NoMaskLabel()->isHidden());
    // With the shadow off its colour, length, softness and angle are disabled.
    EXPECT_FALSE(shadow.EnableBox()->isChecked());
    // Each entry is cast to QWidget* so that the initializer list has one element type.
    for (QWidget* control : {static_cast<QWidget*>(shadow.ColorButton()), static_cast<QWidget*>(shadow.LengthBar()),
                             static_cast<QWidget*>(shadow.SmoothBar()), static_cast<QWidget*>(shadow.AngleBar())})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    dialog.MaskBox()->setChecked(false);
    dialog.TickNow();
    EXPECT_FALSE(Clipart->MaskEnable());
    dialog.MaskBox()->setChecked(true);
    shadow.EnableBox()->setChecked(true);
    EXPECT_TRUE(shadow.LengthBar()->isEnabled());
    shadow.ColorButton()->click();
    shadow.SmoothBar()->setValue(55);
    dialog.TickNow();
    EXPECT_TRUE(Clipart->Shadow().Enable());
    // The colour stub answers red, stored opaque as 0xFFFF0000. The smoothness bar reads in
    // tenths: 55 gives 5.5.
    EXPECT_EQ(Clipart->Shadow().Color(), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(Clipart->Shadow().Smooth(), 5.5f);
    // Cancel also undoes the mask being switched off and on.
    EXPECT_FALSE(dialog.Finish(false));
    EXPECT_EQ(Tags(), before);

    TWClipartProperty again(Project());
    again.Begin(*Clipart);
    again.MaskBox()->setChecked(false);
    again.MainTab().AngleBar()->setValue(90);
    // No TickNow is called before this: OK applies the pending mask and angle changes itself.
    EXPECT_TRUE(again.Finish(true));
    EXPECT_FALSE(Clipart->MaskEnable());
    EXPECT_FLOAT_EQ(Clipart->Angle(), 90);
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

TEST_F(LayerDialogs, EnglishTextsOfBothDialogs)
{
    // The English catalogue is loaded before the dialogs are built, so their texts come from it.
    ASSERT_TRUE(TZel_Lang::Instance().LoadSon(DataFolder() + QStringLiteral("/Language/Eng/Language.son")));
    TWShapeProperty shape(Project());
    EXPECT_EQ(shape.windowTitle(), QStringLiteral("Shape properties"));
    EXPECT_EQ(shape.PageControl()->tabText(TWShapeProperty::TabFill), QStringLiteral("Fill"));
    EXPECT_EQ(shape.Shadow().EnableBox()->text(), QStringLiteral("Shadow"));
    // The beam-count label is found by object name among the children of the bar's parent.
    EXPECT_EQ(
        shape.ShapeTabs().BeamCountBar()->parentWidget()->findChild<QLabel*>(QStringLiteral("LabelBeamCount"))->text(),
        QStringLiteral("Number of rays"));
    TWClipartProperty clipart(Project());
    EXPECT_EQ(clipart.windowTitle(), QStringLiteral("Clipart properties"));
    EXPECT_EQ(clipart.MaskBox()->text(), QStringLiteral("Use mask"));
    EXPECT_EQ(clipart.NoMaskLabel()->text(), QStringLiteral("(no mask chosen)"));
    EXPECT_EQ(clipart.PageControl()->tabText(0), QStringLiteral("General"));
}
