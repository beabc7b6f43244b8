#pragma once

#include "TWPropertyDialog.h"

#include <QColor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TGR32_PictureLayer;
class TGR32_Shape;
class TWLocationEdits;

enum TWPicturePropertyActivePage { ppapDefault, ppapShape };

// "Свойства изображения": opacity, rotation, position and size, auto crop and tone of a photo layer ("Основное"),
// its frame and mask switches ("Оформление"), contour and shadow ("Эффекты") and its outline shape ("Форма слоя").
// Every control queues its change code (TWPropertyDialog); the outline shape's parameters have a timer of their own.
class TWPictureProperty : public TWPropertyDialog
{
    Q_OBJECT
public:
    // Change codes of the controls.
    enum TCode {
        pcLeft = 100, pcTop = 101, pcWidth = 102, pcHeight = 103, pcAngleBar = 104, pcAngleEdit = 105, pcAlpha = 106,
        pcAutoCrop = 107,
        pcMask = 200, pcFrame = 201, pcFrameSize = 202,
        pcContour = 300, pcContourColor = 301, pcContourExt = 302, pcContourWidth = 303, pcContourLeft = 304,
        pcContourTop = 305, pcContourRight = 306, pcContourBottom = 307, pcShadow = 308, pcShadowColor = 309,
        pcShadowLength = 310, pcShadowSmooth = 311, pcShadowAngle = 312, pcBrightness = 313, pcContrast = 314,
        pcSaturation = 315, pcAutoContrast = 316,
    };
    // The colour chooser (the program's colour dialog unless replaced, as tests do).
    using TChooseColor = std::function<std::optional<QColor>(QWidget* AParent, const QColor& AInitial)>;

    explicit TWPictureProperty(TGR32_CoreProject& AProject, QWidget* AParent = nullptr);
    ~TWPictureProperty() override;

    // Runs the dialog on ALayer: true when confirmed.
    bool ExecuteShow(TGR32_PictureLayer& ALayer, TWPicturePropertyActivePage AActivePage);
    // The first half of ExecuteShow (tests: then change widgets, TickNow or FlushPending, Finish).
    void BeginShow(TGR32_PictureLayer& ALayer, TWPicturePropertyActivePage AActivePage);
    // Width and height may be negative (mirroring) only when the editing surface allows it.
    void SetAllowMirror(bool AValue);
    void SetChooseColor(TChooseColor AValue) { FChooseColor = std::move(AValue); }

    // The shapes of the base folder's "LayerShape" (a picture with a ".son" of the same name beside it each):
    // the pictures' paths, in name order.
    static QStringList ShapePictures();

    // Controls, for tests and the language files.
    QTabWidget* Tabs() const { return FTabs; }
    QSlider* Slider(int ACode) const;
    QCheckBox* Check(int ACode) const;
    QDoubleSpinBox* AngleEdit() const { return FAngleEdit; }
    TWLocationEdits* Location() const { return FLocation; }
    QPushButton* ColorButton(int ACode) const;
    QListWidget* ShapeList() const { return FShapeList; }
    QSlider* RadiusBar() const { return FRadius; }
    QSlider* BevelBar() const { return FBevel; }
    QSlider* BeamLengthBar() const { return FBeamLength; }
    QSlider* BeamCountBar() const { return FBeamCount; }
    QWidget* RoundPanel() const { return FRoundPanel; }
    QWidget* BevelPanel() const { return FBevelPanel; }
    QWidget* StarPanel() const { return FStarPanel; }
    QWidget* ContourSides() const { return FContourSides; }
    QLabel* FrameNone() const { return FFrameNone; }
    QLabel* MaskNone() const { return FMaskNone; }
    QTimer& ShapeTimer() { return FShapeTimer; }
    // The shape timer's tick now (tests).
    void TickShapeNow();
    // Selects the shape browser's item as a click does.
    void ChooseShape(int ARow);

protected:
    void ApplyChange(int ACode) override;
    void ExecuteRefresh(bool AFirst) override;
    void BeforeFinish(bool AOk) override;

private:
    struct TShapeItem;

    TGR32_PictureLayer& Picture() const;
    void BuildMainTab();
    void BuildDecorTab();
    void BuildEffectsTab();
    void BuildShapeTab();
    QSlider* AddSlider(QWidget* AParent, int ACode, int AMin, int AMax, int APage, int ATicks, const char* AName);
    QCheckBox* AddCheck(QWidget* AParent, int ACode, const QString& ACaption, const char* AName);
    QPushButton* AddColorButton(QWidget* AParent, int ACode, const char* AName);
    void ChooseColor(int ACode);
    static void PaintSwatch(QPushButton* AButton, const QColor& AColor);
    void LoadShapes();
    void ShapeClicked(QListWidgetItem* AItem);
    void ApplyShapeParameters();
    void RefreshShape();
    void SetSlider(int ACode, int AValue, bool AEnabled = true);

    TWLocationEdits* FLocation = nullptr;
    QTabWidget* FTabs = nullptr;
    QDoubleSpinBox* FAngleEdit = nullptr;
    std::vector<std::pair<int, QSlider*>> FSliders;
    std::vector<std::pair<int, QCheckBox*>> FChecks;
    std::vector<std::pair<int, QPushButton*>> FColorButtons;
    QLabel* FFrameNone = nullptr;
    QLabel* FMaskNone = nullptr;
    QWidget* FContourSides = nullptr;
    QWidget* FContourSingle = nullptr;
    QWidget* FShadowBox = nullptr;
    QListWidget* FShapeList = nullptr;
    std::vector<std::unique_ptr<TShapeItem>> FShapes;
    QListWidgetItem* FShapeSelected = nullptr;
    QWidget* FRoundPanel = nullptr;
    QWidget* FBevelPanel = nullptr;
    QWidget* FStarPanel = nullptr;
    QSlider* FRadius = nullptr;
    QSlider* FBevel = nullptr;
    QSlider* FBeamLength = nullptr;
    QSlider* FBeamCount = nullptr;
    QTimer FShapeTimer;
    TChooseColor FChooseColor;
    bool FAllowMirror = false;
};
