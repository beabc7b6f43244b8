#pragma once

#include "TZelLocationUnits.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class TGR32_CoreLayer;

// The "Позиция" box every layer dialog shows: "Слева", "Сверху", "Ширина", "Высота" with their unit captions and
// the units list ("пиксели", "мм", "см", "дюймы"). It shows a layer's location at the page's full size in the chosen
// units and reads typed values back (TZelLocationUnits does the arithmetic).
//
// Edited(i) tells that the user typed into edit i (leLeft .. leHeight); the dialog queues its change code and later
// calls Apply. While left or top is typed into, a value beyond ±MaxPixels is replaced in the edit by the limit.
class TWLocationEdits : public QGroupBox
{
    Q_OBJECT
public:
    enum TEdit { leLeft = 0, leTop = 1, leWidth = 2, leHeight = 3 };

    explicit TWLocationEdits(QWidget* AParent = nullptr);

    // The page's resolution and sizes; the units list takes the page format's units when AUnitsFromPage.
    void SetPage(const TGR32_CorePage* APage, bool AUnitsFromPage);
    TZelLocationUnits& Units() { return FUnits; }
    const TZelLocationUnits& Units() const { return FUnits; }
    // Negative widths and heights mirror the layer; they are taken only when the editing surface allows it.
    void SetAllowNegative(bool AValue) { FAllowNegative = AValue; }

    // Shows ALocation (working pixels of the page) in the chosen units; the edits' signals stay quiet meanwhile.
    void ShowLocation(const TFloatRect& ALocation);
    // Reads all four edits and sets the layer's location from them: left and top move the layer keeping its size,
    // width and height set the right and bottom edges from the new left and top. An edit whose text is not a number,
    // or a size beyond ±MaxPixels (or negative when not allowed), is left out; its index is returned in ABad.
    // Returns true when the location was set.
    bool Apply(TGR32_CoreLayer& ALayer, std::optional<int>* ABad = nullptr) const;

    QLineEdit* Edit(int AIndex) const { return FEdits[size_t(AIndex)]; }
    QComboBox* UnitsBox() const { return FUnitsBox; }

signals:
    void Edited(int AIndex);
    // The user picked other units (the dialog applies what is pending, then calls ShowLocation again).
    void UnitsChanged();

private:
    void UpdateCaptions();
    void ClampPosition(int AIndex);

    TZelLocationUnits FUnits;
    std::array<QLineEdit*, 4> FEdits{};
    std::array<QLabel*, 4> FUnitLabels{};
    QComboBox* FUnitsBox = nullptr;
    bool FAllowNegative = false;
    bool FShowing = false;
};
