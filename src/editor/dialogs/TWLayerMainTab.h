#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QSlider;
class QTabWidget;
class QWidget;
class TGR32_CoreLayer;
class TWLocationEdits;
class TWPropertyDialog;

// The "Основное" tab of the shape and clipart property dialogs: "Прозрачность" (0..255, page 1, ticks 64; code 106),
// the "Позиция" box (codes 100..103), the "Поворот" track bar (0..360, page 30, ticks 90; code 104, queued when the
// bar is let go, so that a drag is one change) and the angle edit ("°", 0..360; code 105). A change only emits
// Changed(code); the dialog applies it when its pause is over.
class TWLayerMainTab : public QObject
{
    Q_OBJECT
public:
    enum : int {
        CodeLeft = 100,
        CodeHeight = 103,
        CodeAngleBar = 104,
        CodeAngleEdit = 105,
        CodeAlpha = 106,
    };

    // Appends the tab to ATabs.
    explicit TWLayerMainTab(QTabWidget* ATabs);

    static bool IsCode(int ACode) { return ACode >= CodeLeft && ACode <= CodeAlpha; }
    // Every control from the layer; AFirst also takes the page's resolution and units.
    void Refresh(const TGR32_CoreLayer& ALayer, bool AFirst);
    // Applies a code to the layer; a position or size that is refused gives the index of its edit in ABad.
    bool Apply(int ACode, TGR32_CoreLayer& ALayer, std::optional<int>* ABad);
    // Apply to the dialog's layer, with the dialog's hint beside an edit whose value was refused.
    void ApplyIn(TWPropertyDialog& ADialog, int ACode);
    // The tab's signals to the dialog: changes through AQueue (which guards against refreshes), the held angle bar
    // stops the dialog's timer, a change of units applies what waits and shows the location again.
    void ConnectTo(TWPropertyDialog& ADialog, std::function<void(int)> AQueue);

    QWidget* Page() const { return FPage; }
    QSlider* AlphaBar() const { return FAlpha; }
    TWLocationEdits* Location() const { return FLocation; }
    QSlider* AngleBar() const { return FAngle; }
    QDoubleSpinBox* AngleEdit() const { return FAngleEdit; }

signals:
    void Changed(int ACode);
    // The angle bar is held down: what is pending waits until it is let go.
    void Held();
    void UnitsChanged();

private:
    QWidget* FPage = nullptr;
    QSlider* FAlpha = nullptr;
    TWLocationEdits* FLocation = nullptr;
    QSlider* FAngle = nullptr;
    QDoubleSpinBox* FAngleEdit = nullptr;
};
