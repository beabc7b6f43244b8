#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

// Rows that the layer property dialogs build alike: a labelled track bar with its value beside it, and a colour
// row ("Цвет", an 18 × 18 opaque swatch, "Выбрать"). Object names: "Label" + AName, "TrackBar" + AName and
// "LabelValue" + AName; "Label" + AName, "Image" + AName and "Button" + AName.
namespace TWPropertyRows {

// Asks for a colour; nothing for Cancel.
using TChooseColor = std::function<std::optional<QColor>(QWidget* AParent, const QColor& AInitial)>;

// The editor's colour dialog with the stored custom colours.
TChooseColor DefaultChooseColor();

// AOnChange runs on every change of the bar's value.
QSlider* AddSlider(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& ACaption, const QString& AName,
                   int AMin, int AMax, int APage, int ATicks, std::function<void()> AOnChange);

// Pressing "Выбрать" asks *AChoose (read at the press, so it can be replaced later) with the swatch's colour; a
// chosen colour goes onto the swatch and AOnChange runs.
QPushButton* AddColorRow(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& AName, QLabel*& ASwatch,
                         const TChooseColor* AChoose, std::function<void()> AOnChange);

// "ОК" (default, accepts) and "Отмена" (rejects) at the foot of ALayout, named "ButtonOk" and "ButtonCancel" in
// "Buttons"; returns "ОК".
QPushButton* AddOkCancel(QDialog* ADialog, QBoxLayout* ALayout);

void ShowSwatch(QLabel* ALabel, QColor AColor);
// The colour a swatch holds (the chosen one until it is shown again).
QColor SwatchColor(const QLabel* ASwatch);

} // namespace TWPropertyRows
