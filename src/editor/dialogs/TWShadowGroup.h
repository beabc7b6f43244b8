#pragma once

#include "TWPropertyRows.h"

#include <QObject>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;
class TGR32_SoftShadow;

// The soft shadow's controls of the layer property dialogs: "Тень" (on/off; the others are enabled only with it),
// the colour row, "Длина" and "Мягкость" (0..100, page 25: the shadow's value × 10) and "Угол" (−180..180, page 45).
// Their change codes are ABaseCode + 0 (on/off), + 1 (colour), + 2 (length), + 3 (softness), + 4 (angle); a change
// only emits Changed(code), the dialog applies it when its pause is over.
class TWShadowGroup : public QObject
{
    Q_OBJECT
public:
    TWShadowGroup(QWidget* AParent, int ABaseCode, const TWPropertyRows::TChooseColor* AChoose);

    QGroupBox* Box() const { return FBox; }
    bool IsCode(int ACode) const { return ACode >= FBase && ACode <= FBase + 4; }
    void Refresh(const TGR32_SoftShadow& AShadow);
    // False for a code that is not the group's.
    bool Apply(int ACode, TGR32_SoftShadow& AShadow) const;

    QCheckBox* EnableBox() const { return FEnable; }
    QPushButton* ColorButton() const { return FColorButton; }
    QSlider* LengthBar() const { return FLength; }
    QSlider* SmoothBar() const { return FSmooth; }
    QSlider* AngleBar() const { return FAngle; }

signals:
    void Changed(int ACode);

private:
    void EnableControls();

    int FBase;
    QGroupBox* FBox = nullptr;
    QCheckBox* FEnable = nullptr;
    QLabel* FSwatch = nullptr;
    QPushButton* FColorButton = nullptr;
    QSlider* FLength = nullptr;
    QSlider* FSmooth = nullptr;
    QSlider* FAngle = nullptr;
};
