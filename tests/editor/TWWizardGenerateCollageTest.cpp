// The collage dialog walked through its pages with real widgets: the layers that land on the user's page, the one
// undo step that removes them, the remembered values, and what the dialog says about bad input.

#include "TestSupport.h"
// (TestSupport first: the samples use its folders)
#include "../document/ProjectSamples.h"
#include "GR32_ZelCollageTemplate.h"
#include "TCollageThumbnails.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_SoftShadow.h"
#include "TManagerFolder.h"
#include "TWCollagePhotoList.h"
#include "TWWizardGenerateCollage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The resource folders of the test: the built "Data" folder, and a temporary user's folder so that templates and
// masks the tests add never reach the real one.
struct TUserFolder {
    // Saves the current global folder lists in the initialisers before replacing them. The base
    // list becomes only the built Data folder next to the test binary, and the advance list
    // becomes only AFolder.
    explicit TUserFolder(const QString& AFolder)
        : FOldBase(TManagerFolder::Global().BaseFolder()), FOldAdvance(TManagerFolder::Global().AdvanceFolder())
    {
        TManagerFolder::Global().SetBaseFolder({BinDir() + QStringLiteral("/Data")});
        TManagerFolder::Global().SetAdvanceFolder({AFolder});
    }
    // Puts the saved lists back, so tests that run later see the global folders as they were
    // before this scope.
    ~TUserFolder()
    {
        TManagerFolder::Global().SetBaseFolder(FOldBase);
        TManagerFolder::Global().SetAdvanceFolder(FOldAdvance);
    }
    // Copying is disabled so that exactly one object restores the saved lists when it is
    // destroyed.
    TUserFolder(const TUserFolder&) = delete;
    TUserFolder& operator=(const TUserFolder&) = delete;
    // The lists as they were when the scope was entered. The destructor hands them back unchanged.
    QStringList FOldBase;
    QStringList FOldAdvance;
};

// Counts the layers not marked Deleted. Deleted layers still count in Layers().Count(), so Count
// alone would include layers removed by clearing the page or by undo.
int LiveLayers(const TGR32_CorePage& APage)
{
    int count = 0;
    for (int i = 0; i < APage.Layers().Count(); ++i)
        count += !APage.Layers().Items(i)->Deleted();
    return count;
}

// Picture names of live picture layers, in collection order. Layers of other kinds fail the
// dynamic_cast and are skipped, as are deleted picture layers.
QStringList PhotoNames(const TGR32_CorePage& APage)
{
    QStringList names;
    for (int i = 0; i < APage.Layers().Count(); ++i)
        if (const auto* layer = dynamic_cast<const TGR32_PictureLayer*>(APage.Layers().Items(i));
            layer && !layer->Deleted())
            names << layer->Picture().Name();
    return names;
}

