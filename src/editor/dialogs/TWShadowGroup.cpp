/*
 * Builds the "Тень" group box for one soft shadow and reports each control change as Changed(FBase
 * + offset): 0 for enable, 1 for colour, 2 for length, 3 for softness and 4 for angle. Apply maps
 * such a code back to one setter of TGR32_SoftShadow and returns false for codes outside this
 * group, so several groups with different bases can share one handler. Refresh loads a shadow into
 * the controls with this object's signals blocked. Length and softness are shown on the sliders at
 * ten times their value.
 */
#include "TWShadowGroup.h"

#include "TGR32_SoftShadow.h"
#include "ZelValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// NaN or infinity gives AMin. Other values are held to ±1e6 before RoundInt so that the rounding
// stays within int range, then clamped to the slider; for example 1e9 gives AMax.
int Position(float AValue, int AMin, int AMax)
{
    if (!std::isfinite(AValue))
        return AMin;
    return std::clamp(RoundInt(std::clamp(double(AValue), -1e6, 1e6)), AMin, AMax);
}

} // namespace

TWShadowGroup::TWShadowGroup(QWidget* AParent, int ABaseCode, const TWPropertyRows::TChooseColor* AChoose)
    : QObject(AParent), FBase(ABaseCode)
{
    FBox = new QGroupBox(AParent);
    FBox->setObjectName(QStringLiteral("GroupBoxShadow"));
    auto* grid = new QGridLayout(FBox);
    // Column 1, the sliders and the swatch row, takes the spare width.
    grid->setColumnStretch(1, 1);
    FEnable = new QCheckBox(QStringLiteral("Тень"), FBox);
    FEnable->setObjectName(QStringLiteral("CheckBoxShadow"));
    grid->addWidget(FEnable, 0, 0, 1, 3);
    FColorButton = TWPropertyRows::AddColorRow(FBox, grid, 1, QStringLiteral("ShadowColor"), FSwatch, AChoose,
                                               [this] { emit Changed(FBase + 1); });
    FLength = TWPropertyRows::AddSlider(FBox, grid, 2, QStringLiteral("Длина"), QStringLiteral("ShadowLength"), 0, 100,
                                        25, 25, [this] { emit Changed(FBase + 2); });
    FSmooth = TWPropertyRows::AddSlider(FBox, grid, 3, QStringLiteral("Мягкость"), QStringLiteral("ShadowSmooth"), 0,
                                        100, 25, 25, [this] { emit Changed(FBase + 3); });
    FAngle = TWPropertyRows::AddSlider(FBox, grid, 4, QStringLiteral("Угол"), QStringLiteral("ShadowAngle"), -180, 180,
                                       45, 45, [this] { emit Changed(FBase + 4); });
    // Also fires when Refresh changes the check state, so the controls are re-enabled to match;
    // the Changed signal itself is blocked there.
    connect(FEnable, &QCheckBox::toggled, this, [this] {
        EnableControls();
        emit Changed(FBase);
    });
    EnableControls();
}

void TWShadowGroup::EnableControls()
{
    const bool on = FEnable->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(FColorButton), static_cast<QWidget*>(FSwatch), static_cast<QWidget*>(FLength),
          static_cast<QWidget*>(FSmooth), static_cast<QWidget*>(FAngle)})
        control->setEnabled(on);
}

void TWShadowGroup::Refresh(const TGR32_SoftShadow& AShadow)
{
    // Blocks only this object's signals: the sliders and the check box still emit theirs, so the
    // value labels update, but no Changed reaches listeners.
    const QSignalBlocker block(this);
    FEnable->setChecked(AShadow.Enable());
    TWPropertyRows::ShowSwatch(FSwatch, QColor::fromRgba(AShadow.Color()));
    // Example: a length of 2.5 becomes slider position 25.
    FLength->setValue(Position(AShadow.Length() * 10, 0, 100));
    FSmooth->setValue(Position(AShadow.Smooth() * 10, 0, 100));
    FAngle->setValue(Position(AShadow.Angle(), -180, 180));
    // Needed because toggled does not fire when the check state was already the same.
    EnableControls();
}

bool TWShadowGroup::Apply(int ACode, TGR32_SoftShadow& AShadow) const
{
    // Example: with base 10, code 12 sets the length and code 15 returns false.
    switch (ACode - FBase) {
    case 0: AShadow.SetEnable(FEnable->isChecked()); return true;
    // Uses the swatch's stored colour, alpha included.
    case 1: AShadow.SetColor(TColor32(TWPropertyRows::SwatchColor(FSwatch).rgba())); return true;
    // Slider position 25 gives a length of 2.5.
    case 2: AShadow.SetLength(float(FLength->value()) / 10.0f); return true;
    case 3: AShadow.SetSmooth(float(FSmooth->value()) / 10.0f); return true;
    case 4: AShadow.SetAngle(float(FAngle->value())); return true;
    default: return false;
    }
}
