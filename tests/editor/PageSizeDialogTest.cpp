/*
 * Exercises the page-size dialog and the preset editor it opens, on the two-page sample. The
 * fixture records each question and loads the installed preset catalogue into Presets. The dialog
 * and the editor both work on that manager in place. Locations collects every layer's rectangle so
 * placements can be compared, and Type enters text much as a user would. Tests pick units by their
 * data, type sizes, fire the delayed check with TickNow, then finish the dialog. Commands run on
 * the real event loop open the dialog modally, so the tests that use them click it from a zero
 * timer.
 */
#include "EditWindowFixture.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TWControlLayerPanel.h"
#include "TWEditorPreset.h"
#include "TWPageSize.h"
#include "TZelCommandTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Rectangles are appended page by page and layer by layer. Two snapshots of the same project
// therefore line up position by position.
QList<TFloatRect> Locations(const TGR32_CoreProject& AProject)
{
    QList<TFloatRect> all;
    for (int p = 0; p < AProject.Pages().Count(); ++p) {
        const TGR32_LayerCollection& layers = AProject.Pages().Items(p)->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            all << layers.Items(i)->Location();
    }
    return all;
}

// Replaces the edit's text as typing does (Qt's simulated keys know ASCII only: other text is inserted at once).
void Type(QLineEdit* AEdit, const QString& AText)
{
    // The edit is emptied with a key press after selecting everything, so the edit sees a user's
    // deletion before the new text arrives.
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    bool ascii = true;
    // One character at or above 128 makes the whole text go in through insert. "731,5" is ASCII
    // and is typed key by key, while "Мой формат" is inserted.
    for (const QChar c : AText)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(AEdit, AText);
    else
        AEdit->insert(AText);
}

// The main window on the two-page sample, the questions answered as a test says and remembered.
class PageSizeDialog : public EditWindowFixture
{
protected:
    // The override picks the sample with two pages; the first test asserts that count.
    const char* ProjectName() const override { return "two-pages.zpj"; }

    void SetUp() override
    {
        EditWindowFixture::SetUp();
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Asked << ARequest.Text;
            return Answer;
        };
        // The build directory macro joins the path at compile time. The installed catalogue must
        // load, or SetUp stops.
        ASSERT_TRUE(Presets.LoadSon(QStringLiteral(PLIMSOR_BIN_DIR "/Data/Language/Rus/Preset.son")));
    }

    // Format returns the page's format by reference, so tests read the size and units it holds
    // after the dialog. UserPresetFile is where the editor writes the user's catalogue.
    TGR32_PageFormat& Format(int APage = 0) const { return Project().Pages().Items(APage)->PageFormat(); }
    QString UserPresetFile() const { return User.filePath(QStringLiteral("Language/Rus/Preset.son")); }

    QStringList Asked;
    int Answer = TZelMessageBox::idYes;
    TManagerPreset Presets;
};

} // namespace

// A new size re-places every layer of every page in one undo step; undo puts back every location tag exactly (not
// scaled back by a rounded ratio), redo gives the new places again.
TEST_F(PageSizeDialog, OkResizesAllPagesAsOneStepAndUndoRestoresTheTagsExactly)
{
    ASSERT_EQ(Project().Pages().Count(), 2);
    const QList<TFloatRect> before = Locations(Project());
    // At least three layers are needed so the check for changed places covers several of them.
    ASSERT_GE(before.size(), 3);
    const QByteArray tagsBefore = Tags();
    const int steps = Project().History().Index();

    TWPageSize dialog(Presets, Window.get());
    dialog.Begin(Project());
    // On Begin the preset box falls back to index 0, the custom entry, when the page size matches
    // no preset.
    EXPECT_EQ(dialog.PresetBox()->currentIndex(), 0) << "a 400 × 300 px page is no preset";
    EXPECT_EQ(dialog.PresetBox()->itemText(0), QStringLiteral("Пользовательский"));
    // The pixel entry is found by its data, so the order of the units list does not matter.
    dialog.UnitsBox()->setCurrentIndex(dialog.UnitsBox()->findData(int(pfuPx)));
    Type(dialog.WidthEdit(), QStringLiteral("1237"));
    // The comma is the decimal separator the dialog uses, so "731,5" gives a height of 731.5.
    Type(dialog.HeightEdit(), QStringLiteral("731,5"));
    dialog.TickNow();
    // Both values are in range, so after the check the width hint stays hidden.
    EXPECT_FALSE(dialog.WidthHint()->isVisibleTo(&dialog));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Finish(true));
    // Valid sizes pass without any correction question.
    EXPECT_TRUE(Asked.isEmpty());

    for (int p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(Format(p).Width(), 1237) << p;
        EXPECT_FLOAT_EQ(Format(p).Height(), 731.5f) << p;
        EXPECT_EQ(Format(p).Units(), pfuPx) << p;
    }
    EXPECT_EQ(Project().History().Index(), steps + 1) << "one undo step";
    const QList<TFloatRect> after = Locations(Project());
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_NE(after[i], before[i]) << "layer " << i << " re-placed";
    const QByteArray tagsAfter = Tags();

    Window->DoUndo();
    EXPECT_EQ(Locations(Project()), before);
    EXPECT_EQ(Tags(), tagsBefore);
    // Redo must reproduce the resized places exactly, and a second undo must again match the
    // original tags byte for byte.
    Window->DoRedo();
    EXPECT_EQ(Locations(Project()), after);
    EXPECT_EQ(Tags(), tagsAfter);
    Window->DoUndo();
    EXPECT_EQ(Tags(), tagsBefore) << "a second round trip drifts no more than the first";
}