// Each test gets fresh temporary folders and three sample photos. It also gets a 400×300 white
// page with history enabled, an INI settings file of its own, and the dialog shown on screen, with
// its messages captured in Messages.
class CollageDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below lives in these two temporary folders, so nothing can run if either
        // failed to be created.
        ASSERT_TRUE(Files.isValid() && User.isValid());
        QDir().mkpath(Photos());
        // Writes p0.png, p1.png and p2.png with the distinct arguments 1, 2 and 3.
        for (int i = 0; i < 3; ++i)
            ProjectSamples::Photo(Photos(), QStringLiteral("p%1.png").arg(i), i + 1);
        Page = ProjectSamples::AddPage(Project, QStringLiteral("Page"), 400, 300, 0xFFFFFFFF);
        // History is switched on so the tests can count undo steps and undo the collage.
        Project.History().SetEnable(true);
        // The dialog keeps a reference to these settings. Settings is declared before Dialog, so
        // members are destroyed in reverse order and the dialog goes first.
        Settings = std::make_unique<QSettings>(Files.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        Dialog = std::make_unique<TWWizardGenerateCollage>(Project, *Settings);
        // Sends the dialog's messages into Messages instead of a modal box. Tests can then expect
        // it to stay empty or inspect what was said.
        Dialog->ShowMessage = [this](QWidget*, const QString& AText) { Messages << AText; };
        Dialog->show();
        // Mouse clicks and isVisible checks only mean something once the window is actually
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }

    QString Photos() const { return Files.filePath(QStringLiteral("photos")); }

    // Picks the template whose name is AName on the template page.
    bool PickTemplate(const QString& AName)
    {
        // Matches the exact item text and selects that row. It returns false when no item matches,
        // so callers can stop the test with ASSERT_TRUE.
        QListWidget* list = Dialog->TemplateList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == AName) {
                list->setCurrentRow(i);
                return true;
            }
        return false;
    }

    // Adds the photos folder on the photo page and waits for the thumbnails.
    void AddPhotos()
    {
        // Replaces the folder chooser so no file dialog opens. The click still goes through the
        // real button and its handler.
        Dialog->PhotoList()->ChooseFolder = [this](QWidget*) { return Photos(); };
        QTest::mouseClick(Dialog->PhotoList()->AddFolderButton(), Qt::LeftButton);
        // The test stops here if the thumbnails do not finish.
        ASSERT_TRUE(Dialog->PhotoList()->Thumbnails().WaitForDone());
    }

    void Click(QPushButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }

    // Members are built in declaration order: Files and User exist before UserScope reads
    // User.path(). They are destroyed in reverse: Dialog, then Settings and Project, then
    // UserScope, which restores the global folders.
    QTemporaryDir Files;
    QTemporaryDir User;
    TUserFolder UserScope{User.path()};
    // Project outlives Dialog, which is constructed on it.
    TGR32_CoreProject Project;
    TGR32_CorePage* Page = nullptr;
    std::unique_ptr<QSettings> Settings;
    std::unique_ptr<TWWizardGenerateCollage> Dialog;
    QStringList Messages;
};

