#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QSlider;
class QWidget;

// A track bar and a short edit box that follow each other: moving the bar writes its value into the box; typing a
// number into the box moves the bar (clamped to its range); text that is not a number is ignored. One row of
// AGrid: the label, the bar, the box.
struct TWSliderEdit {
    QSlider* Bar = nullptr;
    QLineEdit* Edit = nullptr;

    static TWSliderEdit Make(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& ACaption,
                             const QString& AName, int AMin, int AMax, int AValue);
};
