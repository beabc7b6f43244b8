// "Свойства текста" on the sample project's text layer, driven through its widgets without its event loop
// (BeginShow, widgets, TickNow/FlushPending, Finish), comparing the layer's tags after OK, Cancel and undo.
#include "TextLayerFixture.h"
#include "TGR32_CorePage.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextLayer.h"
#include "TGR32_Bitmap.h"
#include "TWLocationEdits.h"
#include "TWTextProperty.h"
#include "TZelCommandTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

// The dialog is built only after the fixture found the text layer; after a fatal failure Dialog
// stays null.
class TextProperty : public TextLayerFixture
{
protected:
    void SetUp() override
    {
        TextLayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        Dialog = std::make_unique<TWTextProperty>(Project(), Window.get());
    }
    // The dialog is destroyed before the window. The static chooser hooks are reset so lambdas
    // capturing a test's locals do not reach the next test.
    void TearDown() override
    {
        Dialog.reset();
        TWTextProperty::ColorChooser() = nullptr;
        TWTextProperty::TextureChooser() = nullptr;
        TextLayerFixture::TearDown();
    }

    TGR32_History& History() const { return Project().History(); }
    // The layer's tags once drawn (drawing fits the glyph scale to the layer, as the window does).
    std::string Drawn() const
    {
        // Renders first, because drawing fits the glyph scale to the layer, so every comparison
        // sees tags after the same kind of render. Returning std::string lets gtest print
        // differences.
        Project().DoRenderBuffer();
        TZelSon son;
        Layer->SaveSonTags(son.Root());
        return son.SaveToData().toStdString();
    }
    void SetHeight(float AHeight)
    {
        // Keeps the top edge and moves the bottom to top + AHeight inside one committed history
        // change, then renders.
        const TFloatRect r = Layer->Location();
        TGR32_HistoryChange change(History());
        Layer->SetLocation({r.Left, r.Top, r.Right, r.Top + AHeight});
        change.Commit();
        Project().DoRenderBuffer();
    }
    // Selects everything so the typed text replaces it. For empty text Backspace deletes the
    // selection, since an empty keyClicks types nothing.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->selectAll();
        if (AText.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(AEdit, AText);
    }

    std::unique_ptr<TWTextProperty> Dialog;
};

TEST_F(TextProperty, SizeBoxShowsHeightTimesFourteenOverFortyNineAndRescalesAboutTheCentre)
{
    // Shown size is |height| × 14 / 49: 98 → 28, and −98 also gives 28. NaN gives 0.
    EXPECT_EQ(TWTextProperty::ShownSize(98), 28);
    EXPECT_EQ(TWTextProperty::ShownSize(-98), 28);
    EXPECT_EQ(TWTextProperty::ShownSize(std::nan("")), 0);

    SetHeight(98);
    const TFloatRect before = Layer->Location();
    Dialog->BeginShow(*Layer);
    EXPECT_EQ(Dialog->Tabs()->currentIndex(), TWTextProperty::ttStyle);
    EXPECT_EQ(Dialog->SizeBox()->value(), 28);

    // Out of range: put back into 1..100, the layer untouched.
    for (const auto& [typed, shown] : {std::pair{0, 1}, std::pair{150, 100}}) {
        Dialog->SizeBox()->setValue(typed);
        Dialog->FlushPending();
        EXPECT_EQ(Dialog->SizeBox()->value(), shown) << typed;
        EXPECT_EQ(Layer->Location(), before) << typed;
    }

    // 14 is half of 28, so height goes from 98 to about 49. Width halves too, the centre stays
    // within 0.5, and the manual stretch is 1.
    Dialog->SizeBox()->setValue(14);
    Dialog->FlushPending();
    const TFloatRect after = Layer->Location();
    EXPECT_NEAR(std::fabs(after.Height()), 49, 1);
    EXPECT_NEAR(std::fabs(after.Width()), std::fabs(before.Width()) / 2, 1);
    EXPECT_NEAR(after.Center().X, before.Center().X, 0.5);
    EXPECT_NEAR(after.Center().Y, before.Center().Y, 0.5);
    EXPECT_EQ(Layer->ManualStretchValue(), 1);
    EXPECT_EQ(Dialog->SizeBox()->value(), 14);
    // Cancelling restores the location exactly.
    Dialog->Finish(false);
    EXPECT_EQ(Layer->Location(), before);
}

