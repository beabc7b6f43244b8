#pragma once

#include "TWPropertyRows.h"
#include "TZelShapeParams.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TGR32_Shape;

// The tabs "Геометрия", "Заливка" and "Эффекты" (contour) that the shape property dialog and the shape editor share:
// the builder's parameters, the fill (solid colour, gradient, texture) and the contour. The owner keeps the shape;
// a control change only emits Changed(code), and the owner applies the code to its shape when its pause is over
// (Apply reads the control's current state), then shows the shape again (Refresh, which emits nothing).
//
// Codes: 200, 201 the builder's parameters (TZelShapeParams); 300 solid fill, 301 its colour; 302 gradient fill, 303
// the chosen gradient; 304 texture fill, 305 the chosen texture file; 400 contour on/off, 401 its colour, 402 its
// style, 403 its width.
//
// The gradient and texture choices: the gradient catalogue's own browser is not there yet, so "Обзор" of the
// gradient offers the preset gradients of the "Gradients" folders (user's, then installation's), and "Обзор" of the
// texture an image file; a file that cannot be read as a picture is refused with a message and changes nothing.
class TWShapeTabs : public QObject
{
    Q_OBJECT
public:
    // What asks the user; the system's dialogs unless replaced (tests).
    struct TUi {
        TWPropertyRows::TChooseColor ChooseColor;
        // A gradient preset file (".son"), or empty for none.
        std::function<QString(QWidget* AParent)> ChooseGradient;
        // A picture file, or empty for none; ACurrent is the texture now used.
        std::function<QString(QWidget* AParent, const QString& ACurrent)> ChooseTexture;
    };

    enum : int {
        CodeSolid = 300,
        CodeSolidColor = 301,
        CodeGradient = 302,
        CodeGradientChoose = 303,
        CodeTexture = 304,
        CodeTextureChoose = 305,
        CodeConture = 400,
        CodeContureColor = 401,
        CodeContureType = 402,
        CodeContureWidth = 403,
    };

    // Appends the three tabs to ATabs; their widgets belong to ATabs.
    explicit TWShapeTabs(QTabWidget* ATabs);

    static bool IsCode(int ACode);
    void SetUi(TUi AUi) { FUi = std::move(AUi); }
    TUi& Ui() { return FUi; }

    // Every control from the shape; the geometry tab shows only for a builder with parameters.
    void Refresh(const TGR32_Shape& AShape);
    // Applies one code from the controls. False for a code that is not one of these tabs'.
    bool Apply(int ACode, TGR32_Shape& AShape);

    // The "Эффекты" page's layout, for the property dialog's shadow group below the contour.
    QVBoxLayout* EffectsLayout() const { return FEffectsLayout; }
    QWidget* GeometryPage() const { return FGeometryPage; }
    QWidget* FillPage() const { return FFillPage; }
    QWidget* EffectsPage() const { return FEffectsPage; }
    bool GeometryVisible() const;
    TZelShapeParams::TGeometry Geometry() const { return FGeometry; }

    QSlider* BeamCountBar() const { return FBeamCount; }
    QSlider* BeamLengthBar() const { return FBeamLength; }
    QComboBox* TriangleTypeBox() const { return FTriangleType; }
    QCheckBox* RoundedBox() const { return FRounded; }
    QSlider* RadiusBar() const { return FRadius; }
    QSlider* ArrowWidthBar() const { return FArrowWidth; }
    QSlider* ArrowHeightBar() const { return FArrowHeight; }
    QRadioButton* SolidRadio() const { return FSolid; }
    QRadioButton* GradientRadio() const { return FGradient; }
    QRadioButton* TextureRadio() const { return FTexture; }
    QPushButton* SolidColorButton() const { return FSolidButton; }
    QPushButton* GradientButton() const { return FGradientButton; }
    QPushButton* TextureButton() const { return FTextureButton; }
    QLabel* TextureLabel() const { return FTextureName; }
    QCheckBox* ContureBox() const { return FConture; }
    QPushButton* ContureColorButton() const { return FContureButton; }
    QComboBox* ContureTypeBox() const { return FContureType; }
    QSlider* ContureWidthBar() const { return FContureWidth; }

    // The gradient presets offered by "Обзор": the ".son" files of every "Gradients" folder, user's first.
    static QStringList GradientPresets();

signals:
    void Changed(int ACode);

private:
    void BuildGeometry();
    void BuildFill();
    void BuildEffects();
    void EnableFillRows();
    void ChooseGradient();
    void ChooseTexture();

    QTabWidget* FTabs;
    TUi FUi;
    TZelShapeParams::TGeometry FGeometry = TZelShapeParams::sgNone;
    QString FPendingGradient;
    QString FPendingTexture;
    QWidget* FGeometryPage = nullptr;
    QWidget* FFillPage = nullptr;
    QWidget* FEffectsPage = nullptr;
    QVBoxLayout* FEffectsLayout = nullptr;
    QStackedWidget* FGeometryPanels = nullptr;
    QSlider* FBeamCount = nullptr;
    QSlider* FBeamLength = nullptr;
    QComboBox* FTriangleType = nullptr;
    QCheckBox* FRounded = nullptr;
    QSlider* FRadius = nullptr;
    QSlider* FArrowWidth = nullptr;
    QSlider* FArrowHeight = nullptr;
    QRadioButton* FSolid = nullptr;
    QRadioButton* FGradient = nullptr;
    QRadioButton* FTexture = nullptr;
    QLabel* FSolidSwatch = nullptr;
    QPushButton* FSolidButton = nullptr;
    QLabel* FGradientSwatch = nullptr;
    QPushButton* FGradientButton = nullptr;
    QLabel* FTextureName = nullptr;
    QPushButton* FTextureButton = nullptr;
    QCheckBox* FConture = nullptr;
    QLabel* FContureSwatch = nullptr;
    QPushButton* FContureButton = nullptr;
    QComboBox* FContureType = nullptr;
    QSlider* FContureWidth = nullptr;
};
