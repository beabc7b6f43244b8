/*
 * Builds the "Основное" page and translates its controls into numbered change codes. Each control
 * emits Changed with its code. The dialog queues the code through the function given to ConnectTo
 * and later calls ApplyIn, which writes the control's value into the layer. Refresh works the
 * other way, filling the controls from the layer while the tab's own signals are blocked, so that
 * showing values queues nothing. The angle bar and the angle edit are made to match each other
 * only when one of them is applied.
 */
#include "TWLayerMainTab.h"

#include "TGR32_CoreLayer.h"
#include "TWLocationEdits.h"
#include "TWPropertyDialog.h"
#include "TWPropertyRows.h"
#include "ZelValues.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TWLayerMainTab::TWLayerMainTab(QTabWidget* ATabs) : QObject(ATabs)
{
    FPage = new QWidget(ATabs);
    FPage->setObjectName(QStringLiteral("TabSheetMain"));
    auto* layout = new QVBoxLayout(FPage);
    auto* top = new QGridLayout;
    top->setColumnStretch(1, 1);
    FAlpha = TWPropertyRows::AddSlider(FPage, top, 0, QStringLiteral("Прозрачность"), QStringLiteral("Alpha"), 0, 255,
                                       1, 64, [this] { emit Changed(CodeAlpha); });
    layout->addLayout(top);

    FLocation = new TWLocationEdits(FPage);
    // The edit index 0..3 is added to CodeLeft: the width edit, index 2, gives code 102.
    connect(FLocation, &TWLocationEdits::Edited, this, [this](int AIndex) { emit Changed(CodeLeft + AIndex); });
    connect(FLocation, &TWLocationEdits::UnitsChanged, this, &TWLayerMainTab::UnitsChanged);
    layout->addWidget(FLocation);

    auto* rotation = new QGridLayout;
    rotation->setColumnStretch(1, 1);
    FAngle = TWPropertyRows::AddSlider(FPage, rotation, 0, QStringLiteral("Поворот"), QStringLiteral("Angle"), 0, 360,
                                       30, 90, [this] {
                                           // A drag is one change, queued when the bar is let go.
                                           if (!FAngle->isSliderDown())
                                               emit Changed(CodeAngleBar);
                                       });
    // Pressing the bar emits Held so the dialog's pending timer waits; the release emits the code
    // once for the whole drag.
    connect(FAngle, &QSlider::sliderPressed, this, &TWLayerMainTab::Held);
    connect(FAngle, &QSlider::sliderReleased, this, [this] { emit Changed(CodeAngleBar); });
    FAngleEdit = new QDoubleSpinBox(FPage);
    FAngleEdit->setObjectName(QStringLiteral("EditAngle"));
    FAngleEdit->setLocale(QLocale(QLocale::Russian)); // the comma, as everywhere in the program
    FAngleEdit->setRange(0, 360);
    FAngleEdit->setDecimals(1);
    FAngleEdit->setSingleStep(1);
    FAngleEdit->setSuffix(QStringLiteral("°"));
    // Keyboard tracking emits a change for each keystroke; the dialog's pause joins the typing of
    // a value such as 45 into one apply.
    FAngleEdit->setKeyboardTracking(true);
    connect(FAngleEdit, &QDoubleSpinBox::valueChanged, this, [this] { emit Changed(CodeAngleEdit); });
    rotation->addWidget(FAngleEdit, 1, 1, Qt::AlignLeft);
    layout->addLayout(rotation);
    layout->addStretch();
    ATabs->addTab(FPage, QStringLiteral("Основное"));
}

void TWLayerMainTab::Refresh(const TGR32_CoreLayer& ALayer, bool AFirst)
{
    // Only this object's signals are blocked: the controls still fire their handlers, but the
    // Changed those handlers emit is dropped.
    const QSignalBlocker block(this);
    if (AFirst)
        FLocation->SetPage(ALayer.Page(), true);
    FLocation->ShowLocation(ALayer.Location());
    FAlpha->setValue(ALayer.MasterAlpha());
    // A non-finite angle shows as 0, and others are clamped: 400 shows as 360, -10 as 0. The bar
    // takes the value rounded to an integer, while the edit keeps one decimal.
    const double angle = std::isfinite(ALayer.Angle()) ? std::clamp(double(ALayer.Angle()), 0.0, 360.0) : 0.0;
    FAngle->setValue(RoundInt(angle));
    FAngleEdit->setValue(angle);
}

bool TWLayerMainTab::Apply(int ACode, TGR32_CoreLayer& ALayer, std::optional<int>* ABad)
{
    switch (ACode) {
    case CodeAlpha: ALayer.SetMasterAlpha(FAlpha->value()); return true;
    case CodeAngleBar: {
        ALayer.SetAngle(float(FAngle->value()));
        // Blocking stops the edit's handler from queuing CodeAngleEdit back after the bar's value
        // was applied.
        const QSignalBlocker block(this);
        FAngleEdit->setValue(FAngle->value());
        return true;
    }
    case CodeAngleEdit: {
        ALayer.SetAngle(float(FAngleEdit->value()));
        // Blocking keeps the bar's handler from queuing CodeAngleBar, which would overwrite a
        // typed 45.5 with the bar's whole number.
        const QSignalBlocker block(this);
        FAngle->setValue(RoundInt(FAngleEdit->value()));
        return true;
    }
    default:
        if (ACode >= CodeLeft && ACode <= CodeHeight) {
            // A single FLocation->Apply compares all four edits with the layer, so any location
            // code applies every edit that changed.
            FLocation->Apply(ALayer, ABad);
            return true;
        }
        return false;
    }
}

void TWLayerMainTab::ApplyIn(TWPropertyDialog& ADialog, int ACode)
{
    std::optional<int> bad;
    // Without a layer nothing is applied and no hint is shown.
    if (ADialog.Layer())
        Apply(ACode, *ADialog.Layer(), &bad);
    if (bad)
        ADialog.ShowInvalidHint(FLocation->Edit(*bad));
}

void TWLayerMainTab::ConnectTo(TWPropertyDialog& ADialog, std::function<void(int)> AQueue)
{
    connect(this, &TWLayerMainTab::Changed, &ADialog, [AQueue](int ACode) { AQueue(ACode); });
    connect(this, &TWLayerMainTab::Held, &ADialog, &TWPropertyDialog::HoldChanges);
    // Edits typed in the old units are applied first; replacing their texts with the location in
    // the new units would otherwise drop them.
    connect(this, &TWLayerMainTab::UnitsChanged, &ADialog, [this, &ADialog] {
        ADialog.FlushPending();
        if (ADialog.Layer())
            FLocation->ShowLocation(ADialog.Layer()->Location());
    });
}