TEST_F(CollageDialog, GridWalkPutsItsLayersOnThePageAsOneUndoStep)
{
    // A photo already on the page stays under the collage.
    ProjectSamples::AddPhoto(Page, ProjectSamples::Photo(Files.path(), QStringLiteral("own.png"), 9), {0, 0, 50, 50});
    // Clearing after the own photo is added means the final UndoEnable check proves the collage
    // was recorded as a single step.
    Project.History().Clear();
    // The dialog opens on the kind page, where Back has nowhere to go.
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpKind);
    EXPECT_FALSE(Dialog->BackButton()->isEnabled());
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpTemplate);
    // The templates listed here come from the Data folder set by TUserFolder.
    EXPECT_GE(Dialog->TemplateList()->count(), 20) << "the shipped grid templates are listed";
    EXPECT_FALSE(Dialog->NextButton()->isEnabled()) << "nothing chosen yet";
    ASSERT_TRUE(PickTemplate(QStringLiteral("Grid 3x3")));
    Click(Dialog->NextButton());

    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpGrid);
    // A 3×3 template gives 3×3 counts and nine places in the preview.
    EXPECT_EQ(Dialog->GridProp().Layer.Count, QPoint(3, 3)) << "the template's counts";
    EXPECT_EQ(Dialog->PreviewCount(), 9);
    // The central-photo group is hidden at 3×3 and appears once both spins reach 4.
    EXPECT_FALSE(Dialog->CenterGroup()->isVisible()) << "no central photo below four columns and rows";
    Dialog->ColumnsSpin()->setValue(4);
    Dialog->RowsSpin()->setValue(4);
    EXPECT_TRUE(Dialog->CenterGroup()->isVisible());
    // Clicks 8 pixels from the left edge, halfway down, where the check indicator sits. The toggle
    // then goes through mouse handling rather than setChecked.
    QTest::mouseClick(Dialog->CenterBox(), Qt::LeftButton, {}, QPoint(8, Dialog->CenterBox()->height() / 2));
    ASSERT_TRUE(Dialog->CenterBox()->isChecked());
    // Layout is deferred after a change; the wait gives it up to 2000 ms to finish.
    EXPECT_TRUE(Dialog->PreviewPending()) << "a change lays the preview out after a pause";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog->PreviewPending(); }, 2000));
    // With the centre photo on at 4×4, the count lies strictly between 1 and 16 because the centre
    // replaces the cells it covers.
    const int places = Dialog->PreviewCount();
    EXPECT_GT(places, 1);
    EXPECT_LT(places, 16) << "the central photo takes the place of the cells it covers";
    // No preview layer name contains ".png", so no sample photo is placed yet.
    EXPECT_TRUE(PhotoNames(*Dialog->PreviewPage()).filter(QStringLiteral(".png")).isEmpty())
        << "the settings page shows empty places";
    // Until Finish, the user's page still holds only the own photo added above.
    EXPECT_EQ(LiveLayers(*Page), 1) << "the user's page is not touched before \"Готово\"";

    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpPhotos);
    EXPECT_FALSE(Dialog->NextButton()->isEnabled()) << "no photos listed";
    // The hint asks for `places` photos. After three are added it asks for the remainder, places −
    // 3.
    EXPECT_EQ(Dialog->PhotoCountLabel()->text(), QStringLiteral("Рекомендуется добавить %1 фото.").arg(places));
    AddPhotos();
    EXPECT_EQ(Dialog->PhotoList()->Files().size(), 3);
    EXPECT_EQ(Dialog->PhotoCountLabel()->text(), QStringLiteral("Рекомендуется добавить ещё %1 фото.").arg(places - 3));
    // Order: the last photo first.
    Dialog->PhotoList()->List()->setCurrentRow(2);
    Dialog->PhotoList()->MoveSelected(-1);
    Dialog->PhotoList()->MoveSelected(-1);
    // The order is read back after the moves, so the later expectations use the list as it really
    // is.
    const QStringList order = Dialog->PhotoList()->Files();
    ASSERT_TRUE(order[0].endsWith(QStringLiteral("p2.png")));
    Click(Dialog->NextButton());

    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpEffect);
    // The effect page is the last page: Finish replaces Next.
    EXPECT_TRUE(Dialog->FinishButton()->isVisible());
    EXPECT_FALSE(Dialog->NextButton()->isVisible());
    ASSERT_EQ(Dialog->PreviewCount(), places);
    // Photos repeat in list order: 0, 1, 2, 0, 1, …; the preview shows their screen-sized stand-ins.
    const QStringList standIns = Dialog->PhotoList()->StandIns();
    QStringList expected, expectedStandIns;
    for (int i = 0; i < places; ++i) {
        // expected keeps the real files, for comparison with the user's page after Finish.
        // expectedStandIns is for the preview.
        expected << order[i % 3];
        expectedStandIns << standIns[i % 3];
    }
    EXPECT_EQ(PhotoNames(*Dialog->PreviewPage()), expectedStandIns);
    EXPECT_FALSE(standIns.contains(order[0])) << "stand-ins were made";
    QTest::mouseClick(Dialog->ContureBox(), Qt::LeftButton, {}, QPoint(8, Dialog->ContureBox()->height() / 2));
    QTest::mouseClick(Dialog->ShadowBox(), Qt::LeftButton, {}, QPoint(8, Dialog->ShadowBox()->height() / 2));
    // The contour size track is set after both boxes are ticked by mouse. Its value shows up as
    // ContureSize().Left on the preview layer.
    Dialog->ContureTrack()->setValue(4);
    for (const QString& name : PhotoNames(*Dialog->PreviewPage()))
        EXPECT_FALSE(name.isEmpty());
    // The first preview layer must be a picture layer; the ASSERT stops the test otherwise.
    const auto* first = dynamic_cast<TGR32_PictureLayer*>(Dialog->PreviewPage()->Layers().Items(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ContureEnable()) << "border changes reach the preview at once";
    EXPECT_EQ(first->ContureSize().Left, 4);
    EXPECT_TRUE(first->Shadow().Enable());
    // Shuffling moves photos between places, so the live layer count stays at `places`.
    Click(Dialog->ShuffleButton());
    EXPECT_EQ(LiveLayers(*Dialog->PreviewPage()), places) << "shuffling changes places, not photos";

    // Saved as a template: a tag file and its thumbnail in the user's grid folder, read back with the same values.
    Click(Dialog->SaveTemplateButton());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // The template lands under the advance folder, which TUserFolder pointed at User.
    const QDir saved(User.filePath(QStringLiteral("Collage/Grid")));
    const QStringList tagFiles = saved.entryList({QStringLiteral("*.son")});
    ASSERT_EQ(tagFiles.size(), 1);
    // The thumbnail shares the tag file's complete base name, with .jpg instead of .son.
    EXPECT_TRUE(saved.exists(QFileInfo(tagFiles[0]).completeBaseName() + QStringLiteral(".jpg")));
    TGR32_CollageGridGenerate grid;
    TGR32_CollageEffect effect;
    // Loading the saved file into fresh objects and comparing them with the dialog's current
    // values checks that every saved field round-trips.
    ASSERT_TRUE(LoadCollageGridTemplate(grid, effect, saved.filePath(tagFiles[0])));
    EXPECT_EQ(grid, Dialog->GridProp());
    EXPECT_EQ(effect, Dialog->Effect());
    // Listed among the templates; the user's own can be deleted, the shipped ones not.
    {
        // A second dialog on the same project and settings. AskYesNo always answers yes so
        // deletion does not wait for a user, and Next() moves it to the template page.
        TWWizardGenerateCollage other(Project, *Settings);
        other.AskYesNo = [](QWidget*, const QString&) { return true; };
        other.Next();
        ASSERT_TRUE(other.TemplateList()->count() > 0);
        // value(0) yields nullptr when nothing matches, which the ASSERT below catches.
        other.TemplateList()->setCurrentItem(
            other.TemplateList()->findItems(QStringLiteral("Grid 3x3"), Qt::MatchExactly).value(0));
        ASSERT_NE(other.TemplateList()->currentItem(), nullptr);
        // Shipped templates refuse deletion and return false.
        EXPECT_FALSE(other.DeleteTemplate()) << "a shipped template";
        const QString name = QFileInfo(tagFiles[0]).completeBaseName();
        const auto items = other.TemplateList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        other.TemplateList()->setCurrentItem(items[0]);
        // Deleting the user's own template removes both its .son and .jpg files and drops it from
        // the list. The block ends so `other` is destroyed before the main dialog finishes.
        EXPECT_TRUE(other.DeleteTemplate());
        EXPECT_TRUE(saved.entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(other.TemplateList()->findItems(name, Qt::MatchExactly).isEmpty());
    }

    // Ticking this box makes Finish remove the layers already on the page before adding the
    // collage.
    QTest::mouseClick(Dialog->ClearPreviousBox(), Qt::LeftButton, {},
                      QPoint(8, Dialog->ClearPreviousBox()->height() / 2));
    ASSERT_TRUE(Dialog->ClearPreviousBox()->isChecked());
    Click(Dialog->FinishButton());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->AppliedCount(), places);
    // The own photo is gone and `places` collage layers are added, so the live count is exactly
    // `places`.
    EXPECT_EQ(LiveLayers(*Page), places) << "the old layer cleared, the collage's layers added";
    // Both lists are sorted because the shuffle changed which place each photo sits in. Only the
    // multiset of real file names is compared.
    QStringList applied = PhotoNames(*Page), sortedExpected = expected;
    applied.sort();
    sortedExpected.sort();
    EXPECT_EQ(applied, sortedExpected) << "the user's page shows the photos themselves";
    // Each live layer's right edge must lie within the page width; the 0.5 allows for float
    // rounding.
    for (int i = 0; i < Page->Layers().Count(); ++i) {
        const TGR32_CoreLayer* layer = Page->Layers().Items(i);
        if (!layer->Deleted()) {
            EXPECT_LE(layer->Location().Right, Page->Width() + 0.5f) << "scaled to the user's page";
        }
    }
    // Only keys with the applied kind's suffix (Grid) are written; the Mask keys stay absent.
    EXPECT_EQ(Settings->value(QStringLiteral("Wzrd_ParamContureEnabledGrid")).toString(), QStringLiteral("true"));
    EXPECT_EQ(Settings->value(QStringLiteral("Wzrd_ParamContureSizeGrid")).toInt(), 4);
    EXPECT_FALSE(Settings->contains(QStringLiteral("Wzrd_ParamSizeMask"))) << "only the applied kind's values";

    // A single undo restores the own layer. UndoEnable then being false shows there was exactly
    // one step after the Clear above.
    Project.History().Undo();
    EXPECT_EQ(LiveLayers(*Page), 1) << "one undo removes the collage and brings the old layer back";
    EXPECT_FALSE(Project.History().UndoEnable());
}

