/*
 * Finds, loads and saves the page-preset catalogue of the current language, and edits its page
 * presets in a dialog. Loading tries the user's copy first and falls back to the installed one.
 * Saving sets aside a user's copy that cannot be read before it overwrites the file. In the
 * dialog, selecting a row shows that preset in the fields (ShowSelected). Each field change writes
 * straight into the selected preset (Edited) and restarts the FValidator timer, whose timeout runs
 * Validate. FSuspended marks the periods when the dialog itself fills lists and fields, so those
 * changes are not written back into a preset. Begin must run before the dialog is used, because
 * FManager is null until then.
 */
#include "TWEditorPreset.h"

#include "EGR32_ZelException.h"
#include "TLangWidgets.h"
#include "TMainThemes.h"
#include "TManagerFolder.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "TMessageCatalog.h"
#include "TPageSizeRules.h"
#include "TWMessageBox.h"
#include "TZelDialogParts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

QString Msg(const char* AKey)
{
    // The keys are plain ASCII literals, so converting them as Latin-1 is enough.
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

QString PresetName()
{
    // The same relative name is used for every lookup; the TManagerFolder flags decide which root
    // it resolves under.
    return TMainThemes::Folder(TMainThemes::tkLanguage) + QStringLiteral("/Preset.son");
}

// Whether the file holds a usable catalogue (the lists a preset names its units and resolution from).
bool Usable(const QString& AFile, TManagerPreset& AManager, QString* AError)
{
    // A failure can come back in two ways, as an error text or as an exception; both end up in
    // error.
    QString error;
    try {
        AManager.LoadSon(AFile, &error);
    } catch (const EGR32_ZelException& e) {
        error = e.Message();
    }
    // A file that parses but lacks the units or the resolution list still counts as unusable.
    if (error.isEmpty() && (AManager.Units().empty() || AManager.Quality().empty()))
        error = QStringLiteral("no units or resolutions");
    if (AError)
        *AError = error;
    // On failure the catalogue is cleared, so a failed load leaves it empty rather than partly
    // filled.
    if (!error.isEmpty())
        AManager.Clear();
    return error.isEmpty();
}

} // namespace

QString TWEditorPreset::PresetFileForReading()
{
    return TManagerFolder::Global().ResolveResourceName(PresetName(), mffAdvance | mffBase);
}

QString TWEditorPreset::PresetFileForWriting()
{
    // Differs from PresetFileForReading only in the flags passed to ResolveResourceName.
    return TManagerFolder::Global().ResolveResourceName(PresetName(), mffAdvance | mffOverride);
}

bool TWEditorPreset::LoadPresets(TManagerPreset& AManager, QString* AWarning)
{
    if (AWarning)
        AWarning->clear();
    // Looks for the user's copy first; an empty result means there is none.
    const QString user = TManagerFolder::Global().ResolveResourceName(PresetName(), mffAdvance);
    if (!user.isEmpty()) {
        // The reason the user's copy failed is dropped; the caller only learns that it is damaged,
        // through AWarning.
        if (Usable(user, AManager, nullptr))
            return true;
        if (AWarning)
            *AWarning = Msg("LANG_PRESETS_DAMAGED").replace(QStringLiteral("$File$"), user);
    }
    // Reached when there is no user's copy or it is unusable; in the second case AWarning stays
    // set even if the installed file loads. When this also fails, Usable has already cleared the
    // catalogue.
    const QString base = TManagerFolder::Global().ResolveResourceName(PresetName(), mffBase);
    return !base.isEmpty() && Usable(base, AManager, nullptr);
}