TEST_F(PageSizeDialog, CancelLeavesTheProjectAndTheHistoryAsTheyWere)
{
    const QByteArray tagsBefore = Tags();
    const int steps = Project().History().Index();
    const int count = Project().History().Count();
    TWPageSize dialog(Presets, Window.get());
    dialog.Begin(Project());
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand to
    // make the dialog apply the preset.
    dialog.PresetBox()->setCurrentIndex(1);
    emit dialog.PresetBox()->activated(1);
    QTest::mouseClick(dialog.OrientationButton(1), Qt::LeftButton);
    dialog.TickNow();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel applies nothing, and both Index and Count are unchanged, so no step was pushed or
    // dropped.
    EXPECT_FALSE(dialog.Finish(false));
    EXPECT_EQ(Tags(), tagsBefore);
    EXPECT_EQ(Project().History().Index(), steps);
    EXPECT_EQ(Project().History().Count(), count);
}

// Out-of-range sizes: the hint shows after the check; OK corrects to the nearest limit and asks; "Нет" keeps the
// dialog open with the corrected value, "Да" closes it. Text that is no number keeps the dialog open unasked.
TEST_F(PageSizeDialog, OutOfRangeSizesAreCorrectedAndAskedAbout)
{
    struct Case {
        const char* Typed;
        const char* Corrected; // nullptr: not a number, nothing to correct
    };
    // 50 and 0 lie below the limit and become 100,00, while 100000 becomes 10000,00. The value
    // 1e309 lies past the largest double. It counts as no number, as NaN, "--5" and empty text do.
    const Case cases[] = {{"50", "100,00"}, {"0", "100,00"}, {"100000", "10000,00"}, {"1e309", nullptr},
                          {"NaN", nullptr}, {"--5", nullptr},  {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Each case gets a fresh dialog so nothing from the previous case carries over, and
        // SCOPED_TRACE labels any failure with the typed text.
        TWPageSize dialog(Presets, Window.get());
        dialog.Begin(Project());
        dialog.UnitsBox()->setCurrentIndex(dialog.UnitsBox()->findData(int(pfuPx)));
        EXPECT_FALSE(dialog.QualityBox()->isEnabled()) << "pixels need no resolution";
        Type(dialog.WidthEdit(), QString::fromLatin1(c.Typed));
        // Right after typing, the check is only pending, and the hint appears once TickNow runs
        // it.
        EXPECT_TRUE(dialog.CheckPending());
        dialog.TickNow();
        EXPECT_TRUE(dialog.WidthHint()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.WidthHint()->text(), QStringLiteral("Недопустимое значение"));
        EXPECT_FALSE(dialog.HeightHint()->isVisibleTo(&dialog));

        Asked.clear();
        Answer = TZelMessageBox::idNo;
        // ConfirmAndClose is OK's path. Answered no, the corrected value stays in the edit and the
        // dialog is not accepted.
        dialog.ConfirmAndClose();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        if (c.Corrected) {
            EXPECT_EQ(dialog.WidthEdit()->text(), QString::fromLatin1(c.Corrected));
            EXPECT_EQ(Asked, QStringList{QStringLiteral("Размеры страниц были автоматически исправлены. Продолжить?")});
            Answer = TZelMessageBox::idYes;
            // The bad text is put back so the correction happens again; this time the answer is
            // yes and the dialog closes.
            dialog.WidthEdit()->setText(QString::fromLatin1(c.Typed));
            dialog.ConfirmAndClose();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.Finish(true));
            int w = 0, h = 0;
            Format().OriginalSize(w, h);
            // The corrected width is 100 or 10000, while the height keeps the sample's value. For
            // 50, the width becomes 100, so the smaller side is 100. For 100000, the width becomes
            // 10000, so the larger side is 10000.
            EXPECT_EQ(std::max(w, h) == 10000 || std::min(w, h) == 100, true) << w << " × " << h;
            // The undo returns the sample to its first size for the next case.
            Window->DoUndo();
        } else {
            EXPECT_TRUE(Asked.isEmpty());
            EXPECT_EQ(dialog.WidthEdit()->text(), QString::fromLatin1(c.Typed));
            EXPECT_FALSE(dialog.Finish(false));
        }
    }
}