// OK leaves one undo step holding every change, undo puts the tags back exactly; Cancel leaves nothing.
TEST_F(TextProperty, OkIsOneUndoStepAndCancelRestoresEverything)
{
    const std::string original = Drawn();
    const int steps = History().Count();
    // Eight widget changes in one session. TickNow applies every pending code in a single tick and
    // leaves the queue empty.
    auto change = [&] {
        Dialog->BeginShow(*Layer);
        Dialog->AlphaBar()->setValue(120);
        Dialog->AngleBar()->setValue(30);
        Dialog->Memo()->selectAll();
        QTest::keyClicks(Dialog->Memo(), QStringLiteral("New words"));
        Dialog->SpacingBar()->setValue(20);
        Dialog->ContourWidthBar()->setValue(40);
        Dialog->ShadowCheck()->setChecked(true);
        Dialog->ShadowAngleBar()->setValue(90);
        Dialog->TextureRadio()->setChecked(true);
        // Every pending change goes in one tick.
        EXPECT_GE(Dialog->PendingCodes().size(), 8);
        Dialog->TickNow();
        EXPECT_TRUE(Dialog->PendingCodes().isEmpty());
    };

    change();
    EXPECT_EQ(Layer->MasterAlpha(), 120);
    EXPECT_EQ(Layer->Angle(), 30);
    EXPECT_EQ(Layer->Text().Text(), QStringLiteral("New words"));
    // Spacing bar 20 gives a line offset of 0.2, and contour bar 40 gives a contour length of 4.
    EXPECT_FLOAT_EQ(Layer->Text().CoreLineOffset(), 0.2f);
    EXPECT_FLOAT_EQ(Layer->Text().ContureLength(), 4);
    EXPECT_TRUE(Layer->Shadow().Enable());
    EXPECT_EQ(Layer->Shadow().Angle(), 90);
    EXPECT_EQ(Layer->Text().FillMode(), tfmTexture);
    // Cancel returns false, restores the tags exactly and adds no history step.
    EXPECT_FALSE(Dialog->Finish(false));
    EXPECT_EQ(Drawn(), original);
    EXPECT_EQ(History().Count(), steps);

    change();
    // OK adds exactly one step. Undo and redo through the window's commands switch between the
    // exact original and changed tags.
    EXPECT_TRUE(Dialog->Finish(true));
    EXPECT_EQ(History().Count(), steps + 1);
    const std::string changed = Drawn();
    EXPECT_NE(changed, original);
    ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditUndo")));
    EXPECT_EQ(Drawn(), original);
    ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditRedo")));
    EXPECT_EQ(Drawn(), changed);
}

// Bold, italic and alignment apply at once, without waiting; bold twice is the original style, one undo step.
TEST_F(TextProperty, StyleButtonsApplyAtOnce)
{
    const std::string original = Drawn();
    const uint8_t style = Layer->Text().FontStyle();
    Dialog->BeginShow(*Layer);
    QTest::mouseClick(Dialog->BoldButton(), Qt::LeftButton);
    // Style buttons bypass the timer, so nothing is pending. XOR with tfsBold flips just that bit,
    // and a second click flips it back.
    EXPECT_TRUE(Dialog->PendingCodes().isEmpty());
    EXPECT_EQ(Layer->Text().FontStyle(), style ^ tfsBold);
    QTest::mouseClick(Dialog->BoldButton(), Qt::LeftButton);
    EXPECT_EQ(Layer->Text().FontStyle(), style);
    QTest::mouseClick(Dialog->ItalicButton(), Qt::LeftButton);
    EXPECT_EQ(Layer->Text().FontStyle(), style ^ tfsItalic);
    // CoreHAlign equals the button index, and the clicked button shows as checked.
    for (int i : {0, 2, 1}) {
        QTest::mouseClick(Dialog->AlignButton(i), Qt::LeftButton);
        EXPECT_EQ(int(Layer->Text().CoreHAlign()), i);
        EXPECT_TRUE(Dialog->AlignButton(i)->isChecked());
    }
    // The second italic click returns the style to the original. OK may then record a step or
    // none, so undo runs only if one was added.
    QTest::mouseClick(Dialog->ItalicButton(), Qt::LeftButton);
    const int steps = History().Count();
    Dialog->Finish(true);
    EXPECT_LE(History().Count(), steps + 1);
    EXPECT_EQ(Layer->Text().FontStyle(), style);
    if (History().Count() == steps + 1)
        ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditUndo")));
    EXPECT_EQ(Drawn(), original);
}