bool TWEditorPreset::SavePresets(const TManagerPreset& AManager, QString* AError)
{
    const QString file = PresetFileForWriting();
    // Every failure path reports the same message, naming the resolved target file.
    const auto failed = [&] {
        if (AError)
            *AError = Msg("LANG_PRESETS_NOT_SAVED").replace(QStringLiteral("$File$"), file);
        return false;
    };
    if (file.isEmpty())
        return failed();
    if (QFileInfo::exists(file)) {
        // An existing file that cannot be written stops the save before anything is touched.
        if (!QFileInfo(file).isWritable())
            return failed();
        // A copy the program cannot read may still mean something to its owner: keep it aside, never overwrite it.
        TManagerPreset probe;
        if (!Usable(file, probe, nullptr)) {
            const QString aside = file + QStringLiteral(".damaged");
            // An older ".damaged" copy is removed first, because QFile::copy does not overwrite an
            // existing destination.
            QFile::remove(aside);
            // If the unreadable copy cannot be set aside, the save is abandoned so that copy is
            // not lost.
            if (!QFile::copy(file, aside))
                return failed();
        }
    }
    // mkpath also succeeds when the folder already exists, so this covers both the first save and
    // later ones.
    if (!QDir().mkpath(QFileInfo(file).path()) || !AManager.SaveSon(file))
        return failed();
    if (AError)
        AError->clear();
    return true;
}

TWEditorPreset::TWEditorPreset(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WEditorPreset"));
    setWindowTitle(QStringLiteral("Редактор форматов"));
    auto* layout = new QHBoxLayout(this);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("WPresetList"));
    FList->setMinimumWidth(220);
    layout->addWidget(FList);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    auto* grid = new QGridLayout;
    right->addLayout(grid);
    const auto label = [this](const char* AName, const QString& AText) { return ZelNamedLabel(this, AName, AText); };
    // Hints are red labels that start hidden; only Validate shows them or changes their text.
    const auto hint = [&](const char* AName, const QString& AText) {
        QLabel* l = label(AName, AText);
        l->setStyleSheet(QStringLiteral("color: #c00000"));
        l->hide();
        return l;
    };
    grid->addWidget(label("LabelName", QStringLiteral("Заголовок")), 0, 0);
    FName = new QLineEdit(this);
    FName->setObjectName(QStringLiteral("WEditName"));
    grid->addWidget(FName, 0, 1);
    // Only a starting text; Validate swaps in the message that matches the actual name problem.
    FNameHint = hint("WHintName", Msg("LANG_INPUT_NAME"));
    grid->addWidget(FNameHint, 1, 1);
    grid->addWidget(label("LabelWidth", QStringLiteral("Ширина страницы")), 2, 0);
    FWidth = new QLineEdit(this);
    FWidth->setObjectName(QStringLiteral("WEditWidth"));
    grid->addWidget(FWidth, 2, 1);
    FWidthHint = hint("WHintWidth", Msg("LANG_BAD_VALUE"));
    grid->addWidget(FWidthHint, 3, 1);
    grid->addWidget(label("LabelHeight", QStringLiteral("Высота страницы")), 4, 0);
    FHeight = new QLineEdit(this);
    FHeight->setObjectName(QStringLiteral("WEditHeight"));
    grid->addWidget(FHeight, 4, 1);
    FHeightHint = hint("WHintHeight", Msg("LANG_BAD_VALUE"));
    grid->addWidget(FHeightHint, 5, 1);
    grid->addWidget(label("LabelUnits", QStringLiteral("Единицы")), 6, 0);
    FUnits = new QComboBox(this);
    FUnits->setObjectName(QStringLiteral("WEditUnits"));
    grid->addWidget(FUnits, 6, 1);
    grid->addWidget(label("LabelQuality", QStringLiteral("Разрешение")), 7, 0);
    FQuality = new QComboBox(this);
    FQuality->setObjectName(QStringLiteral("WEditQuality"));
    grid->addWidget(FQuality, 7, 1);
    grid->addWidget(label("LabelOrientation", QStringLiteral("Ориентация")), 8, 0);
    FOrientation = new QComboBox(this);
    FOrientation->setObjectName(QStringLiteral("WEditOrientation"));
    grid->addWidget(FOrientation, 8, 1);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    right->addLayout(buttons);
    FNew = new QPushButton(QStringLiteral("Новый"), this);
    FNew->setObjectName(QStringLiteral("ButtonNew"));
    FDelete = new QPushButton(QStringLiteral("Удалить"), this);
    FDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ZelOkCancelButtons(this, FOk, FCancel);
    for (QPushButton* b : {FNew, FDelete, FOk, FCancel})
        buttons->addWidget(b);

    // A 400 ms wait timer whose timeout runs Validate without correcting anything.
    FValidator = ZelWaitTimer(this, QStringLiteral("WValidator"), 400);
    connect(FValidator, &QTimer::timeout, this, [this] { Validate(false); });
    // Clearing and refilling the list also emits currentRowChanged; FSuspended stops those
    // emissions from reloading the fields.
    connect(FList, &QListWidget::currentRowChanged, this, [this] {
        if (!FSuspended)
            ShowSelected();
    });
    connect(FName, &QLineEdit::textChanged, this, [this] {
        if (FSuspended)
            return;
        // A new name is only good once the check has seen it.
        FOk->setEnabled(false);
        Edited();
    });
    // These connections need no guard of their own, because Edited checks FSuspended itself.
    for (QLineEdit* edit : {FWidth, FHeight})
        connect(edit, &QLineEdit::textChanged, this, [this] { Edited(); });
    for (QComboBox* box : {FUnits, FQuality, FOrientation})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
    connect(FNew, &QPushButton::clicked, this, &TWEditorPreset::NewPreset);
    connect(FDelete, &QPushButton::clicked, this, &TWEditorPreset::DeletePreset);
    connect(FOk, &QPushButton::clicked, this, &TWEditorPreset::ConfirmAndClose);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, once every widget of the form exists.
    TLangWidgets().TranslateForm(this);
}

