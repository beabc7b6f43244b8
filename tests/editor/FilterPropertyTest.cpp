// The filter settings dialog: the settings of each class read from and written to a filter, the preset files of the
// installation and the user, the preset names refused, and the dialog on a photo of a real project driven through
// its widgets: the first preset applied at opening, Cancel putting the filter back exactly, one undo after OK, saved
// and deleted presets surviving a reopening, the thumbnails drawn by the worker.
#include "TWFilterProperty.h"

#include "EditWindowFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_ContrastFilter.h"
#include "TGR32_CorePage.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MonochromeFilter.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_TwirlFilter.h"
#include "TMessageCatalog.h"
#include "TZelMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace ZelFilterSettings;

namespace {

// Settings of the classes without a window.
class FilterSettings : public PrefsFixture
{
};

// Each row sets one control of a filter class through the settings functions and reads it back;
// where the position lies outside that control's range, the expected value is the one it ends up
// at, e.g. gamma 5000 comes back as 700 and hue -500 as -180.
TEST_F(FilterSettings, ControlsSetAndShowTheFilterValues)
{
    struct TCase {
        const char* Class;
        int Code;
        int Position; // set
        int Shown;    // read back (clamped into the control's range)
    };
    const TCase cases[] = {
        {"TGR32_TwirlFilter", 1100, 25, 25},         {"TGR32_GammaFilter", 1400, 140, 140},
        {"TGR32_GammaFilter", 1400, 5000, 700},      {"TGR32_HSLCorrectFilter", 100, -500, -180},
        {"TGR32_HSLCorrectFilter", 102, 90, 90},     {"TGR32_ColorizeFilter", 202, 35, 35},
        {"TGR32_BloatFilter", 900, -10, -10},        {"TGR32_DisturbanceFilter", 1000, 50, 100},
        {"TGR32_GausianBlurFilter", 1200, 250, 100}, {"TGR32_BCSCorrectFilter", 1301, 77, 77},
        {"TGR32_MonochromeFilter", 800, 300, 255},   {"TGR32_AncientPhotoFilter", 300, 1, 1},
        {"TGR32_AncientPhotoFilter", 304, 60, 60},   {"TGR32_LightnessFilter", 600, 42, 42},
    };
    // Every case gets a fresh collection, so a filter left by one row cannot affect the next row's
    // reading.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " " + std::to_string(c.Code));
        TGR32_FilterCollection list;
        // Creation goes by class name into the given list; a null result means the name is
        // unknown, and the row stops there instead of dereferencing it.
        TGR32_CoreFilter* filter = TGR32_CoreFilter::CreateByName(QString::fromLatin1(c.Class), &list);
        ASSERT_TRUE(filter);
        SetPosition(*filter, c.Code, c.Position);
        EXPECT_EQ(Position(*filter, c.Code), c.Shown);
    }
    // The twirl track bar at 25 gives the scale 0.25.
    TGR32_FilterCollection list;
    // The cast is static because the class name passed in fixes the type, so no runtime check is
    // needed.
    auto* twirl = static_cast<TGR32_TwirlFilter*>(TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_TwirlFilter"), &list));
    SetPosition(*twirl, 1100, 25);
    EXPECT_FLOAT_EQ(twirl->Scale(), 0.25f);
    // Colours, and classes without a settings tab.
    auto* mono = static_cast<TGR32_MonochromeFilter*>(TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_MonochromeFilter"), &list));
    // The colour is a 32-bit value with the alpha byte first; it must read back unchanged,
    // including alpha.
    SetColor(*mono, 802, 0xFF123456);
    EXPECT_EQ(Color(*mono, 802), 0xFF123456u);
    // Negative and auto-contrast have no settings tab, so the dialog has nothing to show for them.
    EXPECT_FALSE(HasSettings(QStringLiteral("TGR32_NegativeFilter")));
    EXPECT_FALSE(HasSettings(QStringLiteral("TGR32_AutoContrastFilter")));
}

// Contrast and saturation store nothing of their own: setting them writes into the BCS tone filter
// of the same list, and reading them reads it back from there.
TEST_F(FilterSettings, ContrastAndSaturationSetTheToneFilterOfTheirList)
{
    TGR32_FilterCollection list;
    auto* tone = static_cast<TGR32_BCSCorrectFilter*>(
        TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_BCSCorrectFilter"), &list));
    TGR32_CoreFilter* contrast = TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_ContrastFilter"), &list);
    TGR32_CoreFilter* saturation = TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_SaturationFilter"), &list);
    SetPosition(*contrast, 400, 80);
    SetPosition(*saturation, 500, 200);
    EXPECT_EQ(tone->Contrast(), 80);
    EXPECT_EQ(tone->Saturation(), 200);
    EXPECT_EQ(Position(*contrast, 400), 80);
    // Without a tone filter nothing happens (and nothing breaks).
    TGR32_FilterCollection bare;
    TGR32_CoreFilter* lone = TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_ContrastFilter"), &bare);
    SetPosition(*lone, 400, 80);
    EXPECT_EQ(Position(*lone, 400), 0);
}

// Writes a preset file of gamma presets with ACaptions into AFolder.
void WriteGammaPresets(const QString& AFolder, const QStringList& ACaptions)
{
    // mkpath also succeeds when the folder already exists, so the user folder can be written more
    // than once.
    ASSERT_TRUE(QDir().mkpath(AFolder));
    TGR32_FilterCollection list;
    for (const QString& caption : ACaptions)
        TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_GammaFilter"), &list)->SetCaption(caption);
    // The file name is derived from the folder and the class name, which is the same path the
    // preset list later reads.
    ASSERT_TRUE(list.SaveSon(PresetFile(AFolder, QStringLiteral("TGR32_GammaFilter"))));
}

QStringList Captions(const TPresetList& AList)
{
    QStringList out;
    for (const TPreset& p : AList.Items())
        out << p.Filter->Caption();
    return out;
}

// Presets are gathered from every folder in order, installation first, so the user's presets come
// after the base ones and only the user's are marked as not Base.
TEST_F(FilterSettings, PresetsComeFromEveryFolderAndOnlyTheUsersAreWritten)
{
    QTemporaryDir base;
    const QString user = UserFolder();
    ASSERT_FALSE(user.isEmpty());
    WriteGammaPresets(base.path(), {QStringLiteral("B1")});
    WriteGammaPresets(user, {QStringLiteral("U1"), QStringLiteral("U2")});
    const QString gamma = QStringLiteral("TGR32_GammaFilter");
    TPresetList list;
    list.Load(gamma, {base.path() + u'/', user}, user);
    ASSERT_EQ(Captions(list), (QStringList{QStringLiteral("B1"), QStringLiteral("U1"), QStringLiteral("U2")}));
    EXPECT_TRUE(list.Items()[0].Base);
    EXPECT_FALSE(list.Items()[1].Base);

    // Saving a new one when the user's file holds two writes three; deleting one of them writes two.
    TGR32_FilterCollection scratch;
    TGR32_CoreFilter* extra = TGR32_CoreFilter::CreateByName(gamma, &scratch);
    extra->SetCaption(QStringLiteral("U3"));
    // Index -1 appends the new filter to the user's presets and rewrites the user's file; the base
    // file is not touched.
    ASSERT_TRUE(list.SaveUser(gamma, user, -1, extra));
    list.Load(gamma, {base.path() + u'/', user}, user);
    EXPECT_EQ(Captions(list), (QStringList{QStringLiteral("B1"), QStringLiteral("U1"), QStringLiteral("U2"),
                                          QStringLiteral("U3")}));
    // The index counts the whole combined list, base presets included: with B1, U1, U2 and U3 at 0
    // to 3, index 2 is U2, and a null filter deletes it.
    ASSERT_TRUE(list.SaveUser(gamma, user, 2, nullptr));
    list.Load(gamma, {base.path() + u'/', user}, user);
    EXPECT_EQ(Captions(list), (QStringList{QStringLiteral("B1"), QStringLiteral("U1"), QStringLiteral("U3")}));

    // A damaged user file gives no presets of its own and does not hide the installation's.
    QFile damaged(PresetFile(user, gamma));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\x01\x02 not a tag tree");
    damaged.close();
    list.Load(gamma, {base.path() + u'/', user}, user);
    EXPECT_EQ(Captions(list), QStringList{QStringLiteral("B1")});
}

// The expected message for each name is the catalogue text the check returns, and an empty QString
// means the name is accepted.
TEST_F(FilterSettings, PresetNamesThatAreEmptyUsedOrHoldPathCharactersAreRefused)
{
    QTemporaryDir base;
    WriteGammaPresets(base.path(), {QStringLiteral("Dark"), QStringLiteral("Light")});
    TPresetList list;
    list.Load(QStringLiteral("TGR32_GammaFilter"), {base.path() + u'/'}, UserFolder());
    // An empty or all-blank name gets the catalogue's prompt to enter a name. The other two texts
    // are asserted non-empty so that a missing catalogue entry cannot make a refusal look like
    // acceptance.
    const QString empty = TMessageCatalog::Text(QStringLiteral("LANG_INPUT_NAME")),
                  used = TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_NAME_USED")),
                  bad = TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_BAD_NAME"));
    ASSERT_FALSE(used.isEmpty());
    ASSERT_FALSE(bad.isEmpty());
    struct TCase {
        const char* Name;
        int Editing;
        QString Expected;
    };
    // Names are compared trimmed and without regard to case (" Light " and "dark" clash). Renaming
    // the preset being edited to its own name is allowed, but taking another preset's name is not
    // (Editing 0 versus 1). Slashes, backslashes, a drive colon, a question mark and a tab are
    // refused, while Cyrillic letters with a space pass.
    const TCase cases[] = {
        {"", -1, empty},          {"   ", -1, empty},      {"dark", -1, used},   {" Light ", -1, used},
        {"Dark", 0, QString()},   {"Dark", 1, used},       {"a/b", -1, bad},     {"a\\b", -1, bad},
        {"..\\..\\x", -1, bad},   {"c:", -1, bad},         {"why?", -1, bad},    {"tab\there", -1, bad},
        {"Мягкий свет", -1, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CheckName(QString::fromUtf8(c.Name), list, c.Editing), c.Expected);
    }
}

// The dialog on a photo of the sample project, with a gamma filter added to its list.
class FilterProperty : public EditWindowFixture
{
protected:
    // The window's setup can fail fatally, e.g. when the project does not open; returning then
    // keeps the photo lookup from running on a half-built fixture.
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        Photo = FirstPhoto();
        ASSERT_TRUE(Photo);
        // The gamma filter is added to the photo's own filter list, so the dialog edits a filter
        // that is part of the project and its changes show up in the project's tags.
        Gamma = static_cast<TGR32_GammaFilter*>(
            TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_GammaFilter"), &Photo->Filters()));
        ASSERT_TRUE(Gamma);
        Gamma->SetGamma(1.1f);
        Messages.clear();
        // This replaces the window fixture's answerer so that every message box text is kept for
        // the tests, while each box is still answered with OK.
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Messages << ARequest.Text;
            return TZelMessageBox::idOk;
        };
    }

    // The static hooks are cleared before the window goes down, so that no later test's dialog
    // runs a lambda that refers to this fixture.
    void TearDown() override
    {
        TWFilterProperty::TestRun() = nullptr;
        TWFilterProperty::TestColor() = nullptr;
        EditWindowFixture::TearDown();
    }

    // The drive function is installed as the dialog's run hook before ExecuteShow and removed
    // afterwards. The dialog gets the main window as its parent and is opened on the gamma filter
    // with the photo's picture name.
    bool Show(std::function<bool(TWFilterProperty&)> ADrive)
    {
        TWFilterProperty::TestRun() = std::move(ADrive);
        TWFilterProperty dialog(Window.get());
        const bool result = dialog.ExecuteShow(Gamma, Photo->Picture().Name());
        TWFilterProperty::TestRun() = nullptr;
        return result;
    }

    // Thumbnails come from a worker, so their results only arrive while events are processed; the
    // loop pumps events in 20 ms slices for at most 20 s, then asserts completion.
    static void WaitForThumbnails(TWFilterProperty& ADialog)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ADialog.ThumbnailsDone() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(ADialog.ThumbnailsDone());
    }

    TGR32_PictureLayer* Photo = nullptr;
    TGR32_GammaFilter* Gamma = nullptr;
    QStringList Messages;
};

TEST_F(FilterProperty, OpeningAppliesTheFirstPresetAndCancelPutsTheFilterBack)
{
    // The tags and the undo count are taken before the dialog opens, so Cancel can be shown to
    // restore the project exactly and add no history step.
    const QByteArray before = Tags();
    const int steps = Project().History().Count();
    TGR32_FilterCollection presets;
    // The first preset of the installation's gamma file is what opening must apply. It has to
    // differ from the fixture's 1.1, or the check at opening would prove nothing.
    ASSERT_TRUE(presets.LoadSon(PresetFile(Folders().first(), QStringLiteral("TGR32_GammaFilter"))));
    const float first = static_cast<TGR32_GammaFilter*>(presets.Filter(0))->Gamma();
    ASSERT_NE(first, 1.1f);

    EXPECT_FALSE(Show([&](TWFilterProperty& ADialog) {
        EXPECT_TRUE(ADialog.windowTitle().startsWith(QStringLiteral("Настройки фильтра - ")));
        EXPECT_EQ(Gamma->Gamma(), first) << "the first preset is in the filter before anything is clicked";
        EXPECT_EQ(ADialog.Tabs()->count(), 2);
        // A preset of the installation can be chosen but neither changed nor deleted.
        EXPECT_FALSE(ADialog.EditButton()->isEnabled());
        EXPECT_FALSE(ADialog.DeleteButton()->isEnabled());
        // Another preset, then a setting moved by hand.
        ADialog.Gallery()->item(1)->setSelected(true);
        // The slider position is the gamma times 100 (250 gives 2.5). TickNow fires the pending
        // delayed apply at once instead of waiting for the timer.
        auto* slider = qobject_cast<QSlider*>(ADialog.Control(1400));
        slider->setValue(250);
        ADialog.TickNow();
        EXPECT_FLOAT_EQ(Gamma->Gamma(), 2.5f);
        EXPECT_FALSE(ADialog.Saved());
        QTest::mouseClick(ADialog.CancelButton(), Qt::LeftButton);
        return ADialog.result() == QDialog::Accepted;
    }));
    EXPECT_EQ(Gamma->Gamma(), 1.1f);
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(Project().History().Count(), steps);
}

// Several slider moves in a row still leave the apply pending; OK must flush it, so the last value
// 320 becomes gamma 3.2, and a single undo must bring the tags back to their state before the
// dialog.
TEST_F(FilterProperty, OkKeepsTheSettingsAsOneUndoStep)
{
    const QByteArray before = Tags();
    EXPECT_TRUE(Show([](TWFilterProperty& ADialog) {
        auto* slider = qobject_cast<QSlider*>(ADialog.Control(1400));
        // A quick sweep: only the value at rest counts; OK right after still applies it.
        for (int v : {50, 120, 300, 320})
            slider->setValue(v);
        EXPECT_TRUE(ADialog.Pending());
        QTest::mouseClick(ADialog.OkButton(), Qt::LeftButton);
        return ADialog.result() == QDialog::Accepted;
    }));
    EXPECT_FLOAT_EQ(Gamma->Gamma(), 3.2f);
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// The test waits the dialog's own timer interval plus 300 ms, so the apply comes from the real
// timer rather than from TickNow.
TEST_F(FilterProperty, TheRealTimerAppliesAfterHalfASecondOfRest)
{
    EXPECT_TRUE(Show([](TWFilterProperty& ADialog) {
        qobject_cast<QSlider*>(ADialog.Control(1400))->setValue(222);
        QTest::qWait(TWFilterProperty::TimerMs + 300);
        EXPECT_FALSE(ADialog.Pending());
        return true;
    }));
    EXPECT_FLOAT_EQ(Gamma->Gamma(), 2.22f);
}

TEST_F(FilterProperty, SavedPresetsSurviveAReopeningAndCanBeChangedAndDeleted)
{
    // The preset count is read inside the first dialog; the later checks count the user's presets
    // relative to it.
    int basePresets = 0;
    // Save a new one under a name; refused names write nothing.
    Show([&](TWFilterProperty& ADialog) {
        ADialog.show();
        basePresets = ADialog.Gallery()->count();
        QTest::mouseClick(ADialog.CreateButton(), Qt::LeftButton);
        EXPECT_EQ(ADialog.Tabs()->currentIndex(), 1);
        EXPECT_TRUE(ADialog.SaveButton()->isEnabled());
        qobject_cast<QSlider*>(ADialog.Control(1400))->setValue(333);
        // The three names should be refused in turn: empty, holding a path character, and already
        // used by a base preset. Each refusal shows one message, and no user file or gallery item
        // may appear.
        for (const char* bad : {"", "a/b", "Dark"}) {
            ADialog.NameEdit()->setText(QString::fromLatin1(bad));
            QTest::mouseClick(ADialog.SaveButton(), Qt::LeftButton);
        }
        EXPECT_EQ(Messages.size(), 3);
        EXPECT_FALSE(QFile::exists(PresetFile(UserFolder(), QStringLiteral("TGR32_GammaFilter"))));
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets);
        ADialog.NameEdit()->clear();
        QTest::keyClicks(ADialog.NameEdit(), QStringLiteral("Mine"));
        QTest::mouseClick(ADialog.SaveButton(), Qt::LeftButton);
        EXPECT_TRUE(ADialog.Saved());
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets + 1);
        return true;
    });
    ASSERT_EQ(Messages.size(), 3) << Messages.join(u'|').toStdString();
    // The user's preset file exists only once a save has gone through, and it is what the next
    // dialog reads again.
    ASSERT_TRUE(QFile::exists(PresetFile(UserFolder(), QStringLiteral("TGR32_GammaFilter"))));

