#pragma once

#include "TCollageMask.h"
#include "TCollageWizardSettings.h"
#include "TGR32_CollageEffect.h"
#include "TGR32_CollageGridGenerate.h"
#include "TGR32_CollageMaskGenerate.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSettings;
class QSlider;
class QSpinBox;
class QStackedWidget;
class TCollageThumbnails;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_ZelProjectView;
class TWCollagePhotoList;

enum TWizardGenerateCollageType { wgcUnknown, wgcGrid, wgcPicture, wgcSpiral, wgcMask, wgcText };
enum TOwnerCallType { owcMainMenu, owcTemplateView };

// The collage generator: the user picks the kind (grid, mask picture, word), a stored layout, the settings, the
// photos and the border and shadow, watches the preview and presses "Готово"; the page then gets the photo layers as
// one undo step.
//
// Everything is laid out on a preview project of its own (the view on the right, one page of the user's page
// format); the user's project is touched only by "Готово", which copies the preview's layers (and, for mask and
// text collages, the chosen background) onto the active page through ApplyCollage. "Отмена" leaves it as it was.
//
// Pages (one stack, moved through with "Назад" and "Далее"): kind → templates of "Collage/Grid" → grid settings →
// photos → border and shadow, for a grid; kind → templates of "Collage/Mask" → photos → mask settings, for a mask;
// kind → word → photos → mask settings, for a text. A change of a setting lays the preview out again after a short
// pause (PreviewDelayMs), so that a slider's drag does not lay out at every step; border and shadow changes of a
// grid are put on the existing layers without a new layout, so the photos keep their places (and a shuffle its
// order). The preview's photo layers show screen-sized stand-ins of the photos (made with the thumbnails), so that a
// layout and its repaint stay well within 200 ms of the change; "Готово" gives the user's layers the photos
// themselves.
//
// The remembered values ("Wzrd_…" of the settings) are read when the dialog is made and those of the applied kind
// written by "Готово".
class TWWizardGenerateCollage : public QDialog
{
    Q_OBJECT
public:
    enum TPage { wpKind, wpTemplate, wpGrid, wpPhotos, wpEffect, wpMask, wpText };
    static constexpr int PreviewDelayMs = 50;

    // AProject is the user's project (its active page receives the collage); ASettings holds the remembered values.
    TWWizardGenerateCollage(TGR32_CoreProject& AProject, QSettings& ASettings, QWidget* AParent = nullptr);
    ~TWWizardGenerateCollage() override;

    // Opens the dialog on AProject's active page, its photo list pre-filled with the page's photos, and runs it;
    // true when a collage was applied. Without an active page it says so and returns false.
    static bool Execute(QWidget* AParent, TGR32_CoreProject& AProject);
    // Runs the dialog modally; true when a collage was applied.
    bool ExecuteShow();

    // The photos of a page the dialog starts with: from the topmost layer down, at most the 100 topmost layers
    // looked at and 100 photos taken; deleted, hidden and non-photo layers and empty photo slots skipped.
    static QStringList PagePhotos(const TGR32_CorePage& APage);

    TOwnerCallType OwnerCallType = owcMainMenu;

    // The kind (chosen on the first page).
    TWizardGenerateCollageType Types() const { return FTypes; }
    void SetTypes(TWizardGenerateCollageType AType);
    TPage CurrentPage() const;
    // "Далее" and "Назад" (nothing when the button is disabled).
    void Next();
    void Back();
    // "Готово": applies the collage and closes the dialog; false (and the dialog stays) when there is nothing to
    // apply.
    bool Finish();

    // Deletes the chosen template (its picture, and a grid template's tag file) after asking; only the user's own
    // templates can be deleted. True when deleted.
    bool DeleteTemplate();

    // Lays the preview out now (instead of after the pause).
    void RegeneratePreview();
    bool PreviewPending() const { return FPreviewTimer.isActive(); }
    // The preview project and its page; the photo layers of the last layout.
    TGR32_CoreProject& PreviewProject() const;
    TGR32_CorePage* PreviewPage() const;
    int PreviewCount() const { return FPreviewCount; }
    // Layers added to the user's page by the last "Готово".
    int AppliedCount() const { return FAppliedCount; }

    const TGR32_CollageGridGenerate& GridProp() const { return FGridProp; }
    const TGR32_CollageMaskGenerate& MaskProp() const { return FMaskProp; }
    const TGR32_CollageEffect& Effect() const { return FEffect; }
    QStringList FileList() const { return FFileList; }
    QString MaskName() const { return Fmaskname; }