TWEditorPreset::~TWEditorPreset() = default;

bool TWEditorPreset::ExecuteShow(TManagerPreset& AManager, int AChoosedFormatIndex)
{
    Begin(AManager, AChoosedFormatIndex);
    const bool ok = exec() == QDialog::Accepted;
    // Stopped so a check that is still pending does not fire after the dialog has closed.
    FValidator->stop();
    return ok;
}

void TWEditorPreset::Begin(TManagerPreset& AManager, int AChoosedFormatIndex)
{
    FManager = &AManager;
    // The combos are filled while suspended, so their currentIndexChanged signals cannot write
    // into a preset. The data attached to each item (an int for units, a double for resolution) is
    // what ChosenUnits and ChosenQuality read back.
    FSuspended = true;
    FUnits->clear();
    for (const auto& units : AManager.Units())
        FUnits->addItem(units->Caption(), int(units->Value()));
    FQuality->clear();
    for (const auto& quality : AManager.Quality())
        FQuality->addItem(quality->Caption(), double(quality->Value()));
    FOrientation->clear();
    for (const auto& orientation : AManager.Orientation())
        FOrientation->addItem(orientation->Caption());
    // Reset before FillList, which saves and restores the flag itself.
    FSuspended = false;
    FillList();
    const int count = int(AManager.Page().size());
    // An index out of range means no selection: the fields end up empty and disabled. ShowSelected
    // is then called directly, because setCurrentRow emits nothing when the row does not change,
    // and FillList ran suspended.
    FList->setCurrentRow(AChoosedFormatIndex >= 0 && AChoosedFormatIndex < count ? AChoosedFormatIndex : -1);
    ShowSelected();
}

TManagerPagePreset* TWEditorPreset::Selected() const
{
    const int row = FList->currentRow();
    // Returns null before Begin, with no row selected, or when the row lies beyond the catalogue.
    if (!FManager || row < 0 || size_t(row) >= FManager->Page().size())
        return nullptr;
    return FManager->Page()[size_t(row)].get();
}

void TWEditorPreset::FillList()
{
    // std::exchange keeps the caller's flag value, so a call made while already suspended does not
    // end that suspension early.
    const bool was = std::exchange(FSuspended, true);
    const int row = FList->currentRow();
    FList->clear();
    if (FManager)
        for (const auto& preset : FManager->Page())
            FList->addItem(preset->Caption());
    // The old row is kept while it still exists. Example: row 4 with a list that shrank to 3 rows
    // becomes -1.
    FList->setCurrentRow(row < FList->count() ? row : -1);
    FSuspended = was;
}

