#pragma once

#include "TWPropertyDialog.h"

#include <QColor>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TGR32_TextLayer;
class TWLocationEdits;

// "Свойства текста": the words, font, size, bold and italic, alignment, line spacing, fill, contour, shadow, opacity,
// rotation and place of a text layer, live on the page while the dialog is open and one undo step on OK.
//
// Changes wait 500 ms and then every pending one is applied in one go; bold, italic and alignment apply at once and
// hand the focus back to the words. The size box shows round(height × 14 / 49) and rescales the layer about its
// centre; a size outside 1..100 is put back in the box and not applied. A width or height above 10000 pixels is put
// back as 10000 (in the chosen units), a negative one as 0, each with the "Недопустимое значение" hint.
//
// The gradient is chosen among the gradient presets ("Gradients" folders) from a menu, the texture is any picture
// file; tests answer the colour, texture and gradient choices through the hooks below.
class TWTextProperty : public TWPropertyDialog
{
    Q_OBJECT

public:
    enum TTab { ttMain = 0, ttStyle = 1, ttFill = 2, ttEffects = 3 };

    // Change codes.
    enum : int {
        tcLeft = 100, tcTop = 101, tcWidth = 102, tcHeight = 103, tcAngleBar = 104, tcAngleEdit = 105, tcAlpha = 106,
        tcText = 200, tcFont = 201, tcBold = 202, tcItalic = 203, tcLeftAlign = 204, tcCenterAlign = 205,
        tcRightAlign = 206, tcSpacing = 207,
        tcSolid = 300, tcSolidColor = 301, tcGradient = 302, tcGradientChoose = 303, tcTexture = 304,
        tcTextureChoose = 305,
        tcContour = 400, tcContourColor = 401, tcContourWidth = 402, tcShadow = 403, tcShadowColor = 404,
        tcShadowLength = 405, tcShadowSmooth = 406, tcShadowAngle = 407, tcSize = 409
    };
    // The size box's tag: shown size = round(height × SizeTag / 49).
    static constexpr int SizeTag = 14;
    static int ShownSize(double AHeight);

    explicit TWTextProperty(TGR32_CoreProject& AProject, QWidget* AParent = nullptr);
    ~TWTextProperty() override;

    // Modal on the "Стиль" tab, or on ATab when it is one of this dialog's tabs. True when confirmed.
    bool ExecuteShow(TGR32_TextLayer& ALayer, int ATab = -1);
    // Begin plus the tab, for tests that drive the dialog without its event loop.
    void BeginShow(TGR32_TextLayer& ALayer, int ATab = -1);

    // "Сохранить стиль": what is pending is applied, then the layer's look is added to the user's styles. True when
    // saved.
    bool SaveStyle();

    // Test hooks: while set they answer instead of the dialogs (nothing = cancelled).
    static std::function<std::optional<QColor>(const QColor& ACurrent)>& ColorChooser();
    static std::function<QString(const QString& ACurrent)>& TextureChooser();
    // The gradient presets offered (full paths), installation's then user's.
    static QStringList GradientPresets();
    // Applies a preset as the gradient's "Обзор" menu does.
    void ChooseGradient(const QString& AFile);

    QTabWidget* Tabs() const { return FTabs; }
    QSlider* AlphaBar() const { return FAlpha; }
    QSlider* AngleBar() const { return FAngleBar; }
    QDoubleSpinBox* AngleEdit() const { return FAngleEdit; }
    TWLocationEdits* Location() const { return FLocation; }
    QPlainTextEdit* Memo() const { return FMemo; }
    QComboBox* FontBox() const { return FFont; }
    QSpinBox* SizeBox() const { return FSize; }
    QToolButton* BoldButton() const { return FBold; }
    QToolButton* ItalicButton() const { return FItalic; }
    QToolButton* AlignButton(int AIndex) const { return FAlign[AIndex]; }
    QSlider* SpacingBar() const { return FSpacing; }
    QRadioButton* SolidRadio() const { return FSolid; }
    QRadioButton* GradientRadio() const { return FGradient; }
    QRadioButton* TextureRadio() const { return FTexture; }
    QPushButton* SolidColorButton() const { return FSolidColor; }
    QPushButton* GradientButton() const { return FGradientButton; }
    QPushButton* TextureButton() const { return FTextureButton; }
    QCheckBox* ContourCheck() const { return FContour; }
    QPushButton* ContourColorButton() const { return FContourColor; }
    QSlider* ContourWidthBar() const { return FContourWidth; }
    QCheckBox* ShadowCheck() const { return FShadow; }
    QPushButton* ShadowColorButton() const { return FShadowColor; }
    QSlider* ShadowLengthBar() const { return FShadowLength; }
    QSlider* ShadowSmoothBar() const { return FShadowSmooth; }
    QSlider* ShadowAngleBar() const { return FShadowAngle; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* SaveStyleButton() const { return FSaveStyle; }

protected:
    void ApplyChange(int ACode) override;
    void ExecuteRefresh(bool AFirst) override;
    void BeforeFinish(bool AOk) override;

private:
    TGR32_TextLayer* TextLayer() const;
    void BuildMainTab();
    void BuildStyleTab();
    void BuildFillTab();
    void BuildEffectsTab();
    void RefreshFonts();
    void ApplyNow(int ACode);
    void ApplySize();
    void ApplyLocation(int ACode);
    void ChooseColor(int ACode, const QColor& ACurrent);
    void ChooseTexture();
    void EnableFillRows();
    static void ShowSwatch(QPushButton* AButton, const QColor& AColor);

    QTabWidget* FTabs = nullptr;
    QSlider* FAlpha = nullptr;
    QSlider* FAngleBar = nullptr;
    QDoubleSpinBox* FAngleEdit = nullptr;
    TWLocationEdits* FLocation = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QComboBox* FFont = nullptr;
    QSpinBox* FSize = nullptr;
    QToolButton* FBold = nullptr;
    QToolButton* FItalic = nullptr;
    QToolButton* FAlign[3] = {};
    QSlider* FSpacing = nullptr;
    QRadioButton* FSolid = nullptr;
    QRadioButton* FGradient = nullptr;
    QRadioButton* FTexture = nullptr;
    QLabel* FSolidLabel = nullptr;
    QLabel* FGradientLabel = nullptr;
    QLabel* FTextureLabel = nullptr;
    QPushButton* FSolidColor = nullptr;
    QPushButton* FGradientButton = nullptr;
    QPushButton* FTextureButton = nullptr;
    QCheckBox* FContour = nullptr;
    QPushButton* FContourColor = nullptr;
    QSlider* FContourWidth = nullptr;
    QCheckBox* FShadow = nullptr;
    QPushButton* FShadowColor = nullptr;
    QSlider* FShadowLength = nullptr;
    QSlider* FShadowSmooth = nullptr;
    QSlider* FShadowAngle = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FSaveStyle = nullptr;
    // Chosen in a dialog, applied by the code's tick.
    std::map<int, QColor> FChosenColor;
    QString FChosenTexture;
    QString FChosenGradient;
    // The texture file at opening: the texture is no step of the history, so Cancel puts it back itself.
    QString FTextureAtStart;
    // The size last shown for the layer's height.
    int FShownSize = 0;
    bool FKeepEdits = false;
};
