#pragma once

#include "TWPropertyDialog.h"
#include "TWPropertyRows.h"

class QTabWidget;
class TGR32_ShapeLayer;
class TWLayerMainTab;
class TWShadowGroup;
class TWShapeTabs;

// "Свойства фигуры": a shape layer's opacity, position and size, rotation (tab 0 "Основное"), its builder's
// parameters (tab 1 "Геометрия", shown only for a builder that has some), fill (tab 2 "Заливка") and contour and
// soft shadow (tab 3 "Эффекты"). Changes apply 500 ms after the last one, everything waiting in one go, inside the
// dialog's one history change; closing in any way applies what still waits first (OK keeps it, Cancel undoes it).
class TWShapeProperty : public TWPropertyDialog
{
    Q_OBJECT
public:
    static constexpr int DelayMs = 500;
    enum : int { TabMain = 0, TabGeometry = 1, TabFill = 2, TabEffects = 3 };
    // Change codes of the soft shadow: on/off, colour, length, softness, angle.
    static constexpr int CodeShadow = 404;

    explicit TWShapeProperty(TGR32_CoreProject& AProject, QWidget* AParent = nullptr);
    ~TWShapeProperty() override;

    // Opens on ATab when it is a tab that shows (the fill's "Цвет и заливка" asks for 2), else on "Основное".
    // True when confirmed.
    bool ExecuteShow(TGR32_ShapeLayer& ALayer, int ATab = -1);
    // Begin and the tab: ExecuteShow without its exec() and Finish (tests).
    void BeginShow(TGR32_ShapeLayer& ALayer, int ATab = -1);
    // Negative widths and heights mirror the layer: taken only when the editing surface allows mirroring.
    void SetAllowMirror(bool AValue);

    QTabWidget* PageControl() const { return FPageControl; }
    TWLayerMainTab& MainTab() const { return *FMain; }
    TWShapeTabs& ShapeTabs() const { return *FShapeTabs; }
    TWShadowGroup& Shadow() const { return *FShadow; }
    TWPropertyRows::TChooseColor& ChooseColor() { return FChooseColor; }

protected:
    void ApplyChange(int ACode) override;
    void ExecuteRefresh(bool AFirst) override;

private:
    TGR32_ShapeLayer& ShapeLayer() const;
    void Changed(int ACode);

    TWPropertyRows::TChooseColor FChooseColor;
    QTabWidget* FPageControl = nullptr;
    TWLayerMainTab* FMain = nullptr;
    TWShapeTabs* FShapeTabs = nullptr;
    TWShadowGroup* FShadow = nullptr;
};