TEST_F(CollageDialog, MaskWalkCopiesTheChosenBackgroundAndRemembersItsValues)
{
    // Setting the kind before the first Next makes this a mask collage.
    Dialog->SetTypes(wgcMask);
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpTemplate);
    EXPECT_GE(Dialog->TemplateList()->count(), 30) << "the shipped masks are listed";
    ASSERT_TRUE(PickTemplate(QStringLiteral("Heart")));
    // Picking a mask already starts a preview layout on the template page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog->PreviewPending(); }, 2000));
    EXPECT_GT(Dialog->PreviewCount(), 20) << "the chosen mask shows at once, with empty places";
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpPhotos);
    // MaskName holds the path of the picked mask file.
    EXPECT_TRUE(Dialog->MaskName().endsWith(QStringLiteral("Heart.png")));
    AddPhotos();
    // For masks the label reports how many images were added rather than recommending a count.
    EXPECT_EQ(Dialog->PhotoCountLabel()->text(), QStringLiteral("Добавлено изображений: 3"));
    Click(Dialog->NextButton());

    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpMask);
    // The remembered defaults of a mask collage.
    EXPECT_EQ(Dialog->SizeTrack()->value(), 6);
    EXPECT_EQ(Dialog->SizeTrack()->minimum(), 3);
    EXPECT_EQ(Dialog->AngleTrack()->value(), 10);
    EXPECT_EQ(Dialog->AmplitudeTrack()->value(), 50);
    EXPECT_TRUE(Dialog->MaskContureBox()->isChecked());
    const int cells = Dialog->PreviewCount();
    EXPECT_GT(cells, 20);
    EXPECT_LT(cells, 17 * 17) << "a heart leaves the corners free";
    // Lowering the size from 6 to 4 gives smaller cells, so more places fit the same heart.
    Dialog->SizeTrack()->setValue(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog->PreviewPending(); }, 2000));
    EXPECT_GT(Dialog->PreviewCount(), cells) << "smaller cells, more photos";
    // Amplitude 0: every photo gets the angle of the angle track.
    Dialog->AmplitudeTrack()->setValue(0);
    Dialog->AngleTrack()->setValue(15);
    Dialog->RegeneratePreview();
    for (int i = 0; i < Dialog->PreviewPage()->Layers().Count(); ++i)
        EXPECT_FLOAT_EQ(Dialog->PreviewPage()->Layers().Items(i)->Angle(), 15.0f);

    // findText returns −1 if the entry is missing, which the ASSERT catches.
    const int gradient = Dialog->BackgroundCombo()->findText(QStringLiteral("Градиент: Sea"));
    ASSERT_GE(gradient, 0);
    Dialog->BackgroundCombo()->setCurrentIndex(gradient);
    // The preview takes the gradient at once, while the user's page keeps its solid fill.
    EXPECT_EQ(Dialog->PreviewPage()->FillType(), pftGradient);
    // With the page still at its white SetUp fill the box is disabled; the text test enables it
    // with another solid colour.
    EXPECT_FALSE(Dialog->ProjectBackgroundBox()->isEnabled()) << "the user's page has no background of its own";
    EXPECT_EQ(Page->FillType(), pftSolid) << "the user's page waits for \"Готово\"";

    // The page had no layers in this test, so after Finish its live count must equal the preview's
    // count.
    const int made = Dialog->PreviewCount();
    Click(Dialog->FinishButton());
    EXPECT_EQ(LiveLayers(*Page), made);
    EXPECT_EQ(Page->FillType(), pftGradient) << "the chosen background is copied";
    TGR32_Gradient sea;
    // section(':', 1) keeps everything after the first colon of the item data, so a path
    // containing colons stays whole.
    ASSERT_TRUE(sea.LoadSon(Dialog->BackgroundCombo()->itemData(gradient).toString().section(QLatin1Char(':'), 1)));
    EXPECT_EQ(Page->FillGradient().Colors(), sea.Colors()) << "with its colours";
    // The mask keys hold the last values used, 4 and 15, and no Grid key is written.
    EXPECT_EQ(Settings->value(QStringLiteral("Wzrd_ParamSizeMask")).toInt(), 4);
    EXPECT_EQ(Settings->value(QStringLiteral("Wzrd_ParamAngleMask")).toInt(), 15);
    EXPECT_FALSE(Settings->contains(QStringLiteral("Wzrd_ParamContureEnabledGrid")));
    // The same single undo removes the layers and puts the solid fill back.
    Project.History().Undo();
    EXPECT_EQ(LiveLayers(*Page), 0);
    EXPECT_EQ(Page->FillType(), pftSolid) << "the same undo step takes the background back";

    // A new dialog starts with the remembered values.
    TWWizardGenerateCollage again(Project, *Settings);
    again.SetTypes(wgcMask);
    EXPECT_EQ(again.SizeTrack()->value(), 4);
    EXPECT_EQ(again.AngleTrack()->value(), 15);
}