void TWEditorPreset::ShowSelected()
{
    // Drops the pending check for the preset that was shown before; this method validates the new
    // one at its end.
    FValidator->stop();
    const TManagerPagePreset* preset = Selected();
    // Setting the fields fires textChanged and currentIndexChanged; while suspended they neither
    // write back into the preset nor disable OK.
    FSuspended = true;
    FName->setText(preset ? preset->Caption() : QString());
    FWidth->setText(preset ? preset->Width() : QString());
    FHeight->setText(preset ? preset->Height() : QString());
    // MatchFixedString compares without regard to case. A stored value that is not in the list
    // gives -1, which leaves the combo blank.
    FUnits->setCurrentIndex(preset ? FUnits->findText(preset->Units(), Qt::MatchFixedString) : -1);
    FQuality->setCurrentIndex(preset ? FQuality->findText(preset->Quality(), Qt::MatchFixedString) : -1);
    FOrientation->setCurrentIndex(preset ? FOrientation->findText(preset->Orientation(), Qt::MatchFixedString) : -1);
    FSuspended = false;
    // With nothing selected, the editors and Delete are disabled; OK, New and the list are left to
    // Validate.
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FWidth, FHeight, FUnits, FQuality, FOrientation, FDelete})
        w->setEnabled(preset != nullptr);
    // Checked at once rather than after the delay, so the hints match the preset just shown.
    Validate(false);
}

void TWEditorPreset::Edited()
{
    if (FSuspended)
        return;
    TManagerPagePreset* preset = Selected();
    if (!preset)
        return;
    preset->SetCaption(FName->text());
    preset->SetWidth(FWidth->text());
    preset->SetHeight(FHeight->text());
    // A blank combo leaves the preset's stored value as it is instead of erasing it.
    if (FUnits->currentIndex() >= 0)
        preset->SetUnits(FUnits->currentText());
    if (FQuality->currentIndex() >= 0)
        preset->SetQuality(FQuality->currentText());
    if (FOrientation->currentIndex() >= 0)
        preset->SetOrientation(FOrientation->currentText());
    // The row text is rewritten only when it differs from the caption.
    if (QListWidgetItem* item = FList->currentItem(); item && item->text() != preset->Caption())
        item->setText(preset->Caption());
    // Each edit restarts the timer, so the check runs 400 ms after the last keystroke.
    FValidator->start();
}

TGR32_PageFormatUnits TWEditorPreset::ChosenUnits() const
{
    // Missing data, or a kind that is not a known unit, falls back to pixels.
    const int kind = FUnits->currentData().isValid() ? FUnits->currentData().toInt() : 0;
    return IsPageFormatUnits(kind) ? TGR32_PageFormatUnits(kind) : pfuPx;
}

float TWEditorPreset::ChosenQuality() const
{
    const double dpi = FQuality->currentData().toDouble();
    // Missing data reads as 0 and falls back to 72.
    return dpi > 0 ? float(dpi) : 72;
}

bool TWEditorPreset::Validate(bool ACorrect, bool* ACorrected)
{
    const TManagerPagePreset* preset = Selected();
    bool valid = false;
    if (preset) {
        using namespace PageSizeRules;
        const TNameProblem name = CheckPresetName(*FManager, preset, FName->text());
        // The hint text follows CheckPresetName's result: duplicate, path characters, and any
        // other problem shows the "enter a name" text.
        FNameHint->setText(name == npDuplicate        ? Msg("LANG_PRESET_NAME_USED")
                           : name == npPathCharacters ? Msg("LANG_PRESET_NAME_CHARACTERS")
                                                      : Msg("LANG_INPUT_NAME"));
        FNameHint->setVisible(name != npNone);
        valid = name == npNone;
        // Both sizes are checked against the current units and resolution. Only a value that is a
        // number but out of range can be corrected; text that is not a number never is.
        for (auto [edit, hint] : {std::pair{FWidth, FWidthHint}, std::pair{FHeight, FHeightHint}}) {
            const TSizeCheck check = CheckSize(edit->text(), ChosenUnits(), ChosenQuality());
            bool good = check.Number && check.InRange;
            if (ACorrect && check.Number && !check.InRange) {
                edit->setText(FormatDecimal(check.Corrected, 2)); // written into the preset by Edited
                if (ACorrected)
                    *ACorrected = true;
                good = true;
            }
            // The hint follows the text as it was checked, so a value just corrected still shows
            // its hint.
            hint->setVisible(!(check.Number && check.InRange));
            // valid is and-ed across the checks, so a bad name keeps it false whatever the sizes
            // are.
            valid = valid && good;
        }
    } else {
        FNameHint->hide();
        FWidthHint->hide();
        FHeightHint->hide();
    }
    bool all = valid;
    // OK also requires every preset in the catalogue to have a non-blank caption, width and
    // height. Other presets are checked only for blanks, not for ranges or names.
    if (all)
        for (const auto& other : FManager->Page())
            if (other->Caption().trimmed().isEmpty() || other->Width().trimmed().isEmpty() ||
                other->Height().trimmed().isEmpty())
                all = false;
    FCorrect = all;
    FOk->setEnabled(all);
    // While the shown preset is invalid, the list and New are locked, so the user cannot move away
    // from it; with nothing selected they stay enabled.
    FList->setEnabled(valid || !preset);
    FNew->setEnabled(valid || !preset);
    return valid;
}