TEST_F(TextProperty, WidthAndHeightOutOfRangeArePutBackWithTheHint)
{
    const TFloatRect before = Layer->Location();
    Dialog->BeginShow(*Layer, TWTextProperty::ttMain);
    QLineEdit* width = Dialog->Location()->Edit(TWLocationEdits::leWidth);
    QLineEdit* height = Dialog->Location()->Edit(TWLocationEdits::leHeight);
    struct Case {
        QLineEdit* Edit;
        const char* Typed;
        const char* Shown;
    } cases[] = {{width, "20000", "10000,00"}, {height, "-5", "0"}, {width, "1e309", nullptr}, {height, "NaN", nullptr},
                 {width, "--5", nullptr}, {height, "", nullptr}};
    const QString shownWidth = width->text(), shownHeight = height->text();
    for (const Case& c : cases) {
        Type(c.Edit, QString::fromLatin1(c.Typed));
        Dialog->FlushPending();
        if (c.Shown)
            EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.Shown)) << c.Typed;
        EXPECT_TRUE(Dialog->InvalidHintVisible()) << c.Typed;
        EXPECT_EQ(Dialog->InvalidHintTarget(), c.Edit) << c.Typed;
        EXPECT_EQ(Layer->Location(), before) << c.Typed;
        // Back to the layer's values, quietly, so that the next case is the only bad edit.
        const QSignalBlocker blockWidth(width), blockHeight(height);
        width->setText(shownWidth);
        height->setText(shownHeight);
    }
    // A good width is taken, in the units shown.
    const double unitsPerWidth = std::fabs(before.Width()) / Dialog->Location()->Units().Parse(shownWidth).value_or(1);
    Type(width, QStringLiteral("100"));
    Dialog->FlushPending();
    EXPECT_EQ(width->text(), QStringLiteral("100,00"));
    EXPECT_NEAR(std::fabs(Layer->Location().Width()), 100 * unitsPerWidth, 0.01);
    Dialog->Finish(false);
    EXPECT_EQ(Layer->Location(), before);
}

TEST_F(TextProperty, FillRowsColoursGradientAndTexture)
{
    const std::string original = Drawn();
    Dialog->BeginShow(*Layer, TWTextProperty::ttFill);
    EXPECT_EQ(Dialog->Tabs()->currentIndex(), TWTextProperty::ttFill);
    struct Row {
        QRadioButton* Radio;
        TGR32_TextFillMode Mode;
    } rows[] = {{Dialog->GradientRadio(), tfmGradient}, {Dialog->TextureRadio(), tfmTexture},
                {Dialog->SolidRadio(), tfmSolid}};
    // Each radio sets its fill mode and enables only its own chooser button.
    for (const Row& row : rows) {
        row.Radio->setChecked(true);
        Dialog->FlushPending();
        EXPECT_EQ(Layer->Text().FillMode(), row.Mode);
        EXPECT_EQ(Dialog->SolidColorButton()->isEnabled(), row.Mode == tfmSolid);
        EXPECT_EQ(Dialog->GradientButton()->isEnabled(), row.Mode == tfmGradient);
        EXPECT_EQ(Dialog->TextureButton()->isEnabled(), row.Mode == tfmTexture);
    }

    QList<QColor> offered;
    // The hook records each colour offered and always picks 0x123456. The solid fill then reads
    // 0xFF123456 with full alpha. Contour and shadow are compared without alpha, and three choices
    // were offered.
    TWTextProperty::ColorChooser() = [&](const QColor& ACurrent) -> std::optional<QColor> {
        offered << ACurrent;
        return QColor(0x12, 0x34, 0x56);
    };
    QTest::mouseClick(Dialog->SolidColorButton(), Qt::LeftButton);
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().FillSolid(), 0xFF123456u);
    Dialog->Tabs()->setCurrentIndex(TWTextProperty::ttEffects);
    Dialog->ContourCheck()->setChecked(true);
    Dialog->FlushPending();
    QTest::mouseClick(Dialog->ContourColorButton(), Qt::LeftButton);
    Dialog->ShadowCheck()->setChecked(true);
    Dialog->FlushPending();
    QTest::mouseClick(Dialog->ShadowColorButton(), Qt::LeftButton);
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().ContureColor() & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(Layer->Shadow().Color() & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(offered.size(), 3);
    // Cancelled: nothing queued.
    TWTextProperty::ColorChooser() = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    QTest::mouseClick(Dialog->ContourColorButton(), Qt::LeftButton);
    EXPECT_TRUE(Dialog->PendingCodes().isEmpty());

    // The last preset is loaded directly for its colours, then chosen through the dialog; the two
    // must match.
    const QStringList presets = TWTextProperty::GradientPresets();
    ASSERT_FALSE(presets.isEmpty());
    TGR32_Gradient preset;
    ASSERT_TRUE(preset.LoadSon(presets.back()));
    Dialog->ChooseGradient(presets.back());
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().FillGradient()->Colors(), preset.Colors());
    // A damaged preset changes nothing.
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("Damaged.son"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A colour value that cannot be read: the gradient chosen before must stay in place.
    file.write("Gradient\n  Colors\n    Color = $zz\n");
    file.close();
    Dialog->ChooseGradient(damaged);
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().FillGradient()->Colors(), preset.Colors());

    // The texture button works only with the texture radio on. The chosen path becomes the
    // texture's name.
    const QString texture = DataFolder() + QStringLiteral("/Skin/Light/Background.jpg");
    TWTextProperty::TextureChooser() = [&](const QString&) { return texture; };
    Dialog->TextureRadio()->setChecked(true);
    Dialog->FlushPending();
    QTest::mouseClick(Dialog->TextureButton(), Qt::LeftButton);
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().FillTexture()->Name(), texture);
    Dialog->Finish(false);
    EXPECT_EQ(Drawn(), original);
}