    // Controls, for tests and the language texts.
    TWCollagePhotoList* PhotoList() const { return FPhotoList; }
    QListWidget* TemplateList() const { return FTemplates; }
    TCollageThumbnails& TemplateThumbnails() const { return *FTemplateThumbnails; }
    TGR32_ZelProjectView* PreviewView() const { return FView; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* BackButton() const { return FBack; }
    QPushButton* FinishButton() const { return FFinish; }
    QCheckBox* ClearPreviousBox() const { return FClearPrevious; }
    QLabel* PhotoCountLabel() const { return FPhotoCount; }
    QLabel* PreviewNoteLabel() const { return FPreviewNote; }
    QSpinBox* ColumnsSpin() const { return FColumns; }
    QSpinBox* RowsSpin() const { return FRows; }
    QDoubleSpinBox* MarginSpin() const { return FMargin; }
    QDoubleSpinBox* SpacingSpin() const { return FSpacing; }
    QCheckBox* CenterBox() const { return FCenter; }
    QGroupBox* CenterGroup() const { return FCenterGroup; }
    QCheckBox* ContureBox() const { return FContureGrid; }
    QSlider* ContureTrack() const { return FContureSizeGrid; }
    QCheckBox* ShadowBox() const { return FShadow; }
    QSlider* ShadowSizeTrack() const { return FShadowSize; }
    QPushButton* ShuffleButton() const { return FShuffle; }
    QPushButton* SaveTemplateButton() const { return FSaveTemplate; }
    QSlider* AngleTrack() const { return FAngle; }
    QSlider* AmplitudeTrack() const { return FAmplitude; }
    QSlider* OffsetTrack() const { return FOffset; }
    QSlider* SizeTrack() const { return FSize; }
    QCheckBox* MaskContureBox() const { return FContureMask; }
    QComboBox* BackgroundCombo() const { return FBackground; }
    QCheckBox* ProjectBackgroundBox() const { return FProjectBackground; }
    QLineEdit* TextEdit() const { return FText; }
    QCheckBox* BoldBox() const { return FBold; }

    // The colour chooser (the system's unless replaced); an invalid colour: cancelled.
    std::function<QColor(QWidget*, const QColor&)> ChooseColor;
    // Shows a message (the system's box unless replaced).
    std::function<void(QWidget*, const QString&)> ShowMessage;
    // Asks a yes-or-no question (the system's box unless replaced).
    std::function<bool(QWidget*, const QString&)> AskYesNo;

signals:
    // The preview was laid out again (or its border and shadow changed).
    void PreviewUpdated();

private:
    void BuildKindPage();
    void BuildTemplatePage();
    void BuildGridPage();
    void BuildPhotoPage();
    void BuildEffectPage();
    void BuildMaskPage();
    void BuildTextPage();
    void ShowPage(TPage APage);
    TPage NextPage() const;
    void UpdateButtons();
    void FillTemplates();
    void TemplateChosen();
    void ShowGridProp();
    void ReadGridProp();
    void ReadEffect();
    void ShowMaskControls();
    TGR32_CollageMaskGenerate GetPictureMaskProp() const;
    void RememberSettings();
    void SetUpPreviewPage();
    void ApplyBackground();
    bool LoadMask();
    void PreviewLater();
    void ReapplyEffect();
    void ShowPhotoCount();
    // Waits (with a progress window after a moment) until every listed photo has its stand-in.
    void WaitForPhotos();
    void SaveTemplate();
    void PickColor(QPushButton* AButton, TColor32& AColor);
    void Message(const QString& AText);

    TGR32_CoreProject& FProject;
    QSettings& FSettings;
    TCollageWizardSettings FWizard;
    TWizardGenerateCollageType FTypes = wgcGrid;
    QStringList FFileList;
    QStringList FPreviewFiles; // FFileList's screen-sized stand-ins, which the preview's layers show
    TGR32_CollageEffect FEffect;
    TGR32_CollageGridGenerate FGridProp;
    TGR32_CollageMaskGenerate FMaskProp;     // of the last preview
    TGR32_CollageMaskGenerate FMaskPropTemp; // of the controls now
    int FImageCount = 0;
    int FPreviewCount = 0;
    int FAppliedCount = 0;
    QString Fmaskname;
    TCollageMask FMask;
    QString FMaskKey;
    TColor32 FBackgroundColor = 0xFFFFFFFF;
    std::vector<TPage> FVisited;
    bool FShowing = false; // controls are being filled: their signals change nothing
    QTimer FPreviewTimer;

    QStackedWidget* FPages = nullptr;
    TGR32_ZelProjectView* FView = nullptr;
    QPushButton* FBack = nullptr;
    QPushButton* FNext = nullptr;
    QPushButton* FFinish = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QCheckBox* FClearPrevious = nullptr;
    QLabel* FPreviewNote = nullptr;
    QRadioButton* FKindGrid = nullptr;
    QRadioButton* FKindMask = nullptr;
    QRadioButton* FKindText = nullptr;
    QListWidget* FTemplates = nullptr;
    QAction* FDeleteTemplate = nullptr;
    TCollageThumbnails* FTemplateThumbnails = nullptr;
    QSpinBox* FColumns = nullptr;
    QSpinBox* FRows = nullptr;
    QDoubleSpinBox* FMargin = nullptr;
    QDoubleSpinBox* FSpacing = nullptr;
    QGroupBox* FCenterGroup = nullptr;
    QCheckBox* FCenter = nullptr;
    QDoubleSpinBox* FCenterWidth = nullptr;
    QDoubleSpinBox* FCenterHeight = nullptr;
    TWCollagePhotoList* FPhotoList = nullptr;
    QLabel* FPhotoCount = nullptr;
    QCheckBox* FContureGrid = nullptr;
    QSlider* FContureSizeGrid = nullptr;
    QPushButton* FContureColorGrid = nullptr;
    QCheckBox* FShadow = nullptr;
    QSlider* FShadowSize = nullptr;
    QSlider* FShadowSmooth = nullptr;
    QSlider* FShadowAngle = nullptr;
    QPushButton* FShadowColor = nullptr;
    QPushButton* FShuffle = nullptr;
    QPushButton* FSaveTemplate = nullptr;
    QSlider* FAngle = nullptr;
    QSlider* FAmplitude = nullptr;
    QSlider* FOffset = nullptr;
    QSlider* FSize = nullptr;
    QCheckBox* FContureMask = nullptr;
    QSlider* FContureSizeMask = nullptr;
    QPushButton* FContureColorMask = nullptr;
    QComboBox* FBackground = nullptr;
    QPushButton* FBackgroundColorButton = nullptr;
    QCheckBox* FProjectBackground = nullptr;
    QLineEdit* FText = nullptr;
    QCheckBox* FBold = nullptr;
};
