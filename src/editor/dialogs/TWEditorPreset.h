#pragma once

#include "GR32_Zel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TManagerPagePreset;
class TManagerPreset;

// "Редактор форматов": adds, renames, changes and deletes the page presets of a catalogue, in place. Making the
// edits permanent (SavePresets) or dropping them (reloading the catalogue, LoadPresets) is the caller's business.
//
// Every edit is written into the selected preset at once and restarts the 400 ms check: the name must not be
// empty ("Введите имя"), nor used by another preset, nor hold characters a file name cannot; width and height must
// lie in 100..10000 pixels at the chosen resolution ("Недопустимое значение"). "ОК" is enabled only while all of
// this holds; on "ОК" out-of-range sizes are replaced by the nearest limit and the user is asked whether to go on.
class TWEditorPreset : public QDialog
{
    Q_OBJECT
public:
    // The catalogue of the chosen language: the user's copy when there is one, else the installed one.
    static QString PresetFileForReading();
    // The user's copy, where edits are written.
    static QString PresetFileForWriting();
    // Loads the catalogue from PresetFileForReading. A user's copy that cannot be read (damaged, no lists) is left
    // where it is and the installed catalogue is loaded instead; AWarning (optional) then says so. False when no
    // catalogue could be loaded at all (the catalogue is empty then).
    static bool LoadPresets(TManagerPreset& AManager, QString* AWarning = nullptr);
    // Writes the catalogue to PresetFileForWriting. A user's copy that cannot be read is first kept aside (same
    // name, ".damaged" added). False, with AError, when the file cannot be written; the catalogue is untouched.
    static bool SavePresets(const TManagerPreset& AManager, QString* AError = nullptr);

    explicit TWEditorPreset(QWidget* AParent = nullptr);
    ~TWEditorPreset() override;

    // Begin and the modal loop: true for "ОК".
    bool ExecuteShow(TManagerPreset& AManager, int AChoosedFormatIndex);
    // Fills the lists from the catalogue and selects the given preset (none for -1).
    void Begin(TManagerPreset& AManager, int AChoosedFormatIndex);
    // Runs the pending check at once (tests; the timer does it otherwise).
    void TickNow();
    // The buttons' work.
    void NewPreset();
    void DeletePreset();
    void ConfirmAndClose();

    QListWidget* PresetList() const { return FList; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* WidthEdit() const { return FWidth; }
    QLineEdit* HeightEdit() const { return FHeight; }
    QComboBox* UnitsBox() const { return FUnits; }
    QComboBox* QualityBox() const { return FQuality; }
    QComboBox* OrientationBox() const { return FOrientation; }
    QLabel* NameHint() const { return FNameHint; }
    QLabel* WidthHint() const { return FWidthHint; }
    QLabel* HeightHint() const { return FHeightHint; }
    QPushButton* NewButton() const { return FNew; }
    QPushButton* DeleteButton() const { return FDelete; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

private:
    TManagerPagePreset* Selected() const;
    void FillList();
    void ShowSelected();
    void Edited();
    // Shows the hints and enables the buttons; with ACorrect replaces out-of-range sizes. True when the shown
    // preset is valid.
    bool Validate(bool ACorrect, bool* ACorrected = nullptr);
    TGR32_PageFormatUnits ChosenUnits() const;
    float ChosenQuality() const;

    TManagerPreset* FManager = nullptr;
    bool FSuspended = false;
    bool FCorrect = false;

    QListWidget* FList;
    QLineEdit* FName;
    QLineEdit* FWidth;
    QLineEdit* FHeight;
    QComboBox* FUnits;
    QComboBox* FQuality;
    QComboBox* FOrientation;
    QLabel* FNameHint;
    QLabel* FWidthHint;
    QLabel* FHeightHint;
    QPushButton* FNew;
    QPushButton* FDelete;
    QPushButton* FOk;
    QPushButton* FCancel;
    QTimer* FValidator;
};