// Saving the look: the message, the style in the user's file, nothing left on the layer; a failed save is silent.
TEST_F(TextProperty, SaveStyleAddsTheLookAndLeavesNoShadowOnTheText)
{
    QStringList messages;
    // Records each box's text and caption, and always answers OK.
    TZelMessageBox::Answerer() = [&](const TZelMessageBox::TRequest& ARequest) {
        messages << ARequest.Text + QLatin1Char('|') + ARequest.Caption;
        return TZelMessageBox::idOk;
    };
    Dialog->BeginShow(*Layer);
    // Saving moves the shadow into the saved style: the layer's text ends with no shadow. The
    // user's file holds one style whose shadow equals the layer's.
    Dialog->ShadowCheck()->setChecked(true);
    QTest::mouseClick(Dialog->SaveStyleButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList(QStringLiteral("Новый стиль успешно сохранен.|Внимание")));
    EXPECT_EQ(Layer->Text().Shadow(), nullptr);
    const QString user = User.path() + QStringLiteral("/Text/Text.son");
    TGR32_TextCollection saved;
    ASSERT_TRUE(saved.LoadSon(user));
    ASSERT_EQ(saved.GetCount(), 1);
    ASSERT_NE(saved.Item(0)->Shadow(), nullptr);
    EXPECT_TRUE(saved.Item(0)->Shadow()->isEqualTo(&Layer->Shadow()));

    // A damaged user file: no message, the file and the layer as they were.
    QFile damaged(user);
    // A truncated user file makes SaveStyle fail silently. The file bytes stay unchanged, and the
    // dialog stays open.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("TGR32_TextCollection\n  Text\n    Fo");
    damaged.close();
    messages.clear();
    EXPECT_FALSE(Dialog->SaveStyle());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Layer->Text().Shadow(), nullptr);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("TGR32_TextCollection\n  Text\n    Fo"));
    EXPECT_TRUE(Dialog->Active());
    Dialog->Finish(false);
}

TEST_F(TextProperty, AFontThatIsNotInstalledStaysNamed)
{
    {
        // Sets a font name that is not installed, inside a committed history change. The box still
        // shows it alongside installed fonts, and choosing item 0 applies that font.
        TGR32_HistoryChange change(History());
        Layer->Text().SetFontName(QStringLiteral("No Such Font Zq"));
        change.Commit();
    }
    Dialog->BeginShow(*Layer);
    EXPECT_EQ(Dialog->FontBox()->currentText(), QStringLiteral("No Such Font Zq"));
    EXPECT_GT(Dialog->FontBox()->count(), 1);
    Dialog->FontBox()->setCurrentIndex(0);
    Dialog->FlushPending();
    EXPECT_EQ(Layer->Text().FontName(), Dialog->FontBox()->itemText(0));
    Dialog->Finish(true);
}

// The real timer: a change waits for it, and the fill command opens the dialog on its fill tab.
TEST_F(TextProperty, TimerAndFillCommand)
{
    Dialog->BeginShow(*Layer);
    // With the real timer running, the alpha is not applied until the 700 ms wait.
    Dialog->AlphaBar()->setValue(77);
    EXPECT_TRUE(Dialog->Timer().isActive());
    EXPECT_NE(Layer->MasterAlpha(), 77);
    QTest::qWait(700);
    EXPECT_EQ(Layer->MasterAlpha(), 77);
    Dialog->Finish(false);

    // Selecting the layer and refreshing the commands makes the fill command runnable.
    Project().SelectLayer(Layer, false);
    Window->Commands().Refresh();
    int tab = -1;
    // The zero-delay timer fires inside the modal loop that Run opens. It reads the current tab
    // and rejects the dialog, so Run can return.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TWTextProperty*>(QApplication::activeModalWidget())) {
            tab = dialog->Tabs()->currentIndex();
            dialog->reject();
        }
    });
    ASSERT_TRUE(Window->Commands().Run(QStringLiteral("WProjectPopupColorFill")));
    EXPECT_EQ(tab, TWTextProperty::ttFill);
}