    // Reopened (as after a restart, the file is read again): the user's preset is last and can be changed.
    Show([&](TWFilterProperty& ADialog) {
        ADialog.show();
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets + 1);
        QListWidgetItem* mine = ADialog.Gallery()->item(basePresets);
        EXPECT_EQ(mine->text(), QStringLiteral("Mine"));
        mine->setSelected(true);
        EXPECT_FLOAT_EQ(Gamma->Gamma(), 3.33f);
        EXPECT_TRUE(ADialog.EditButton()->isEnabled());
        QTest::mouseClick(ADialog.EditButton(), Qt::LeftButton);
        EXPECT_EQ(ADialog.NameEdit()->text(), QStringLiteral("Mine"));
        // Entering edit mode alone leaves Save disabled; it becomes enabled only after a setting
        // or the name changes.
        EXPECT_FALSE(ADialog.SaveButton()->isEnabled()) << "nothing changed yet";
        qobject_cast<QSlider*>(ADialog.Control(1400))->setValue(90);
        ADialog.TickNow();
        ADialog.NameEdit()->setFocus();
        ADialog.NameEdit()->end(false);
        QTest::keyClicks(ADialog.NameEdit(), QStringLiteral(" too"));
        QTest::mouseClick(ADialog.SaveButton(), Qt::LeftButton);
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets + 1);
        EXPECT_EQ(ADialog.Gallery()->item(basePresets)->text(), QStringLiteral("Mine too"));
        ADialog.Gallery()->item(basePresets)->setSelected(true);
        EXPECT_FLOAT_EQ(Gamma->Gamma(), 0.9f);
        QTest::mouseClick(ADialog.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets);
        // The deletion is already written to the user's file, so the third dialog sees only the
        // base presets, whatever this dialog returns.
        return false;
    });
    Show([&](TWFilterProperty& ADialog) {
        EXPECT_EQ(ADialog.Gallery()->count(), basePresets);
        return false;
    });
}

