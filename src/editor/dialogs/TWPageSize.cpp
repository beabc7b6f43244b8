/*
 * Edits the project's page size, units, resolution and orientation, and writes them into the first
 * page's format as one history step. Begin fills the lists from the preset manager and the
 * controls from that format, then opens the step. Control signals reach PresetChosen, UnitsChosen
 * and SomethingChanged, which keep the preset box matched to the values and restart a 400 ms
 * validator that shows red hints. FSuspended silences those slots while the code itself sets
 * controls. OK validates with correction and asks when anything was corrected; Finish then calls
 * ApplyFormat, which can also be used without the dialog, and ends the step.
 */
#include "TWPageSize.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_SuspendRebuild.h"
#include "TLangWidgets.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "TMessageCatalog.h"
#include "TPageSizeRules.h"
#include "TWEditorPreset.h"
#include "TWMessageBox.h"
#include "TZelDialogParts.h"
#include "TZelMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Looks up a catalogue text by its Latin-1 key.
QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// Units every catalogue should offer; used when the catalogue has none (an unreadable file).
const QList<QPair<QString, TGR32_PageFormatUnits>>& BuiltInUnits()
{
    // Built once, on first use.
    static const QList<QPair<QString, TGR32_PageFormatUnits>> units{{QStringLiteral("Пиксели"), pfuPx},
                                                                   {QStringLiteral("Миллиметры"), pfuMm},
                                                                   {QStringLiteral("Сантиметры"), pfuCm},
                                                                   {QStringLiteral("Дюймы"), pfuInch}};
    return units;
}

} // namespace

// Writes into the first page's format only, and does nothing for a project without pages. It ends
// a history step only when its own BeginChange returned true, keeping that step on success and
// taking it back before rethrowing on failure.
void TWPageSize::ApplyFormat(TGR32_CoreProject& AProject, const TValues& AValues)
{
    if (AProject.Pages().Count() == 0)
        return;
    TGR32_History& history = AProject.History();
    const bool open = history.BeginChange();
    try {
        TGR32_PageFormat& format = AProject.Pages().Items(0)->PageFormat();
        {
            // One announcement for all five properties: the pages and their layers follow once.
            TGR32_SuspendRebuild quiet(format);
            format.SetUnits(AValues.Units);
            format.SetQuality(AValues.Quality);
            format.SetWidth(AValues.Width);
            format.SetHeight(AValues.Height);
            format.SetOrientation(AValues.Orientation);
        }
        // Runs after the suspension ends, so the rebuild happens once, with all five values set.
        format.DoOnRebuild();
        AProject.SetAllPagesPreviewNeeded(true);
    } catch (...) {
        if (open)
            history.EndChange(false);
        throw;
    }
    if (open)
        history.EndChange(true);
}