TEST_F(PageSizeDialog, UnitsConvertTheShownSizeAndPresetsMatchByThemselves)
{
    TWPageSize dialog(Presets, Window.get());
    dialog.Begin(Project());
    const int mm = dialog.UnitsBox()->findData(int(pfuMm)), cm = dialog.UnitsBox()->findData(int(pfuCm));
    dialog.UnitsBox()->setCurrentIndex(mm);
    // Resolution matters for millimetres, so the quality box is enabled, and 300 dpi is chosen by
    // its text.
    dialog.QualityBox()->setCurrentIndex(dialog.QualityBox()->findText(QStringLiteral("300 точек на дюйм")));
    EXPECT_TRUE(dialog.QualityBox()->isEnabled());
    Type(dialog.WidthEdit(), QStringLiteral("210"));
    dialog.UnitsBox()->setCurrentIndex(cm);
    // Switching to centimetres converts the shown value, 210 mm / 10 = 21,00, and the units label
    // follows the choice.
    EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("21,00"));
    EXPECT_EQ(dialog.UnitsLabel()->text(), QStringLiteral("Сантиметры"));

    dialog.UnitsBox()->setCurrentIndex(mm);
    Type(dialog.WidthEdit(), QStringLiteral("297"));
    Type(dialog.HeightEdit(), QStringLiteral("210"));
    // Typed sizes alone select the matching preset entry, here one whose name starts with A4.
    EXPECT_TRUE(dialog.PresetBox()->currentText().startsWith(QLatin1String("A4"))) << dialog.PresetBox()->currentText().toStdString();
    // The key appends a 1 to 210, making 2101, which matches nothing, so the box goes back to the
    // custom entry.
    QTest::keyClick(dialog.HeightEdit(), Qt::Key_1);
    EXPECT_EQ(dialog.PresetBox()->currentIndex(), 0) << "2101 mm is no preset";

    // Choosing a preset by name fills the size, units and resolution.
    dialog.UnitsBox()->setCurrentIndex(dialog.UnitsBox()->findData(int(pfuPx)));
    const int a5 = dialog.PresetBox()->findText(QStringLiteral("A5"), Qt::MatchStartsWith);
    ASSERT_GT(a5, 0);
    dialog.PresetBox()->setCurrentIndex(a5);
    emit dialog.PresetBox()->activated(a5);
    // Preset values are shown as stored, with no decimals, unlike converted or corrected values.
    EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("210"));
    EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("148"));
    EXPECT_EQ(dialog.UnitsBox()->currentData().toInt(), int(pfuMm));
    EXPECT_EQ(dialog.QualityBox()->currentText(), QStringLiteral("300 точек на дюйм"));
    EXPECT_EQ(dialog.PresetBox()->currentIndex(), a5);
    EXPECT_FALSE(dialog.Finish(false));
}

// With the real timer: the hint comes by itself about 400 ms after typing.
TEST_F(PageSizeDialog, TheCheckRunsAfterTheDelay)
{
    TWPageSize dialog(Presets, Window.get());
    dialog.Begin(Project());
    dialog.UnitsBox()->setCurrentIndex(dialog.UnitsBox()->findData(int(pfuPx)));
    // No TickNow here, so the dialog's own timer must fire; 99 px is just below the 100 px limit.
    Type(dialog.HeightEdit(), QStringLiteral("99"));
    EXPECT_FALSE(dialog.HeightHint()->isVisibleTo(&dialog));
    // The loop polls up to 30 times, 100 ms apart, for at most 3 s in all, stopping as soon as the
    // hint shows.
    for (int i = 0; i < 30 && !dialog.HeightHint()->isVisibleTo(&dialog); ++i)
        QTest::qWait(100);
    EXPECT_TRUE(dialog.HeightHint()->isVisibleTo(&dialog));
    dialog.Finish(false);
}