TEST_F(CollageDialog, TextWalkLaysPhotosInTheLetters)
{
    // Giving the page a solid colour other than white is what enables the project background box
    // later.
    Page->SetFillSolidColor(0xFF336699);
    Dialog->SetTypes(wgcText);
    Click(Dialog->NextButton());
    // A text collage goes from the kind page straight to the word page, with no template page.
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpText);
    // With an empty word Next stays disabled; typing enables it.
    Dialog->TextEdit()->clear();
    EXPECT_FALSE(Dialog->NextButton()->isEnabled()) << "a text collage needs a word";
    QTest::keyClicks(Dialog->TextEdit(), QStringLiteral("HI"));
    EXPECT_TRUE(Dialog->NextButton()->isEnabled());
    Click(Dialog->NextButton());
    AddPhotos();
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpMask);
    // Text defaults differ from masks: size minimum 2, value 2 and angle 5.
    EXPECT_EQ(Dialog->SizeTrack()->minimum(), 2);
    EXPECT_EQ(Dialog->SizeTrack()->value(), 2);
    EXPECT_EQ(Dialog->AngleTrack()->value(), 5);
    EXPECT_GT(Dialog->PreviewCount(), 50);
    EXPECT_LT(Dialog->PreviewCount(), 50 * 50);
    // The user's page has a background of its own: it may stay under the collage.
    EXPECT_EQ(Dialog->PreviewPage()->FillType(), pftPictureFromFile) << "the shipped background first";
    ASSERT_TRUE(Dialog->ProjectBackgroundBox()->isEnabled());
    Dialog->ProjectBackgroundBox()->setChecked(true);
    EXPECT_EQ(Dialog->PreviewPage()->FillType(), pftSolid);
    EXPECT_EQ(Dialog->PreviewPage()->FillSolidColor(), 0xFF336699u);
    // Back to the word and on again: a longer word makes a new mask.
    const int two = Dialog->PreviewCount();
    // Two Backs go mask → photos → text. keyClicks types at the cursor, so the word grows beyond
    // two letters and the mask is rebuilt.
    Click(Dialog->BackButton());
    Click(Dialog->BackButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpText);
    QTest::keyClicks(Dialog->TextEdit(), QStringLiteral("HI"));
    // The photos are still listed, so two Nexts reach the mask page again.
    Click(Dialog->NextButton());
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpMask);
    EXPECT_NE(Dialog->PreviewCount(), two);
    Click(Dialog->FinishButton());
    // The page started with no layers, so every live layer is one the collage applied.
    EXPECT_EQ(LiveLayers(*Page), Dialog->AppliedCount());
    EXPECT_GT(Dialog->AppliedCount(), 0);
    EXPECT_EQ(Settings->value(QStringLiteral("Wzrd_ParamSizeText")).toInt(), 2);
    // The project background box was ticked, so the page keeps its own colour.
    EXPECT_EQ(Page->FillSolidColor(), 0xFF336699u);
}

