#pragma once

#include "GR32_Zel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TGR32_CoreProject;
class TManagerPreset;
class TWEditorPreset;

// "Размер страницы": the one page format all pages of a project share (size, units, resolution, orientation),
// chosen from the presets or typed. The whole dialog is one history step of the project: OK applies the format
// to every page (every layer re-placed, recorded so that undo puts each back exactly) and closes the step as done;
// Cancel closes it as not done.
//
// Sizes are checked 400 ms after the last change, on leaving an edit and on OK: a side that is no number or lies
// outside 100..10000 pixels at the chosen resolution shows "Недопустимое значение" beside it. Leaving an edit and
// OK replace an out-of-range number by the nearest limit; OK then asks whether to go on with the corrected sizes.
// A side that is no number keeps the dialog open.
class TWPageSize : public QDialog
{
    Q_OBJECT
public:
    struct TValues {
        float Width = 0;
        float Height = 0;
        TGR32_PageFormatUnits Units = pfuPx;
        float Quality = 96;
        TGR32_PageFormatOrientation Orientation = pfoLandscape;
    };

    // Gives every page of the project the format, as one history step (nested in the one open, if any): the first
    // page's format changes and the others follow it, their layers re-placed; previews are marked as needed.
    static void ApplyFormat(TGR32_CoreProject& AProject, const TValues& AValues);

    // AManager gives the lists; it must outlive the dialog. The preset editor may change it.
    explicit TWPageSize(TManagerPreset& AManager, QWidget* AParent = nullptr);
    ~TWPageSize() override;

    // Begin, the modal loop, Finish: true when the format was applied.
    bool ExecuteShow(TGR32_CoreProject& AProject);
    // Fills the controls from the first page and opens the history step.
    void Begin(TGR32_CoreProject& AProject);
    // Closes the history step: applied (AAccepted) or taken back. Safe to call once after Begin.
    bool Finish(bool AAccepted);

    // What the controls hold (width and height as typed; 0 for text that is no number).
    TValues Values() const;
    // Runs the pending check at once (tests; the timer does it otherwise).
    void TickNow();
    bool CheckPending() const;
    // The OK button's work: check with correction, ask when something was corrected, close when all is well.
    void ConfirmAndClose();

    // Opens the preset editor on the dialog's catalogue; OK writes the user's "Preset.son", Cancel reloads it.
    // The lists are filled again afterwards. Tests replace the way the editor is run.
    void EditPresets();
    std::function<bool(TWEditorPreset& AEditor, TManagerPreset& AManager, int AIndex)> RunEditor;

    QComboBox* PresetBox() const { return FPreset; }
    QLineEdit* WidthEdit() const { return FWidth; }
    QLineEdit* HeightEdit() const { return FHeight; }
    QComboBox* UnitsBox() const { return FUnitsBox; }
    QComboBox* QualityBox() const { return FQuality; }
    QRadioButton* OrientationButton(int AIndex) const { return AIndex == 0 ? FOrientation0 : FOrientation1; }
    QLabel* WidthHint() const { return FWidthHint; }
    QLabel* HeightHint() const { return FHeightHint; }
    QLabel* UnitsLabel() const { return FUnitsLabel; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* PresetEditorButton() const { return FEditor; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void FillLists();
    void FillPresets();
    void PresetChosen(int AIndex);
    void UnitsChosen(int AIndex);
    void SomethingChanged();
    void MatchPreset();
    // Shows the hints; with ACorrect replaces out-of-range numbers. True when every side is a number in range.
    bool Validate(bool ACorrect, bool* ACorrected = nullptr);
    TGR32_PageFormatUnits ChosenUnits() const;
    float ChosenQuality() const;
    void SelectQuality(float ADpi, const QString& ACaption = QString());

    TManagerPreset& FManager;
    TGR32_CoreProject* FProject = nullptr;
    bool FChangeOpen = false;
    bool FSuspended = false;
    TGR32_PageFormatUnits FUnits = pfuPx;
    bool FCorrect = true;

    QComboBox* FPreset;
    QLineEdit* FWidth;
    QLineEdit* FHeight;
    QLabel* FWidthHint;
    QLabel* FHeightHint;
    QComboBox* FUnitsBox;
    QLabel* FUnitsLabel;
    QLabel* FUnitsLabel2;
    QComboBox* FQuality;
    QRadioButton* FOrientation0;
    QRadioButton* FOrientation1;
    QPushButton* FEditor;
    QPushButton* FOk;
    QPushButton* FCancel;
    QTimer* FValidator;
};