// The three entries open the same dialog on the real event loop; OK there changes the project and leaves one step.
TEST_F(PageSizeDialog, MenuStripAndPopupEntriesOpenTheDialog)
{
    // The three entries are the edit-menu action, the toolbar button found by object name and the
    // action in the empty-area popup.
    QAction* menu = Window->Commands().Action(QStringLiteral("MainMenuEditPageSize"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(Window->EditMenu()->actions().contains(menu));
    EXPECT_TRUE(Window->findChild<QToolButton*>(QStringLiteral("WActivePageResize")));
    auto* empty = Window->findChild<QMenu*>(QStringLiteral("WProjectPopupNoLayers"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->actions().contains(Window->Commands().Action(QStringLiteral("WProjectPopupPageSize"))));

    const int steps = Project().History().Index();
    int opened = 0;
    for (const char* id : {"MainMenuEditPageSize", "WActivePageResize", "WProjectPopupPageSize"}) {
        // Only the toolbar button's run confirms the dialog, with a width of 800. The other two
        // cancel, so the history moves by exactly one step.
        const bool ok = QString::fromLatin1(id) == QLatin1String("WActivePageResize");
        // Run shows the dialog modally and returns only when it closes. The zero timer is queued
        // before it, runs inside the modal loop and works the dialog it finds there.
        QTimer::singleShot(0, [&opened, ok] {
            auto* dialog = qobject_cast<TWPageSize*>(QApplication::activeModalWidget());
            // When no dialog is found, opened falls short of 3 and the count check fails.
            if (!dialog)
                return;
            ++opened;
            if (ok) {
                dialog->UnitsBox()->setCurrentIndex(dialog->UnitsBox()->findData(int(pfuPx)));
                Type(dialog->WidthEdit(), QStringLiteral("800"));
                QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            } else {
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            }
        });
        EXPECT_TRUE(Window->Commands().Run(QString::fromLatin1(id))) << id;
    }
    EXPECT_EQ(opened, 3);
    // The second page gets the width too, because the resize covers every page.
    EXPECT_FLOAT_EQ(Format(1).Width(), 800);
    EXPECT_EQ(Project().History().Index(), steps + 1);
}

// The preset editor from the page-size dialog: after OK the new preset is listed and written to the user's file;
// after Cancel the catalogue is the file's again and the file is untouched.
TEST_F(PageSizeDialog, PresetEditorEntryListsNewPresetsAfterOkOnly)
{
    TWPageSize dialog(Presets, Window.get());
    dialog.Begin(Project());
    const int listed = dialog.PresetBox()->count();

    // RunEditor replaces showing the editor. It gets the editor, the manager and the selected
    // preset index, and returns whether the editor was accepted. This run creates, names, deletes
    // and creates again, then reports a cancel.
    dialog.RunEditor = [](TWEditorPreset& AEditor, TManagerPreset& AManager, int AIndex) {
        AEditor.Begin(AManager, AIndex);
        AEditor.NewPreset();
        Type(AEditor.NameEdit(), QStringLiteral("Мой формат"));
        AEditor.DeletePreset(); // asked, answered yes: the new one goes again ...
        AEditor.NewPreset();    // ... and another comes
        AEditor.TickNow();
        return false;
    };
    QTest::mouseClick(dialog.PresetEditorButton(), Qt::LeftButton);
    // After a cancel the dialog's list has its earlier count, and no user file has been written.
    EXPECT_EQ(dialog.PresetBox()->count(), listed) << "cancelled: the file's catalogue again";
    EXPECT_FALSE(QFile::exists(UserPresetFile()));

    dialog.RunEditor = [](TWEditorPreset& AEditor, TManagerPreset& AManager, int AIndex) {
        AEditor.Begin(AManager, AIndex);
        AEditor.NewPreset();
        Type(AEditor.NameEdit(), QStringLiteral("Мой формат"));
        AEditor.TickNow();
        EXPECT_TRUE(AEditor.OkButton()->isEnabled());
        QTest::mouseClick(AEditor.OkButton(), Qt::LeftButton);
        return AEditor.result() == QDialog::Accepted;
    };
    // This time the editor is accepted, so the list gains the new name and the user file is
    // written.
    QTest::mouseClick(dialog.PresetEditorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.PresetBox()->count(), listed + 1);
    EXPECT_GE(dialog.PresetBox()->findText(QStringLiteral("Мой формат")), 0);
    ASSERT_TRUE(QFile::exists(UserPresetFile()));
    TManagerPreset reread;
    // The file is read back into a separate manager. It holds as many page presets as the shared,
    // edited Presets, and the new preset comes last.
    ASSERT_TRUE(TWEditorPreset::LoadPresets(reread));
    EXPECT_EQ(reread.Page().size(), Presets.Page().size());
    EXPECT_EQ(reread.Page().back()->Caption(), QStringLiteral("Мой формат"));

    // Choosing it gives its size (10 × 15 cm at the third resolution).
    const int mine = dialog.PresetBox()->findText(QStringLiteral("Мой формат"));
    dialog.PresetBox()->setCurrentIndex(mine);
    emit dialog.PresetBox()->activated(mine);
    EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.UnitsBox()->currentData().toInt(), int(pfuCm));
    dialog.Finish(false);

    // Cancel with the user's own file: its bytes stay as they were.
    QFile file(UserPresetFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    TWPageSize again(Presets, Window.get());
    again.Begin(Project());
    // The first preset is renamed, a preset is deleted and a new one is added, all cancelled. The
    // list is read from the file again, keeping "Мой формат" and leaving out the new name.
    again.RunEditor = [](TWEditorPreset& AEditor, TManagerPreset& AManager, int) {
        AEditor.Begin(AManager, 0);
        Type(AEditor.NameEdit(), QStringLiteral("Переименован"));
        AEditor.DeletePreset();
        AEditor.NewPreset();
        return false;
    };
    QTest::mouseClick(again.PresetEditorButton(), Qt::LeftButton);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_GE(again.PresetBox()->findText(QStringLiteral("Мой формат")), 0);
    EXPECT_EQ(again.PresetBox()->findText(QStringLiteral("Переименован")), -1);
    again.Finish(false);
}

// A user's file that cannot be written or read: a clear message, nothing lost.
TEST_F(PageSizeDialog, ReadOnlyOrDamagedPresetFilesLoseNothing)
{
    // The folder of the user file must exist before damaged content can be written there.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(UserPresetFile()).path()));
    // Damaged: the installed catalogue is shown, the file stays; saving keeps it aside.
    {
        QFile file(UserPresetFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text follows the catalogue's layout but holds a value the loader rejects.
        file.write("ManagerPreset\n  UnitsPreset\n    Units\n      Value = x\n");
    }
    TManagerPreset manager;
    QString warning;
    // Loading still succeeds, with the installed presets, and the warning names the user file.
    EXPECT_TRUE(TWEditorPreset::LoadPresets(manager, &warning));
    EXPECT_TRUE(warning.contains(UserPresetFile())) << warning.toStdString();
    EXPECT_EQ(manager.Page().size(), Presets.Page().size());
    QString error;
    // Saving succeeds and moves the damaged file aside with a .damaged suffix.
    EXPECT_TRUE(TWEditorPreset::SavePresets(manager, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(UserPresetFile() + QStringLiteral(".damaged")));

    // Not writable (a folder stands where the file goes, which stops any user, root included): OK in the editor
    // says so and the new preset stays in the catalogue for this session.
    ASSERT_TRUE(QFile::remove(UserPresetFile()));
    // A folder is created at the file's own path, so the file cannot be written there.
    ASSERT_TRUE(QDir().mkpath(UserPresetFile()));
    TWPageSize dialog(manager, Window.get());
    dialog.Begin(Project());
    // The editor accepts a new preset. Saving fails, and the failure comes through the answerer as
    // one message, while the default-named preset stays listed for this session.
    dialog.RunEditor = [](TWEditorPreset& AEditor, TManagerPreset& AManager, int AIndex) {
        AEditor.Begin(AManager, AIndex);
        AEditor.NewPreset();
        AEditor.TickNow();
        QTest::mouseClick(AEditor.OkButton(), Qt::LeftButton);
        return AEditor.result() == QDialog::Accepted;
    };
    Asked.clear();
    QTest::mouseClick(dialog.PresetEditorButton(), Qt::LeftButton);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked.front().contains(QStringLiteral("Не удалось сохранить"))) << Asked.front().toStdString();
    EXPECT_GE(dialog.PresetBox()->findText(QStringLiteral("Новый формат 0")), 0);
    dialog.Finish(false);
}

// The editor alone: numbering, name checks, deletion.
TEST_F(PageSizeDialog, PresetEditorChecksNamesAndSizes)
{
    TWEditorPreset editor(Window.get());
    // With index -1 no preset is selected, so OK, Delete and the name edit all start disabled.
    editor.Begin(Presets, -1);
    EXPECT_FALSE(editor.OkButton()->isEnabled()) << "nothing selected";
    EXPECT_FALSE(editor.DeleteButton()->isEnabled());
    EXPECT_FALSE(editor.NameEdit()->isEnabled());
    const size_t count = Presets.Page().size();

    // NewPreset adds to the shared manager at once and selects the new entry, filled with
    // defaults: number 0, width 10, centimetres.
    editor.NewPreset();
    EXPECT_EQ(Presets.Page().size(), count + 1);
    EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("Новый формат 0"));
    EXPECT_EQ(editor.WidthEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(editor.UnitsBox()->currentText(), QStringLiteral("Сантиметры"));
    EXPECT_TRUE(editor.OkButton()->isEnabled());
    // Numbering follows the highest number in use: after a rename to 3, the next preset gets 4.
    Type(editor.NameEdit(), QStringLiteral("Новый формат 3"));
    editor.TickNow();
    editor.NewPreset();
    EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("Новый формат 4"));

    struct Case {
        const char* Name;
        const char* Hint; // nullptr: no hint, OK enabled
    };
    const Case cases[] = {
        {"", "Введите имя"},
        {"Новый формат 3", "Формат с таким именем уже есть"},
        {"a/b", "Имя не может содержать символы / : * ? < > | и обратную косую черту"},
        {"Моя открытка 9 × 13", nullptr},
    };
    // The preset being renamed is the newest, numbered 4. The duplicate case clashes with the
    // other preset, now named "Новый формат 3". Every change disables OK until the check runs,
    // while the list item follows the edit at once.
    for (const Case& c : cases) {
        Type(editor.NameEdit(), QString::fromUtf8(c.Name));
        EXPECT_FALSE(editor.OkButton()->isEnabled()) << c.Name << ": OK waits for the check";
        EXPECT_EQ(editor.PresetList()->currentItem()->text(), QString::fromUtf8(c.Name)) << "the list follows";
        editor.TickNow();
        EXPECT_EQ(editor.NameHint()->isVisibleTo(&editor), c.Hint != nullptr) << c.Name;
        if (c.Hint)
            EXPECT_EQ(editor.NameHint()->text(), QString::fromUtf8(c.Hint));
        EXPECT_EQ(editor.OkButton()->isEnabled(), c.Hint == nullptr) << c.Name;
    }

    // A width of 0 or 100000 shows the hint and disables both OK and New; a width of 20 clears the
    // hint and is stored as the text "20".
    Type(editor.WidthEdit(), QStringLiteral("0"));
    editor.TickNow();
    EXPECT_TRUE(editor.WidthHint()->isVisibleTo(&editor));
    EXPECT_FALSE(editor.OkButton()->isEnabled());
    EXPECT_FALSE(editor.NewButton()->isEnabled()) << "no leaving an invalid preset";
    Type(editor.WidthEdit(), QStringLiteral("100000"));
    editor.TickNow();
    EXPECT_TRUE(editor.WidthHint()->isVisibleTo(&editor));
    Type(editor.WidthEdit(), QStringLiteral("20"));
    editor.TickNow();
    EXPECT_FALSE(editor.WidthHint()->isVisibleTo(&editor));
    EXPECT_EQ(Presets.Page().back()->Width(), QStringLiteral("20"));

    // Delete always asks first. A no answer keeps the preset, while a yes answer removes the
    // current one, clears the selection and disables OK.
    Answer = TZelMessageBox::idNo;
    editor.DeletePreset();
    EXPECT_EQ(Presets.Page().size(), count + 2) << "not deleted without yes";
    Answer = TZelMessageBox::idYes;
    editor.DeletePreset();
    EXPECT_EQ(Presets.Page().size(), count + 1);
    EXPECT_EQ(editor.PresetList()->currentRow(), -1);
    EXPECT_FALSE(editor.OkButton()->isEnabled());
    EXPECT_EQ(Asked.last(), QStringLiteral("Вы действительно хотите безвозвратно удалить этот формат?"));
}