TEST_F(FilterProperty, ThumbnailsArriveFromTheWorkerAndClickingBesideDeselects)
{
    Show([](TWFilterProperty& ADialog) {
        ADialog.show();
        WaitForThumbnails(ADialog);
        for (int i = 0; i < ADialog.Gallery()->count(); ++i) {
            // The icon is read back at the thumbnail size. Its centre pixel still being light grey
            // would mean the placeholder was never replaced by a drawn thumbnail.
            const QImage icon = ADialog.Gallery()->item(i)->icon().pixmap(TWFilterProperty::ThumbnailSide).toImage();
            // A drawn thumbnail is no longer the plain grey placeholder.
            const QRgb centre = icon.pixel(icon.width() / 2, icon.height() / 2);
            EXPECT_NE(centre, QColor(Qt::lightGray).rgb()) << i;
        }
        // With no preset selected, OK is disabled; selecting any item enables it again.
        ADialog.Gallery()->clearSelection();
        EXPECT_FALSE(ADialog.OkButton()->isEnabled());
        ADialog.Gallery()->item(0)->setSelected(true);
        EXPECT_TRUE(ADialog.OkButton()->isEnabled());
        return false;
    });
}

TEST_F(FilterProperty, ColourSettingsGoThroughTheColourDialogAndItsCancelKeepsTheColour)
{
    auto* mono = static_cast<TGR32_MonochromeFilter*>(
        TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_MonochromeFilter"), &Photo->Filters()));
    // The colour hook stands in for the colour dialog. A value means the user picked that colour
    // (0x12, 0x34, 0x56 stores as 0xFF123456), and an empty optional means the user cancelled.
    std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
    TWFilterProperty::TestColor() = [&answer](const QColor&) { return answer; };
    TWFilterProperty::TestRun() = [&](TWFilterProperty& ADialog) {
        ADialog.show();
        ADialog.Tabs()->setCurrentIndex(1);
        auto* button = qobject_cast<QPushButton*>(ADialog.Control(802));
        EXPECT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ADialog.TickNow();
        EXPECT_EQ(mono->BColor(), 0xFF123456u);
        answer.reset(); // the user cancels the colour dialog
        QTest::mouseClick(button, Qt::LeftButton);
        ADialog.TickNow();
        EXPECT_EQ(mono->BColor(), 0xFF123456u);
        return true;
    };
    // Unlike Show, this dialog has no parent and is opened on the monochrome filter instead of the
    // gamma one.
    TWFilterProperty dialog;
    EXPECT_TRUE(dialog.ExecuteShow(mono, Photo->Picture().Name()));
    EXPECT_EQ(mono->BColor(), 0xFF123456u);
}

TEST_F(FilterProperty, FiltersWithoutSettingsAreNotShown)
{
    bool shown = false;
    // The comma expression records that the run hook was reached and returns false. The test
    // expects the hook never to run, because these filters open no window.
    TWFilterProperty::TestRun() = [&shown](TWFilterProperty&) { return shown = true, false; };
    TGR32_CoreFilter* negative = TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_NegativeFilter"), &Photo->Filters());
    TGR32_CoreFilter* autoContrast =
        TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_AutoContrastFilter"), &Photo->Filters());
    autoContrast->SetEnable(false);
    TWFilterProperty dialog;
    // ExecuteShow returns true without showing anything for a filter that has no settings, and for
    // a disabled auto-contrast filter it switches the filter on.
    EXPECT_TRUE(dialog.ExecuteShow(negative));
    EXPECT_TRUE(dialog.ExecuteShow(autoContrast));
    EXPECT_TRUE(autoContrast->Enable()) << "an auto-contrast filter is just switched on";
    EXPECT_FALSE(shown);
}

} // namespace
