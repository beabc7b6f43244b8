// The shape editor and what it shares with the shape property dialog: the parameter values the controls show and
// set, the files a new shape is written to (never over another shape, both or neither), and the dialog driven
// through its widgets.
#include "PrefsFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeBuilders.h"
#include "TGR32_ShapeLayer.h"
#include "TWEditorShape.h"
#include "TWShapeTabs.h"
#include "TZelMessageBox.h"
#include "TZelShapeFiles.h"
#include "TZelShapeParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace TZelShapeParams;

namespace {

// Creates the builder by class name and returns the same shape, so a test can build and use it in
// one expression.
TGR32_Shape& WithBuilder(TGR32_Shape& AShape, const char* AClass)
{
    AShape.CreateBuilder(QString::fromLatin1(AClass));
    return AShape;
}

// A fixed clock: file names built from it are known to the millisecond.
QDateTime Fixed()
{
    return QDateTime(QDate(2026, 12, 14), QTime(11, 22, 33, 444));
}

// One opaque colour at the editor's preview side. It serves as the thumbnail and, once saved, as a
// readable texture file.
QImage Picture()
{
    QImage image(TWEditorShape::PreviewSide, TWEditorShape::PreviewSide, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    return image;
}

} // namespace

// --- parameter values ---------------------------------------------------------------------------------------------

TEST(ShapeParams, PanelPerBuilder)
{
    // GeometryOf picks the parameter panel by builder class. The round rectangle shares the
    // rectangle panel. Builders without parameters, and null, get sgNone.
    const struct {
        const char* Class;
        TGeometry Geometry;
    } cases[] = {
        {"TGR32_StarShape", sgStar},           {"TGR32_TriangleShape", sgTriangle},
        {"TGR32_RectangleShape", sgRectangle}, {"TGR32_RoundRectangleShape", sgRectangle},
        {"TGR32_ArrowShape", sgArrow},         {"TGR32_OvalShape", sgNone},
        {"TGR32_ShapeBuilder", sgNone},        {"TGR32_RectangleSkosShape", sgNone},
        {"TGR32_HexagonShape", sgNone},        {"TGR32_FigureCutShape", sgNone},
    };
    for (const auto& c : cases) {
        // A fresh shape per case, so no builder is left over from the previous class.
        TGR32_Shape shape;
        EXPECT_EQ(GeometryOf(WithBuilder(shape, c.Class).Builder()), c.Geometry) << c.Class;
    }
    EXPECT_EQ(GeometryOf(nullptr), sgNone);
}

TEST(ShapeParams, StarBeamLengthIsTheCentreSizeSeenFromOutside)
{
    TGR32_Shape shape;
    auto* star = static_cast<TGR32_StarShape*>(WithBuilder(shape, "TGR32_StarShape").Builder());
    // The shown beam length is 100 minus the centre size. A centre of 30 shows 70, and a length of
    // 20 stores a centre of 80.
    star->SetCenterSize(30);
    EXPECT_EQ(GeometryValue(shape, CodeParam2), 70);
    ASSERT_TRUE(ApplyGeometry(shape, CodeParam2, 20));
    EXPECT_FLOAT_EQ(star->CenterSize(), 80);
    // Outside the bar's range a builder's value shows at the nearest end, and a position is held in range.
    star->SetCenterSize(5); // 95 long
    EXPECT_EQ(GeometryValue(shape, CodeParam2), BeamLengthMax);
    // 200 beams are beyond the bar and show as BeamCountMax. A position of 2 is held at
    // BeamCountMin.
    star->SetBeamCount(200);
    EXPECT_EQ(GeometryValue(shape, CodeParam1), BeamCountMax);
    ApplyGeometry(shape, CodeParam1, 2);
    EXPECT_EQ(star->BeamCount(), BeamCountMin);
    // NaN is not compared into range, so it shows at the bar's lower end.
    star->SetCenterSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(GeometryValue(shape, CodeParam2), BeamLengthMin);
}

// A builder answers only the codes of its own panel. ApplyGeometry returns false for a code it has
// no parameter for, for a builder without parameters, and for an unknown code such as 202.
TEST(ShapeParams, EachBuilderTakesItsTwoCodes)
{
    TGR32_Shape triangle;
    WithBuilder(triangle, "TGR32_TriangleShape");
    EXPECT_TRUE(ApplyGeometry(triangle, CodeParam1, 1));
    EXPECT_EQ(static_cast<TGR32_TriangleShape*>(triangle.Builder())->Types(), tstRectangular);
    EXPECT_FALSE(ApplyGeometry(triangle, CodeParam2, 1));

    TGR32_Shape rect;
    auto* r = static_cast<TGR32_RectangleShape*>(WithBuilder(rect, "TGR32_RectangleShape").Builder());
    // For a rectangle, code 1 turns rounding on and code 2 sets the radius; GeometryValue reads 1
    // back for the rounding.
    ApplyGeometry(rect, CodeParam1, 1);
    ApplyGeometry(rect, CodeParam2, 33);
    EXPECT_TRUE(r->Rounded());
    EXPECT_FLOAT_EQ(r->Radius(), 33);
    EXPECT_EQ(GeometryValue(rect, CodeParam1), 1);

    TGR32_Shape arrow;
    auto* a = static_cast<TGR32_ArrowShape*>(WithBuilder(arrow, "TGR32_ArrowShape").Builder());
    // An arrow width of 12.6 shows rounded to 13, and a height of 0 is raised to ArrowMin.
    a->SetWidth(12.6f);
    EXPECT_EQ(GeometryValue(arrow, CodeParam1), 13);
    ApplyGeometry(arrow, CodeParam2, 0);
    EXPECT_FLOAT_EQ(a->Height(), ArrowMin);

    TGR32_Shape oval;
    WithBuilder(oval, "TGR32_OvalShape");
    EXPECT_FALSE(ApplyGeometry(oval, CodeParam1, 7));
    EXPECT_FALSE(ApplyGeometry(rect, 202, 7));
}

TEST(ShapeParams, ContureWidthIsTheLengthTimesTen)
{
    const struct {
        float Length;
        int Position;
    } cases[] = {{0.3f, 3}, {0.5f, 5}, {5.1f, 51}, {0.04f, 1}, {80, 51}, {std::nanf(""), 1}};
    // The position is the length times ten, rounded and held to 1 to 51. 0.04 rises to 1, 80 drops
    // to 51, and NaN shows as 1. ContureLengthOf reverses it, so 17 gives 1.7.
    for (const auto& c : cases)
        EXPECT_EQ(ContureWidthPosition(c.Length), c.Position) << c.Length;
    EXPECT_FLOAT_EQ(ContureLengthOf(17), 1.7f);
}

// --- files --------------------------------------------------------------------------------------------------------

TEST(ShapeFiles, WritesAPairNamedByTheTimeInAFolderItMakes)
{
    QTemporaryDir dir;
    // The trailing slash makes this a folder that does not exist yet. SaveNewShape creates it and
    // appends the clock's digits, year down to millisecond, as the base name.
    const QString path = dir.filePath(QStringLiteral("Shape/Mine/"));
    TGR32_Shape shape;
    WithBuilder(shape, "TGR32_StarShape");
    const TZelShapeFiles::TResult result = TZelShapeFiles::SaveNewShape(shape, Picture(), path, Fixed());
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.BaseName, path + QStringLiteral("20261214112233444"));
    TGR32_Shape loaded;
    // The .son file reloads with its builder class. The .jpg file is a 256-pixel JPEG thumbnail.
    ASSERT_TRUE(loaded.LoadSon(result.BaseName + QStringLiteral(".son")));
    EXPECT_NE(dynamic_cast<TGR32_StarShape*>(loaded.Builder()), nullptr);
    QImageReader reader(result.BaseName + QStringLiteral(".jpg"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(256, 256));
}

TEST(ShapeFiles, ASecondShapeInTheSameMillisecondGetsTheNextName)
{
    QTemporaryDir dir;
    // Without a trailing slash this is a file-name prefix inside the temporary folder, not a
    // folder of its own.
    const QString path = dir.filePath(QStringLiteral("pre_"));
    TGR32_Shape star, oval;
    WithBuilder(star, "TGR32_StarShape");
    WithBuilder(oval, "TGR32_OvalShape");
    const auto first = TZelShapeFiles::SaveNewShape(star, Picture(), path, Fixed());
    const auto second = TZelShapeFiles::SaveNewShape(oval, Picture(), path, Fixed());
    ASSERT_TRUE(first.Ok && second.Ok);
    // The first name is taken, so the second save counts on to the next millisecond's digits
    // instead of overwriting.
    EXPECT_EQ(second.BaseName, path + QStringLiteral("20261214112233445"));
    TGR32_Shape reread;
    ASSERT_TRUE(reread.LoadSon(first.BaseName + QStringLiteral(".son")));
    EXPECT_NE(dynamic_cast<TGR32_StarShape*>(reread.Builder()), nullptr) << "the first shape was overwritten";
    // Two shapes, each a .son and a .jpg, make four files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(ShapeFiles, AnUnwritableTargetLeavesNothingBehind)
{
    QTemporaryDir dir;
    // A file where the folder should be: no folder can be made there, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("Shape")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TGR32_Shape shape;
    WithBuilder(shape, "TGR32_OvalShape");
    const auto result =
        TZelShapeFiles::SaveNewShape(shape, Picture(), dir.filePath(QStringLiteral("Shape/x_")), Fixed());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.FailedFile.endsWith(QStringLiteral("Shape")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // An empty target path fails as well.
    EXPECT_FALSE(TZelShapeFiles::SaveNewShape(shape, Picture(), QString(), Fixed()).Ok);
}

TEST(ShapeFiles, AFailedPictureTakesTheShapeFileAndTextureAway)
{
    QTemporaryDir dir;
    const QString tile = dir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(Picture().save(tile));
    TGR32_Shape shape;
    WithBuilder(shape, "TGR32_OvalShape");
    // A texture fill makes the save write a .texture copy beside the .son file.
    shape.SetFillMode(sfmTexture);
    shape.FillTexture()->SetName(tile);
    const QString base = dir.filePath(QStringLiteral("20261214112233444"));
    // An empty picture cannot be written as JPEG: the shape file and its texture, written first, must go again.
    const auto result = TZelShapeFiles::SaveNewShape(shape, QImage(), dir.path() + QLatin1Char('/'), Fixed());
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".son")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".texture")));
    // Removing the copy must not redirect the shape in memory; it still names the user's file.
    EXPECT_EQ(shape.FillTexture()->Name(), tile) << "the shape must keep using its own texture";
}

