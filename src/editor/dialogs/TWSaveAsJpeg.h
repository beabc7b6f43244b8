#pragma once

#include "TGR32_ImageEnSaveProp.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

// "JPEG options": quality 1..100 and smoothing 0..100, each a track bar with an edit box that follow each other,
// and optimal Huffman tables. The dialog edits a copy; the caller's settings change only on "Сохранить".
class TWSaveAsJpeg : public QDialog
{
    Q_OBJECT
public:
    explicit TWSaveAsJpeg(const TGR32_ImageEnSaveProp& AProp, QWidget* AParent = nullptr);

    // Shows the dialog with AProp's values; on "Сохранить" they are written back and the result is true.
    static bool ExecuteShow(TGR32_ImageEnSaveProp& AProp, QWidget* AParent = nullptr);

    // The values the controls show.
    TGR32_ImageEnSaveProp Prop() const;

    QSlider* QualityBar() const { return FQualityBar; }
    QLineEdit* QualityEdit() const { return FQualityEdit; }
    QSlider* SmoothBar() const { return FSmoothBar; }
    QLineEdit* SmoothEdit() const { return FSmoothEdit; }
    QCheckBox* OptimalBox() const { return FOptimal; }
    QPushButton* SaveButton() const { return FSave; }

private:
    TGR32_ImageEnSaveProp FProp;
    QSlider* FQualityBar = nullptr;
    QLineEdit* FQualityEdit = nullptr;
    QSlider* FSmoothBar = nullptr;
    QLineEdit* FSmoothEdit = nullptr;
    QCheckBox* FOptimal = nullptr;
    QPushButton* FSave = nullptr;
};
