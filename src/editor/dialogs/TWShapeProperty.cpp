/*
 * Shows and edits a shape layer in three parts that share one pause and queue: the main tab, the
 * shape tabs, and the shadow group placed on the effects page. Each part's Changed signal goes to
 * Changed, which queues the code. When the pause ends, the base dialog calls ApplyChange, which
 * sends the code to the part that owns it. ExecuteRefresh loads all three parts from the layer.
 * BeginShow picks the tab and ExecuteShow runs the dialog, and both work only after Begin has been
 * called.
 */
#include "TWShapeProperty.h"

#include "TGR32_CoreLayer.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"
#include "TLangWidgets.h"
#include "TWLayerMainTab.h"
#include "TWLocationEdits.h"
#include "TWShadowGroup.h"
#include "TWShapeTabs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TWShapeProperty::TWShapeProperty(TGR32_CoreProject& AProject, QWidget* AParent)
    : TWPropertyDialog(AProject, DelayMs, AParent), FChooseColor(TWPropertyRows::DefaultChooseColor())
{
    setObjectName(QStringLiteral("WShapeProperty"));
    setWindowTitle(QStringLiteral("Свойства фигуры"));
    // The codes do not depend on each other's order: one pause applies all that waits.
    SetApplyAllAtOnce(true);

    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FMain = new TWLayerMainTab(FPageControl);
    FShapeTabs = new TWShapeTabs(FPageControl);
    // The lambda calls FChooseColor when it runs, not when it is built. A picker later placed
    // through ChooseColor() therefore reaches the fill and contour rows as well as the shadow
    // group, which holds a pointer to the same member.
    FShapeTabs->Ui().ChooseColor = [this](QWidget* AParent, const QColor& AInitial) {
        return FChooseColor(AParent, AInitial);
    };
    FShadow = new TWShadowGroup(FShapeTabs->EffectsPage(), CodeShadow, &FChooseColor);
    // BuildEffects left the contour box at index 0 and a stretch after it. Index 1 puts the shadow
    // box below the contour and above the stretch.
    FShapeTabs->EffectsLayout()->insertWidget(1, FShadow->Box());

    FMain->ConnectTo(*this, [this](int ACode) { Changed(ACode); });
    connect(FShapeTabs, &TWShapeTabs::Changed, this, &TWShapeProperty::Changed);
    connect(FShadow, &TWShadowGroup::Changed, this, &TWShapeProperty::Changed);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPageControl, 1);
    TWPropertyRows::AddOkCancel(this, layout);
    TLangWidgets().TranslateForm(this);
}

TWShapeProperty::~TWShapeProperty() = default;

void TWShapeProperty::SetAllowMirror(bool AValue)
{
    FMain->Location()->SetAllowNegative(AValue);
}

TGR32_ShapeLayer& TWShapeProperty::ShapeLayer() const
{
    return *static_cast<TGR32_ShapeLayer*>(Layer());
}

void TWShapeProperty::BeginShow(TGR32_ShapeLayer& ALayer, int ATab)
{
    Begin(ALayer);
    // A tab that is out of range or hidden falls back to TabMain. For example, ATab 1 on a shape
    // whose geometry tab is hidden opens "Основное".
    const bool shown = ATab >= 0 && ATab < FPageControl->count() && FPageControl->isTabVisible(ATab);
    FPageControl->setCurrentIndex(shown ? ATab : TabMain);
}

bool TWShapeProperty::ExecuteShow(TGR32_ShapeLayer& ALayer, int ATab)
{
    BeginShow(ALayer, ATab);
    return Finish(exec() == QDialog::Accepted);
}

void TWShapeProperty::Changed(int ACode)
{
    // Codes raised while controls are being filled, or while the dialog is not active, are
    // dropped, so showing a layer queues no changes.
    if (!Refreshing() && Active())
        QueueChange(ACode);
}

void TWShapeProperty::ApplyChange(int ACode)
{
    TGR32_ShapeLayer& layer = ShapeLayer();
    // Main-tab and shadow codes are checked first. Every other code goes to the shape tabs, whose
    // false result for a code that isn't theirs is ignored here.
    if (TWLayerMainTab::IsCode(ACode)) {
        FMain->ApplyIn(*this, ACode);
    } else if (FShadow->IsCode(ACode)) {
        FShadow->Apply(ACode, layer.Shadow());
    } else {
        FShapeTabs->Apply(ACode, layer.LayerShape());
    }
}

void TWShapeProperty::ExecuteRefresh(bool AFirst)
{
    TGR32_ShapeLayer& layer = ShapeLayer();
    FMain->Refresh(layer, AFirst);
    FShapeTabs->Refresh(layer.LayerShape());
    FShadow->Refresh(layer.Shadow());
}
