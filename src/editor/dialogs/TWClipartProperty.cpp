/*
 * Property dialog of a clipart layer with three tabs: the common layer tab, a mask check and a
 * shadow group. Each widget edit reaches Changed with a code, which is queued unless the dialog is
 * refreshing or inactive. ApplyChange later writes that code's value into the layer, and
 * ExecuteRefresh fills the widgets from it. ExecuteShow brackets the modal run with Begin and
 * Finish.
 */
#include "TWClipartProperty.h"

#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_SoftShadow.h"
#include "TLangWidgets.h"
#include "TWLayerMainTab.h"
#include "TWLocationEdits.h"
#include "TWShadowGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TWClipartProperty::TWClipartProperty(TGR32_CoreProject& AProject, QWidget* AParent)
    : TWPropertyDialog(AProject, DelayMs, AParent), FChooseColor(TWPropertyRows::DefaultChooseColor())
{
    setObjectName(QStringLiteral("WClipartProperty"));
    setWindowTitle(QStringLiteral("Свойства рисунка"));
    SetApplyAllAtOnce(true);

    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FMain = new TWLayerMainTab(FPageControl);

    auto* decor = new QWidget(FPageControl);
    decor->setObjectName(QStringLiteral("TabSheetDecor"));
    auto* decorLayout = new QVBoxLayout(decor);
    FMask = new QCheckBox(QStringLiteral("Использовать маску"), decor);
    FMask->setObjectName(QStringLiteral("CheckBoxMask"));
    FNoMask = new QLabel(QStringLiteral("(маска не выбрана)"), decor);
    FNoMask->setObjectName(QStringLiteral("LabelNoMask"));
    decorLayout->addWidget(FMask);
    decorLayout->addWidget(FNoMask);
    decorLayout->addStretch();
    FPageControl->addTab(decor, QStringLiteral("Оформление"));

    auto* effects = new QWidget(FPageControl);
    effects->setObjectName(QStringLiteral("TabSheetEffects"));
    auto* effectsLayout = new QVBoxLayout(effects);
    // The group keeps FChooseColor's address, so that member must live as long as the group does.
    FShadow = new TWShadowGroup(effects, CodeShadow, &FChooseColor);
    effectsLayout->addWidget(FShadow->Box());
    effectsLayout->addStretch();
    FPageControl->addTab(effects, QStringLiteral("Эффекты"));

    // The main tab, the mask check and the shadow group all funnel into Changed with their own
    // codes.
    FMain->ConnectTo(*this, [this](int ACode) { Changed(ACode); });
    connect(FMask, &QCheckBox::toggled, this, [this] { Changed(CodeMask); });
    connect(FShadow, &TWShadowGroup::Changed, this, &TWClipartProperty::Changed);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPageControl, 1);
    TWPropertyRows::AddOkCancel(this, layout);
    TLangWidgets().TranslateForm(this);
}

TWClipartProperty::~TWClipartProperty() = default;

bool TWClipartProperty::HasMask(const TGR32_ClipartLayer& ALayer)
{
    // A layer counts as masked only when its mask has a name.
    return !ALayer.Mask().Name().isEmpty();
}

void TWClipartProperty::SetAllowMirror(bool AValue)
{
    // Lets the location edits accept negative values.
    FMain->Location()->SetAllowNegative(AValue);
}

TGR32_ClipartLayer& TWClipartProperty::Clipart() const
{
    // The cast holds only while Begin was given a clipart layer, as ExecuteShow does.
    return *static_cast<TGR32_ClipartLayer*>(Layer());
}

bool TWClipartProperty::ExecuteShow(TGR32_ClipartLayer& ALayer)
{
    Begin(ALayer);
    // The dialog always opens on its first tab.
    FPageControl->setCurrentIndex(0);
    return Finish(exec() == QDialog::Accepted);
}

void TWClipartProperty::Changed(int ACode)
{
    // Skips changes caused by ExecuteRefresh filling widgets, and any made while the dialog is not
    // active.
    if (!Refreshing() && Active())
        QueueChange(ACode);
}

void TWClipartProperty::ApplyChange(int ACode)
{
    TGR32_ClipartLayer& layer = Clipart();
    if (TWLayerMainTab::IsCode(ACode)) {
        FMain->ApplyIn(*this, ACode);
    } else if (ACode == CodeMask) {
        // Without a mask the check box is disabled and the layer's mask flag is left as it is.
        if (HasMask(layer))
            layer.SetMaskEnable(FMask->isChecked());
    } else {
        // Every code that is neither a main-tab code nor CodeMask is handed to the shadow group.
        FShadow->Apply(ACode, layer.Shadow());
    }
}

void TWClipartProperty::ExecuteRefresh(bool AFirst)
{
    TGR32_ClipartLayer& layer = Clipart();
    FMain->Refresh(layer, AFirst);
    const bool mask = HasMask(layer);
    FMask->setEnabled(mask);
    // Shown unchecked when there is no mask, even if the layer's flag is set.
    FMask->setChecked(mask && layer.MaskEnable());
    FNoMask->setVisible(!mask);
    FShadow->Refresh(layer.Shadow());
}