// --- the dialog ---------------------------------------------------------------------------------------------------

class ShapeEditorDialog : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        // Every message box is answered OK and its text collected, so tests can count what was
        // reported.
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Messages << ARequest.Text;
            return TZelMessageBox::idOk;
        };
        Dialog = std::make_unique<TWEditorShape>();
        Dialog->Now = Fixed;
        // The Shape folder under the target is not made here; only a successful save creates it.
        Dialog->Prepare(Target.filePath(QStringLiteral("Shape/")));
    }
    void TearDown() override
    {
        // The dialog goes first, while the answerer and the fixture's folders and language are
        // still in place.
        Dialog.reset();
        TZelMessageBox::Answerer() = nullptr;
        PrefsFixture::TearDown();
    }
    TGR32_Shape& Shape() const { return Dialog->ShapeLayer().LayerShape(); }
    // Index 0 of the types box is no type; 1 to 5 are the builders.
    void Choose(int AIndex) { Dialog->TypesBox()->setCurrentIndex(AIndex); }

    QTemporaryDir Target;
    QStringList Messages;
    std::unique_ptr<TWEditorShape> Dialog;
};

TEST_F(ShapeEditorDialog, OkOnlyForAChosenTypeAndTheTypesAreTheBuildersInOrder)
{
    // With no type chosen, OK is disabled and Confirm fails without creating the folder.
    EXPECT_FALSE(Dialog->OkButton()->isEnabled());
    EXPECT_FALSE(Dialog->Confirm());
    EXPECT_FALSE(QFileInfo::exists(Target.filePath(QStringLiteral("Shape"))));
    const char* classes[] = {"TGR32_StarShape", "TGR32_TriangleShape", "TGR32_OvalShape", "TGR32_RectangleShape",
                             "TGR32_ArrowShape"};
    for (int i = 1; i <= 5; ++i) {
        Choose(i);
        EXPECT_TRUE(Dialog->OkButton()->isEnabled());
        EXPECT_EQ(Shape().Builder()->ClassName(), QString::fromLatin1(classes[i - 1]));
        // The geometry tab shows only for builders with parameters: not for the oval.
        EXPECT_EQ(Dialog->Tabs().GeometryVisible(), i != 3) << classes[i - 1];
    }
    Choose(0);
    EXPECT_FALSE(Dialog->OkButton()->isEnabled());
    EXPECT_FALSE(Dialog->Tabs().GeometryVisible());
}