TEST_F(CollageDialog, BadInputIsSaidAndNothingIsApplied)
{
    // An empty folder: nothing added, and the status line says why.
    const QString empty = Files.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    TWCollagePhotoList* list = Dialog->PhotoList();
    // AddFolder returns how many files it listed. An empty folder gives 0, and the status line
    // says why.
    EXPECT_EQ(list->AddFolder(empty), 0);
    EXPECT_TRUE(list->StatusLabel()->text().contains(QStringLiteral("нет изображений")));
    EXPECT_EQ(list->List()->count(), 0);

    // Unreadable photos stay listed with the placeholder and are named.
    QFile broken(Files.filePath(QStringLiteral("photos/broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no picture");
    broken.close();
    // Three PNGs plus broken.jpg.
    EXPECT_EQ(list->AddFolder(Photos()), 4);
    // Hostile pictures (when the shared test data is there): each ends with a thumbnail or named as unreadable.
    int hostile = 0;
    // hostile totals what the shared broken-picture folders added.
    for (const char* folder : {"gdk-pixbuf-fail", "pillow", "libvips", "libpng-crashers"})
        hostile += list->AddFolder(TestDataDir() + QStringLiteral("/broken/") + QLatin1String(folder));
    // Many damaged files are decoded here, hence the two-minute limit.
    ASSERT_TRUE(list->Thumbnails().WaitForDone(120000));
    EXPECT_TRUE(list->Unreadable().contains(Files.filePath(QStringLiteral("photos/broken.jpg"))));
    EXPECT_TRUE(list->StatusLabel()->text().contains(QStringLiteral("broken.jpg")));
    // Unreadable files are kept in the list, so the count is 4 plus all hostile files.
    EXPECT_EQ(list->List()->count(), 4 + hostile) << "unreadable photos stay in the list";
    // "Заменить": another photo in the place of the chosen one.
    list->List()->setCurrentRow(0);
    const QString replacement = ProjectSamples::Photo(Files.path(), QStringLiteral("other.png"), 7);
    // Replaces row 0 with a new photo. Replacing it with the same file again fails because that
    // path is already listed.
    EXPECT_TRUE(list->ReplaceCurrent(replacement));
    EXPECT_EQ(list->Files().first(), replacement);
    EXPECT_FALSE(list->ReplaceCurrent(replacement)) << "already listed";
    if (hostile > 0) {
        EXPECT_GT(list->Unreadable().size(), hostile / 2);
        // Their places show the placeholder: the preview lays them out as they are, without stand-ins.
        for (const QString& file : list->Unreadable())
            EXPECT_TRUE(list->StandIns().contains(file));
    }

    // An all-white mask: no places, said on the preview, and "Готово" stays off.
    const QString masks = User.filePath(QStringLiteral("Collage/Mask"));
    QDir().mkpath(masks);
    ProjectSamples::Picture(masks, QStringLiteral("All white.png"), 40, 30, [](int, int) { return 0xFFFFFFFFu; });
    Dialog->SetTypes(wgcMask);
    Click(Dialog->NextButton());
    ASSERT_TRUE(PickTemplate(QStringLiteral("All white")));
    // Template page → photos page (files still listed) → mask page.
    Click(Dialog->NextButton());
    Click(Dialog->NextButton());
    ASSERT_EQ(Dialog->CurrentPage(), TWWizardGenerateCollage::wpMask);
    // An all-white mask yields no places. The note says so, and both the button and Finish()
    // refuse.
    EXPECT_EQ(Dialog->PreviewCount(), 0);
    EXPECT_TRUE(Dialog->PreviewNoteLabel()->text().contains(QStringLiteral("нет тёмных мест")));
    EXPECT_FALSE(Dialog->FinishButton()->isEnabled());
    EXPECT_FALSE(Dialog->Finish());
    EXPECT_EQ(LiveLayers(*Page), 0);
    // History was enabled in SetUp and never cleared, so nothing in this whole test left an undo
    // step.
    EXPECT_FALSE(Project.History().UndoEnable()) << "nothing was recorded";

    // "Отмена" leaves the project as it was.
    Dialog->reject();
    EXPECT_EQ(LiveLayers(*Page), 0);
    EXPECT_EQ(Page->FillType(), pftSolid);
}

// Not a check: shows the dialog on a page named by PLIMSOR_LOOK_PAGE (kind, templates, grid, photos, effect,
// mask, text) with the
// shared test photos, for PLIMSOR_LOOK_SECONDS seconds, so that it can be looked at on a real screen:
//   QT_QPA_PLATFORM=xcb test_editor --gtest_also_run_disabled_tests --gtest_filter='*LookAtAPage'
TEST_F(CollageDialog, DISABLED_LookAtAPage)
{
    // Skips unless the shared photos are present; the page name defaults to "effect".
    PLIMSOR_REQUIRE_TESTDATA("exif-orientation");
    const QString page = qEnvironmentVariable("PLIMSOR_LOOK_PAGE", QStringLiteral("effect"));
    const QString photos = TestDataDir() + QStringLiteral("/exif-orientation");
    Dialog->PhotoList()->ChooseFolder = [photos](QWidget*) { return photos; };
    if (page == QLatin1String("kind")) {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset, so the wait is then
        // zero.
        QTest::qWait(qEnvironmentVariableIntValue("PLIMSOR_LOOK_SECONDS") * 1000);
        return;
    }
    // Any page name other than mask or text uses the grid kind.
    Dialog->SetTypes(page == QLatin1String("mask") ? wgcMask : page == QLatin1String("text") ? wgcText : wgcGrid);
    Click(Dialog->NextButton());
    // Text collages have no template page. Grid pages use "Centre 5x4" and wait for its thumbnails
    // before showing.
    if (page != QLatin1String("text")) {
        ASSERT_TRUE(
            PickTemplate(page == QLatin1String("mask") ? QStringLiteral("Heart") : QStringLiteral("Centre 5x4")));
        Dialog->TemplateThumbnails().WaitForDone();
        if (page == QLatin1String("templates")) {
            QTest::qWait(qEnvironmentVariableIntValue("PLIMSOR_LOOK_SECONDS") * 1000);
            return;
        }
    }
    // The page after the templates is the grid page or the word page; each is stepped past unless
    // it is the one asked for.
    Click(Dialog->NextButton());
    if (Dialog->CurrentPage() == TWWizardGenerateCollage::wpGrid && page != QLatin1String("grid"))
        Click(Dialog->NextButton());
    if (Dialog->CurrentPage() == TWWizardGenerateCollage::wpText && page != QLatin1String("text"))
        Click(Dialog->NextButton());
    // On the photos page, adds the shared photos. Unless that page was asked for, it goes on, and
    // on the effect page turns on border and shadow.
    if (Dialog->CurrentPage() == TWWizardGenerateCollage::wpPhotos) {
        Click(Dialog->PhotoList()->AddFolderButton());
        Dialog->PhotoList()->Thumbnails().WaitForDone();
        if (page != QLatin1String("photos")) {
            Click(Dialog->NextButton());
            if (Dialog->CurrentPage() == TWWizardGenerateCollage::wpEffect) {
                Dialog->ContureBox()->setChecked(true);
                Dialog->ShadowBox()->setChecked(true);
            }
        }
    }
    // Keeps the window up for the requested number of seconds.
    QTest::qWait(qEnvironmentVariableIntValue("PLIMSOR_LOOK_SECONDS") * 1000);
}

TEST(CollageDialogPhotos, ThePagePhotosStartTheList)
{
    QTemporaryDir files;
    TGR32_CoreProject project;
    TGR32_CorePage* page = ProjectSamples::AddPage(project, QStringLiteral("Page"), 400, 300, 0xFFFFFFFF);
    const QString a = ProjectSamples::Photo(files.path(), QStringLiteral("a.png"), 1);
    const QString b = ProjectSamples::Photo(files.path(), QStringLiteral("b.png"), 2);
    const QString c = ProjectSamples::Photo(files.path(), QStringLiteral("c.png"), 3);
    // Layers in order: a, the Blank.png slot, b hidden, c, and a again. The slot, hidden b and the
    // repeated a are left out, leaving a then c.
    ProjectSamples::AddPhoto(page, a, {0, 0, 10, 10});
    ProjectSamples::AddPhoto(page, QStringLiteral("Image/Blank.png"), {0, 0, 10, 10});
    ProjectSamples::AddPhoto(page, b, {0, 0, 10, 10})->SetVisible(false);
    ProjectSamples::AddPhoto(page, c, {0, 0, 10, 10});
    ProjectSamples::AddPhoto(page, a, {0, 0, 10, 10});
    // Topmost first; hidden layers, empty slots and repeats left out.
    EXPECT_EQ(TWWizardGenerateCollage::PagePhotos(*page), QStringList({a, c}));
}

} // namespace
