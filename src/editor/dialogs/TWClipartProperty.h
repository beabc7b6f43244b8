#pragma once

#include "TWPropertyDialog.h"
#include "TWPropertyRows.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TGR32_ClipartLayer;
class TWLayerMainTab;
class TWShadowGroup;

// "Свойства рисунка": a clipart layer's opacity, position and size, rotation ("Основное"), its mask switch
// ("Оформление": "Использовать маску" is enabled only when the clipart has a mask, otherwise "(маска не выбрана)"
// shows) and its soft shadow ("Эффекты"). Changes apply 500 ms after the last one, everything waiting in one go,
// inside the dialog's one history change; closing in any way applies what still waits first.
class TWClipartProperty : public TWPropertyDialog
{
    Q_OBJECT
public:
    static constexpr int DelayMs = 500;
    static constexpr int CodeMask = 200;
    // Change codes of the soft shadow: on/off, colour, length, softness, angle.
    static constexpr int CodeShadow = 300;

    explicit TWClipartProperty(TGR32_CoreProject& AProject, QWidget* AParent = nullptr);
    ~TWClipartProperty() override;

    bool ExecuteShow(TGR32_ClipartLayer& ALayer);
    void SetAllowMirror(bool AValue);
    // Whether a clipart has a mask picture to switch.
    static bool HasMask(const TGR32_ClipartLayer& ALayer);

    QTabWidget* PageControl() const { return FPageControl; }
    TWLayerMainTab& MainTab() const { return *FMain; }
    TWShadowGroup& Shadow() const { return *FShadow; }
    QCheckBox* MaskBox() const { return FMask; }
    QLabel* NoMaskLabel() const { return FNoMask; }
    TWPropertyRows::TChooseColor& ChooseColor() { return FChooseColor; }

protected:
    void ApplyChange(int ACode) override;
    void ExecuteRefresh(bool AFirst) override;

private:
    TGR32_ClipartLayer& Clipart() const;
    void Changed(int ACode);

    TWPropertyRows::TChooseColor FChooseColor;
    QTabWidget* FPageControl = nullptr;
    TWLayerMainTab* FMain = nullptr;
    QCheckBox* FMask = nullptr;
    QLabel* FNoMask = nullptr;
    TWShadowGroup* FShadow = nullptr;
};