TWPageSize::TWPageSize(TManagerPreset& AManager, QWidget* AParent) : QDialog(AParent), FManager(AManager)
{
    setObjectName(QStringLiteral("WPageSize"));
    setWindowTitle(QStringLiteral("Размер страницы"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const auto label = [this](const char* AName, const QString& AText) { return ZelNamedLabel(this, AName, AText); };

    grid->addWidget(label("LabelPreset", QStringLiteral("Формат страницы:")), 0, 0);
    FPreset = new QComboBox(this);
    FPreset->setObjectName(QStringLiteral("WEditPreset"));
    grid->addWidget(FPreset, 0, 1, 1, 2);
    FEditor = new QPushButton(QStringLiteral("Редактор форматов"), this);
    FEditor->setObjectName(QStringLiteral("WButtonEditorPreset"));
    grid->addWidget(FEditor, 0, 3);

    grid->addWidget(label("LabelWidth", QStringLiteral("Ширина страницы")), 1, 0);
    FWidth = new QLineEdit(this);
    FWidth->setObjectName(QStringLiteral("WEditWidth"));
    grid->addWidget(FWidth, 1, 1);
    FUnitsLabel = label("LabelWidthUnits", QString());
    grid->addWidget(FUnitsLabel, 1, 2);
    // The hints start hidden and are shown by Validate for a value that is not a number or is out
    // of range.
    FWidthHint = label("WHintWidth", Msg("LANG_BAD_VALUE"));
    FWidthHint->setStyleSheet(QStringLiteral("color: #c00000"));
    FWidthHint->setToolTip(Msg("LANG_PAGE_SIZE_RANGE"));
    FWidthHint->hide();
    grid->addWidget(FWidthHint, 1, 3);

    grid->addWidget(label("LabelHeight", QStringLiteral("Высота страницы")), 2, 0);
    FHeight = new QLineEdit(this);
    FHeight->setObjectName(QStringLiteral("WEditHeight"));
    grid->addWidget(FHeight, 2, 1);
    FUnitsLabel2 = label("LabelHeightUnits", QString());
    grid->addWidget(FUnitsLabel2, 2, 2);
    FHeightHint = label("WHintHeight", Msg("LANG_BAD_VALUE"));
    FHeightHint->setStyleSheet(QStringLiteral("color: #c00000"));
    FHeightHint->setToolTip(Msg("LANG_PAGE_SIZE_RANGE"));
    FHeightHint->hide();
    grid->addWidget(FHeightHint, 2, 3);

    grid->addWidget(label("LabelUnits", QStringLiteral("Единицы")), 3, 0);
    FUnitsBox = new QComboBox(this);
    FUnitsBox->setObjectName(QStringLiteral("WEditUnits"));
    grid->addWidget(FUnitsBox, 3, 1, 1, 2);

    grid->addWidget(label("LabelQuality", QStringLiteral("Разрешение")), 4, 0);
    FQuality = new QComboBox(this);
    FQuality->setObjectName(QStringLiteral("WEditQuality"));
    grid->addWidget(FQuality, 4, 1, 1, 2);

    grid->addWidget(label("LabelOrientation", QStringLiteral("Ориентация:")), 5, 0);
    FOrientation0 = new QRadioButton(this);
    FOrientation0->setObjectName(QStringLiteral("WOrientation0"));
    FOrientation1 = new QRadioButton(this);
    FOrientation1->setObjectName(QStringLiteral("WOrientation1"));
    grid->addWidget(FOrientation0, 5, 1);
    grid->addWidget(FOrientation1, 5, 2);

    ZelAddOkCancel(this, layout, FOk, FCancel);
    // The validator only checks and shows hints; correcting is left to focus-out and OK.
    FValidator = ZelWaitTimer(this, QStringLiteral("WValidator"), 400);
    connect(FValidator, &QTimer::timeout, this, [this] { Validate(false); });

    // activated fires only on the user's choice, so MatchPreset's own setCurrentIndex never
    // reaches PresetChosen.
    connect(FPreset, &QComboBox::activated, this, &TWPageSize::PresetChosen);
    connect(FWidth, &QLineEdit::textChanged, this, &TWPageSize::SomethingChanged);
    connect(FHeight, &QLineEdit::textChanged, this, &TWPageSize::SomethingChanged);
    connect(FUnitsBox, &QComboBox::currentIndexChanged, this, &TWPageSize::UnitsChosen);
    connect(FQuality, &QComboBox::currentIndexChanged, this, &TWPageSize::SomethingChanged);
    // Only the first button is connected: the two radio buttons share a parent and are
    // auto-exclusive, so checking either one toggles FOrientation0.
    connect(FOrientation0, &QRadioButton::toggled, this, &TWPageSize::SomethingChanged);
    connect(FEditor, &QPushButton::clicked, this, &TWPageSize::EditPresets);
    connect(FOk, &QPushButton::clicked, this, &TWPageSize::ConfirmAndClose);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving either edit validates it with correction, through eventFilter.
    FWidth->installEventFilter(this);
    FHeight->installEventFilter(this);

    // The preset editor is run through RunEditor with the manager and the preset's list index.
    RunEditor = [](TWEditorPreset& AEditor, TManagerPreset& AManager, int AIndex) {
        return AEditor.ExecuteShow(AManager, AIndex);
    };
    TLangWidgets().TranslateForm(this);
}

TWPageSize::~TWPageSize()
{
    // A dialog dropped between Begin and Finish (an exception on the way) takes its step back.
    if (FChangeOpen)
        Finish(false);
}

// Units come from the manager, or from the built-in list when it has none, each with its enum
// value as data. Orientation captions come from the first two entries, or from built-in captions
// when fewer are listed.
void TWPageSize::FillLists()
{
    FSuspended = true;
    FUnitsBox->clear();
    if (FManager.Units().empty())
        for (const auto& [caption, kind] : BuiltInUnits())
            FUnitsBox->addItem(caption, int(kind));
    else
        for (const auto& units : FManager.Units())
            FUnitsBox->addItem(units->Caption(), int(units->Value()));
    FQuality->clear();
    for (const auto& quality : FManager.Quality())
        if (quality->Value() > 0)
            FQuality->addItem(quality->Caption(), double(quality->Value()));
    const auto& orientation = FManager.Orientation();
    FOrientation0->setText(orientation.size() > 0 ? orientation[0]->Caption() : QStringLiteral("Альбомная"));
    FOrientation1->setText(orientation.size() > 1 ? orientation[1]->Caption() : QStringLiteral("Книжная"));
    FSuspended = false;
    FillPresets();
}

// Row 0 is the custom format and preset i sits at row i + 1; MatchPreset then selects whichever
// row fits the current values.
void TWPageSize::FillPresets()
{
    FSuspended = true;
    FPreset->clear();
    FPreset->addItem(Msg("LANG_CUSTOM_PAGE_FORMAT"));
    for (const auto& preset : FManager.Page())
        FPreset->addItem(preset->Caption());
    FSuspended = false;
    MatchPreset();
}

// Finds the entry by caption (exact, ignoring case), then by resolution within 0.001, and
// otherwise adds one. For example, 300 is written with no decimals and 72.5 with two. With ADpi 0
// and an unknown caption, nothing ends up selected.
void TWPageSize::SelectQuality(float ADpi, const QString& ACaption)
{
    int index = ACaption.isEmpty() ? -1 : FQuality->findText(ACaption, Qt::MatchFixedString);
    if (index < 0)
        for (int i = 0; i < FQuality->count(); ++i)
            if (std::fabs(FQuality->itemData(i).toDouble() - ADpi) < 0.001) {
                index = i;
                break;
            }
    if (index < 0 && ADpi > 0) {
        // A resolution the catalogue does not list stays offered, so that OK does not change it unasked.
        FQuality->addItem(PageSizeRules::FormatDecimal(ADpi, std::fmod(ADpi, 1.0f) == 0 ? 0 : 2) +
                              QStringLiteral(" точек на дюйм"),
                          double(ADpi));
        index = FQuality->count() - 1;
    }
    FQuality->setCurrentIndex(index);
}

void TWPageSize::Begin(TGR32_CoreProject& AProject)
{
    FProject = &AProject;
    FillLists();
    if (AProject.Pages().Count() > 0) {
        const TGR32_PageFormat& format = AProject.Pages().Items(0)->PageFormat();
        FSuspended = true;
        FWidth->setText(PageSizeRules::FormatDecimal(format.Width(), 3));
        FHeight->setText(PageSizeRules::FormatDecimal(format.Height(), 3));
        // Units are found by their enum value; an unknown one falls back to the first row.
        int units = FUnitsBox->findData(int(format.Units()));
        FUnitsBox->setCurrentIndex(std::max(units, 0));
        SelectQuality(format.Quality());
        const auto& orientation = FManager.Orientation();
        // The second button is checked when the manager's second orientation equals the format's,
        // or, with fewer than two listed, when the format is portrait.
        const bool second =
            orientation.size() > 1 ? orientation[1]->Value() == format.Orientation() : format.Orientation() == pfoPortrait;
        (second ? FOrientation1 : FOrientation0)->setChecked(true);
        FSuspended = false;
    }
    // FUnits is set to the chosen units first, so UnitsChosen converts nothing and only updates
    // the captions, the resolution box and the preset.
    FUnits = ChosenUnits();
    UnitsChosen(FUnitsBox->currentIndex());
    FPreset->setCurrentIndex(0);
    MatchPreset();
    FValidator->stop();
    // Shows the hints for the values the page already has.
    Validate(false);
    // The step opens last, once the controls hold the page's values.
    FChangeOpen = AProject.History().BeginChange();
}

bool TWPageSize::Finish(bool AAccepted)
{
    FValidator->stop();
    // Without a project no step was opened, and nothing is applied.
    if (!FProject)
        return false;
    TGR32_History& history = FProject->History();
    bool applied = false;
    try {
        if (AAccepted) {
            ApplyFormat(*FProject, Values());
            // Only reached when ApplyFormat returned, so an exception leaves applied false.
            applied = true;
        }
    } catch (...) {
        if (std::exchange(FChangeOpen, false))
            history.EndChange(false);
        throw;
    }
    // The exchange ends the step once, even when the destructor calls Finish again.
    if (std::exchange(FChangeOpen, false))
        history.EndChange(applied);
    return applied;
}

bool TWPageSize::ExecuteShow(TGR32_CoreProject& AProject)
{
    Begin(AProject);
    const int result = exec();
    return Finish(result == QDialog::Accepted);
}

TWPageSize::TValues TWPageSize::Values() const
{
    TValues values;
    // An edit that is not a number gives 0.
    values.Width = float(PageSizeRules::ParseDecimal(FWidth->text()).value_or(0));
    values.Height = float(PageSizeRules::ParseDecimal(FHeight->text()).value_or(0));
    values.Units = ChosenUnits();
    values.Quality = ChosenQuality();
    const auto& orientation = FManager.Orientation();
    const int index = FOrientation1->isChecked() ? 1 : 0;
    // When the manager lists too few orientations, the second button means portrait and the first
    // landscape.
    values.Orientation = size_t(index) < orientation.size() ? orientation[size_t(index)]->Value()
                                                            : (index ? pfoPortrait : pfoLandscape);
    return values;
}

TGR32_PageFormatUnits TWPageSize::ChosenUnits() const
{
    const QVariant data = FUnitsBox->currentData();
    // An empty box gives no data, hence 0; any value that IsPageFormatUnits rejects becomes
    // pixels.
    const int kind = data.isValid() ? data.toInt() : 0;
    return IsPageFormatUnits(kind) ? TGR32_PageFormatUnits(kind) : pfuPx;
}

float TWPageSize::ChosenQuality() const
{
    const double dpi = FQuality->currentData().toDouble();
    if (dpi > 0)
        return float(dpi);
    // With no usable entry, falls back to the page's resolution, or to 96 when there is no project
    // or page.
    return FProject && FProject->Pages().Count() > 0 ? FProject->Pages().Items(0)->PageFormat().Quality() : 96;
}

void TWPageSize::PresetChosen(int AIndex)
{
    if (FSuspended)
        return;
    // Row 0 is the custom format, so preset index = row - 1.
    const int preset = AIndex - 1;
    if (preset < 0 || size_t(preset) >= FManager.Page().size()) {
        // Picking the custom row while the values still equal a preset shows that preset again.
        MatchPreset();
        return;
    }
    const TManagerPagePreset& chosen = *FManager.Page()[size_t(preset)];
    FSuspended = true;
    FWidth->setText(chosen.Width());
    FHeight->setText(chosen.Height());
    // Units are found by caption; an unknown caption keeps the current units, and the preset's
    // numbers are then taken as being in them.
    const int units = FUnitsBox->findText(chosen.Units(), Qt::MatchFixedString);
    if (units >= 0)
        FUnitsBox->setCurrentIndex(units);
    // Selected by caption only; with no match, ChosenQuality falls back to the page's resolution.
    SelectQuality(0, chosen.Quality());
    const auto& orientation = FManager.Orientation();
    // Only the first two orientations have buttons.
    for (size_t i = 0; i < orientation.size() && i < 2; ++i)
        if (orientation[i]->Caption().compare(chosen.Orientation(), Qt::CaseInsensitive) == 0)
            (i == 0 ? FOrientation0 : FOrientation1)->setChecked(true);
    FSuspended = false;
    // The preset's own units: what the edits show is already in them, nothing to convert.
    FUnits = ChosenUnits();
    UnitsChosen(FUnitsBox->currentIndex());
    // Sets the chosen row again, since UnitsChosen's MatchPreset may have selected another one.
    FPreset->setCurrentIndex(AIndex);
    FValidator->start();
}

void TWPageSize::UnitsChosen(int)
{
    if (FSuspended)
        return;
    const TGR32_PageFormatUnits units = ChosenUnits();
    const double dpi = ChosenQuality();
    // Converts each number through pixels at the chosen resolution into the new units, rounded to
    // 2 decimals. An edit that is not a number keeps its text.
    if (units != FUnits) {
        FSuspended = true;
        for (QLineEdit* edit : {FWidth, FHeight})
            if (const std::optional<double> value = PageSizeRules::ParseDecimal(edit->text()))
                edit->setText(PageSizeRules::FormatDecimal(
                    PageSizeRules::FromPixels(PageSizeRules::ToPixels(*value, FUnits, dpi), units, dpi), 2));
        FSuspended = false;
        FUnits = units;
    }
    // The resolution can only be chosen for units other than pixels.
    FQuality->setEnabled(units != pfuPx);
    FUnitsLabel->setText(FUnitsBox->currentText());
    FUnitsLabel2->setText(FUnitsBox->currentText());
    MatchPreset();
    FValidator->start();
}

void TWPageSize::SomethingChanged()
{
    if (FSuspended)
        return;
    MatchPreset();
    FValidator->start();
}

void TWPageSize::MatchPreset()
{
    // A result of -1 (no preset matches) selects row 0, the custom format.
    const int match = PageSizeRules::MatchPreset(FManager, FWidth->text(), FHeight->text(), FUnitsBox->currentText(),
                                                 FQuality->currentText());
    // The previous suspension is restored rather than cleared, so a caller's own suspended section
    // stays suspended.
    const bool was = std::exchange(FSuspended, true);
    FPreset->setCurrentIndex(match + 1);
    FSuspended = was;
}

bool TWPageSize::Validate(bool ACorrect, bool* ACorrected)
{
    const TGR32_PageFormatUnits units = ChosenUnits();
    const double dpi = ChosenQuality();
    bool all = true;
    // Each edit is checked against the chosen units and resolution.
    for (auto [edit, hint] : {std::pair{FWidth, FWidthHint}, std::pair{FHeight, FHeightHint}}) {
        const PageSizeRules::TSizeCheck check = PageSizeRules::CheckSize(edit->text(), units, dpi);
        bool good = check.Number && check.InRange;
        // Only a number out of range is corrected, to CheckSize's value with 2 decimals; text that
        // is not a number is never replaced and keeps the result false.
        if (ACorrect && check.Number && !check.InRange) {
            const bool was = std::exchange(FSuspended, true);
            edit->setText(PageSizeRules::FormatDecimal(check.Corrected, 2));
            FSuspended = was;
            if (ACorrected)
                *ACorrected = true;
            good = true;
        }
        // The hint stays for a corrected value until the next check, so the user sees which side was changed.
        hint->setVisible(!(check.Number && check.InRange));
        all = all && good;
    }
    // FCorrect keeps the last result.
    FCorrect = all;
    if (ACorrect)
        MatchPreset();
    return all;
}

void TWPageSize::TickNow()
{
    // Checks only when a check is waiting, so an idle call changes nothing.
    if (FValidator->isActive()) {
        FValidator->stop();
        Validate(false);
    }
}

bool TWPageSize::CheckPending() const
{
    return FValidator->isActive();
}

void TWPageSize::ConfirmAndClose()
{
    FValidator->stop();
    bool corrected = false;
    // Text that is not a number keeps the dialog open with its hint shown.
    if (!Validate(true, &corrected))
        return;
    if (corrected &&
        TWMessageBox::ExecuteShow(this, Msg("LANG_WARNING"), Msg("LANG_SIZE_VALUES_CORRECTED")) != TWMessageBox::mrYes)
        return;
    accept();
}

void TWPageSize::EditPresets()
{
    // The custom row gives -1.
    const int chosen = FPreset->currentIndex() - 1;
    TWEditorPreset editor(this);
    // Without RunEditor, the editor counts as cancelled.
    const bool ok = RunEditor && RunEditor(editor, FManager, chosen);
    QString problem;
    if (ok) {
        if (!TWEditorPreset::SavePresets(FManager, &problem))
            TZelMessageBox::Show(this, problem, TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning,
                                 Msg("LANG_WARNING"));
    } else {
        // When the editor was not confirmed, the presets are loaded again, and any problem
        // reported is shown.
        TWEditorPreset::LoadPresets(FManager, &problem);
        if (!problem.isEmpty())
            TZelMessageBox::Show(this, problem, TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning,
                                 Msg("LANG_WARNING"));
    }
    // The lists may have changed under the edits: keep what the edits show, offer the new lists.
    const QString width = FWidth->text(), height = FHeight->text();
    const int units = int(ChosenUnits());
    const float dpi = ChosenQuality();
    const bool second = FOrientation1->isChecked();
    FillLists();
    FSuspended = true;
    FWidth->setText(width);
    FHeight->setText(height);
    // Units are found again by enum value, falling back to the first row when the new list lacks
    // them.
    FUnitsBox->setCurrentIndex(std::max(FUnitsBox->findData(units), 0));
    SelectQuality(dpi);
    (second ? FOrientation1 : FOrientation0)->setChecked(true);
    FSuspended = false;
    // No conversion: the kept texts are already in these units.
    FUnits = ChosenUnits();
    UnitsChosen(FUnitsBox->currentIndex());
    MatchPreset();
}

bool TWPageSize::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Returns the base result, so the focus event goes on as usual.
    if (AEvent->type() == QEvent::FocusOut && (AWatched == FWidth || AWatched == FHeight)) {
        // Going to OK checks there, with its question; checking here first would correct without asking.
        if (QApplication::focusWidget() != FOk) {
            FValidator->stop();
            Validate(true);
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TWPageSize::closeEvent(QCloseEvent* AEvent)
{
    // Stops the validator so no check runs on a closing window.
    FValidator->stop();
    QDialog::closeEvent(AEvent);
}