void TWEditorPreset::TickNow()
{
    // Does nothing unless a check is pending.
    if (FValidator->isActive()) {
        FValidator->stop();
        Validate(false);
    }
}

void TWEditorPreset::NewPreset()
{
    if (!FManager)
        return;
    const QString base = Msg("LANG_DEFAULT_PAGE_FORMAT_NAME");
    const int number = PageSizeRules::NextPresetNumber(*FManager, base);
    TManagerPagePreset* preset = TManagerPagePreset::Create(FManager);
    // The caption is the default base name, a space, and the number NextPresetNumber returns for
    // that base.
    preset->SetCaption(base + QLatin1Char(' ') + QString::number(number));
    preset->SetWidth(QStringLiteral("10"));
    preset->SetHeight(QStringLiteral("15"));
    const auto& units = FManager->Units();
    const auto& quality = FManager->Quality();
    const auto& orientation = FManager->Orientation();
    // Takes the third entry when there are more than two, otherwise the last one, otherwise an
    // empty string. Example: a list of 2 units gives the second.
    preset->SetUnits(units.size() > 2 ? units[2]->Caption() : units.empty() ? QString() : units.back()->Caption());
    preset->SetQuality(quality.size() > 2 ? quality[2]->Caption()
                                          : quality.empty() ? QString() : quality.back()->Caption());
    preset->SetOrientation(orientation.empty() ? QString() : orientation.front()->Caption());
    FillList();
    // Selects the last row; the row change runs ShowSelected.
    FList->setCurrentRow(FList->count() - 1);
    ShowSelected();
}

void TWEditorPreset::DeletePreset()
{
    TManagerPagePreset* preset = Selected();
    if (!preset)
        return;
    if (TWMessageBox::ExecuteShow(this, Msg("LANG_WARNING"), Msg("PRESET_DELETE_QUERY")) != TWMessageBox::mrYes)
        return;
    delete preset; // takes itself out of the catalogue
    // The row is cleared while suspended, so the change signal cannot index the shrunken catalogue
    // before the list is rebuilt.
    FSuspended = true;
    FList->setCurrentRow(-1);
    FSuspended = false;
    FillList();
    FList->setCurrentRow(-1);
    ShowSelected();
    FOk->setEnabled(false);
}

void TWEditorPreset::ConfirmAndClose()
{
    // The pending check is dropped in favour of one that may correct values. FCorrect, set by
    // Validate, also covers the other presets.
    FValidator->stop();
    bool corrected = false;
    if (!Validate(true, &corrected) || !FCorrect)
        return;
    // Asks only when a value was changed; answering no keeps the dialog open with the corrected
    // values shown.
    if (corrected &&
        TWMessageBox::ExecuteShow(this, Msg("LANG_WARNING"), Msg("LANG_SIZE_VALUES_CORRECTED")) != TWMessageBox::mrYes)
        return;
    accept();
}