TEST_F(ShapeEditorDialog, ControlsChangeThePreviewAfterThePauseAndOkWritesThem)
{
    Choose(1);
    // Bar changes wait for the 100 ms timer, so the star keeps its 5 beams until it fires.
    Dialog->Tabs().BeamCountBar()->setValue(9);
    Dialog->Tabs().BeamLengthBar()->setValue(20);
    Dialog->Tabs().ContureBox()->setChecked(false);
    auto* star = static_cast<TGR32_StarShape*>(Shape().Builder());
    EXPECT_EQ(star->BeamCount(), 5) << "applied before the pause";
    EXPECT_TRUE(Dialog->Timer().isActive());
    EXPECT_EQ(Dialog->Timer().interval(), 100);
    QTest::qWait(250); // the real timer, once
    EXPECT_EQ(star->BeamCount(), 9);
    // A beam length of 20 is stored as a centre of 80, as in the parameter tests.
    EXPECT_FLOAT_EQ(star->CenterSize(), 80);
    EXPECT_FALSE(Shape().ContureEnable());

    // A change still waiting when OK is pressed is written too.
    Dialog->Tabs().ContureBox()->setChecked(true);
    Dialog->Tabs().ContureWidthBar()->setValue(17);
    // The contour changes are still waiting when OK is clicked. They are flushed before writing,
    // so the file holds the contour on, with width 17 stored as length 1.7.
    QTest::mouseClick(Dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    ASSERT_FALSE(Dialog->SavedName().isEmpty());
    TGR32_Shape saved;
    ASSERT_TRUE(saved.LoadSon(Dialog->SavedName() + QStringLiteral(".son")));
    auto* savedStar = dynamic_cast<TGR32_StarShape*>(saved.Builder());
    ASSERT_NE(savedStar, nullptr);
    EXPECT_EQ(savedStar->BeamCount(), 9);
    EXPECT_TRUE(saved.ContureEnable());
    EXPECT_FLOAT_EQ(saved.ContureLength(), 1.7f);
    const QImage thumb(Dialog->SavedName() + QStringLiteral(".jpg"));
    ASSERT_EQ(thumb.size(), QSize(256, 256));
    // The star is drawn in the middle of the page: its centre is the fill colour, not the page's white.
    EXPECT_NE(thumb.pixelColor(128, 128), QColor(Qt::white));
    // A successful save reports nothing.
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ShapeEditorDialog, AnUnwritableFolderIsReportedAndTheShapeStaysForAnotherTry)
{
    // A file named Shape takes the place of the folder the dialog must create.
    QFile blocker(Target.filePath(QStringLiteral("Shape")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Choose(5);
    Dialog->Tabs().ArrowWidthBar()->setValue(40);
    // Confirm fails with one message that names the blocked folder in native separators. The
    // dialog stays open, and the arrow keeps its width of 40.
    EXPECT_FALSE(Dialog->Confirm());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QDir::toNativeSeparators(Target.filePath(QStringLiteral("Shape")))));
    EXPECT_NE(Dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(static_cast<TGR32_ArrowShape*>(Shape().Builder())->Width(), 40);

    // Once the blocker is removed, the same dialog saves the kept width.
    ASSERT_TRUE(QFile::remove(Target.filePath(QStringLiteral("Shape"))));
    EXPECT_TRUE(Dialog->Confirm());
    TGR32_Shape saved;
    ASSERT_TRUE(saved.LoadSon(Dialog->SavedName() + QStringLiteral(".son")));
    EXPECT_FLOAT_EQ(static_cast<TGR32_ArrowShape*>(saved.Builder())->Width(), 40);
}

TEST_F(ShapeEditorDialog, FillRowsFollowTheirRadioAndUnreadableFilesAreRefused)
{
    // With the oval chosen, only the solid colour row starts enabled.
    Choose(3);
    TWShapeTabs& tabs = Dialog->Tabs();
    EXPECT_TRUE(tabs.SolidColorButton()->isEnabled());
    EXPECT_FALSE(tabs.GradientButton()->isEnabled());
    EXPECT_FALSE(tabs.TextureButton()->isEnabled());

    // The Ui choosers are replaced so that clicks get fixed answers without a real dialog. TickNow
    // applies the change at once.
    tabs.Ui().ChooseColor = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
    tabs.SolidColorButton()->click();
    Dialog->TickNow();
    EXPECT_EQ(Shape().FillSolid(), 0xFF123456u);

    // The presets come from the installation's data folder, which PrefsFixture sets as the base
    // folder.
    const QStringList presets = TWShapeTabs::GradientPresets();
    ASSERT_FALSE(presets.isEmpty()) << "the installation's gradient presets";
    // Checking a fill radio enables its own row and disables the others.
    tabs.GradientRadio()->setChecked(true);
    EXPECT_TRUE(tabs.GradientButton()->isEnabled());
    EXPECT_FALSE(tabs.SolidColorButton()->isEnabled());
    tabs.Ui().ChooseGradient = [&](QWidget*) { return presets.last(); };
    tabs.GradientButton()->click();
    Dialog->TickNow();
    TGR32_Gradient expected;
    ASSERT_TRUE(expected.LoadSon(presets.last()));
    EXPECT_EQ(Shape().FillMode(), sfmGradient);
    EXPECT_EQ(Shape().FillGradient()->Colors(), expected.Colors());
    EXPECT_EQ(Shape().FillGradient()->Style(), expected.Style());

    // A file that cannot be read as an image must be refused with one message, leaving the texture
    // empty. A real image is then accepted.
    const QString bad = Target.filePath(QStringLiteral("broken.png")), good = Target.filePath(QStringLiteral("t.png"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not really");
    file.close();
    ASSERT_TRUE(Picture().save(good));
    tabs.TextureRadio()->setChecked(true);
    QString offered = bad;
    tabs.Ui().ChooseTexture = [&](QWidget*, const QString&) { return offered; };
    tabs.TextureButton()->click();
    Dialog->TickNow();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Shape().FillTexture()->Name().isEmpty());
    offered = good;
    tabs.TextureButton()->click();
    Dialog->TickNow();
    EXPECT_EQ(Shape().FillMode(), sfmTexture);
    EXPECT_EQ(Shape().FillTexture()->Name(), good);

    // Written with the texture beside it, so the catalogue's copy does not depend on the user's file.
    ASSERT_TRUE(Dialog->Confirm());
    // The texture copy is written beside the saved shape.
    EXPECT_TRUE(QFileInfo::exists(Dialog->SavedName() + QStringLiteral(".texture")));
}

TEST_F(ShapeEditorDialog, EnglishTextsComeFromTheLanguageFile)
{
    // The English file is loaded before the dialog is built, so its texts come from it; TearDown
    // clears the language again.
    ASSERT_TRUE(TZel_Lang::Instance().LoadSon(DataFolder() + QStringLiteral("/Language/Eng/Language.son")));
    TWEditorShape english;
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Shape editor"));
    // Index 5 of the types box is the arrow, matching Choose(5) in the earlier tests.
    EXPECT_EQ(english.TypesBox()->itemText(5), QStringLiteral("Arrow"));
    QTabWidget* tabs = english.PageControl();
    EXPECT_EQ(tabs->tabText(tabs->indexOf(english.Tabs().FillPage())), QStringLiteral("Fill"));
    EXPECT_EQ(english.Tabs().RoundedBox()->text(), QStringLiteral("Round the corners"));
    EXPECT_EQ(english.Tabs().ContureTypeBox()->itemText(2), QStringLiteral("Dashed"));
    EXPECT_EQ(english.Tabs().GradientButton()->text(), QStringLiteral("Browse"));
    EXPECT_EQ(english.OkButton()->text(), QStringLiteral("OK"));
}
