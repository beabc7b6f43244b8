#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class TGR32_CoreProject;
class TGR32_ZelProjectView;
class TGR32_ZelSurface;

// "Параметры программы": the editor's settings: rotation snapping, undo depth, what the layer frame shows and allows,
// the export interpolation, the resize modes, snapping to other layers. It opens on the tab "Основные" with the
// current values; "ОК" applies them all (with the history off, the active page rebuilt), saves them to the user's
// "Config/Env.son" and leaves the window to re-initialise; "Отмена" applies nothing, except "Примагничивание по
// размеру", which takes effect as soon as it is clicked.
//
// The rows marked "(DEBUG)" (snapping distance, design quality) are shown in debug builds only; in other builds
// they exist hidden and keep their values. There is no row for sending usage reports: the program sends none.
class TWSettignsProject : public QDialog
{
    Q_OBJECT
public:
    // What the dialog shows and sets, read from and applied to a project and its editing surface.
    struct TValues {
        float AngleStep = 90;
        float AngleNoise = 2.5f;
        int HistoryDepth = 100;
        // The layer follows the frame while it is dragged or turned (and the group frame's settings with it).
        bool ShowContent = true;
        bool GuideDraw = false;
        bool Fliped = false;
        bool SubMoveHandle = true;
        // 0 nearest, 1 linear, 2 draft (each with the box kernel), 3 kernel resampler with the cubic kernel.
        int Interpolation = 3;
        float MinWidth = 2;
        float MinHeight = 2;
        int PrimaryDragMode = 0;
        int SecondaryDragMode = 1;
        int MagnetMode = 0;
        bool MagnetBySize = false;
        float MagnetDistance = 5;
        int DesignQuality = 60;

        static TValues Read(const TGR32_CoreProject& AProject, const TGR32_ZelSurface& ASurface);
        // Sets every value with the history off, then rebuilds the active page.
        void Apply(TGR32_CoreProject& AProject, TGR32_ZelSurface& ASurface) const;
        bool operator==(const TValues&) const = default;
    };

    // The interpolation entry of a release resampler class name (3 for any other).
    static int InterpolationOf(const QString& AResampler);
    // Writes the environment (overlay settings, history, quality) to "Config/Env.son" in the user's folder.
    static bool SaveEnvironment(const TGR32_CoreProject& AProject);
    // Shows the dialog for the view's project; on OK applies, saves and returns true.
    static bool Execute(QWidget* AParent, TGR32_ZelProjectView& AView);

    TWSettignsProject(TGR32_CoreProject& AProject, TGR32_ZelSurface& ASurface, QWidget* AParent = nullptr);

    // The values the controls show.
    TValues Values() const;
    void SetValues(const TValues& AValues);
    // What OK does after the dialog closed: apply, then save. False when the environment could not be saved.
    bool ApplyValues() const;

    QTabWidget* Tabs() const { return FTabs; }
    QDoubleSpinBox* AngleStepEdit() const { return FAngleStep; }
    QDoubleSpinBox* AngleNoiseEdit() const { return FAngleNoise; }
    QSpinBox* HistoryDepthEdit() const { return FHistoryDepth; }
    QCheckBox* ShowContentBox() const { return FShowContent; }
    QCheckBox* GuideDrawBox() const { return FGuideDraw; }
    QCheckBox* FlipedBox() const { return FFliped; }
    QCheckBox* SubMoveBox() const { return FSubMove; }
    QComboBox* InterpolationBox() const { return FInterpolation; }
    QDoubleSpinBox* MinWidthEdit() const { return FMinWidth; }
    QDoubleSpinBox* MinHeightEdit() const { return FMinHeight; }
    QComboBox* PrimaryDragModeBox() const { return FPrimaryDragMode; }
    QComboBox* SecondaryDragModeBox() const { return FSecondaryDragMode; }
    QComboBox* MagnetModeBox() const { return FMagnetMode; }
    QCheckBox* MagnetBySizeBox() const { return FMagnetBySize; }
    QDoubleSpinBox* MagnetDistanceEdit() const { return FMagnetDistance; }
    QSpinBox* DesignQualityEdit() const { return FDesignQuality; }

private:
    TGR32_CoreProject& FProject;
    TGR32_ZelSurface& FSurface;
    QTabWidget* FTabs = nullptr;
    QDoubleSpinBox* FAngleStep = nullptr;
    QDoubleSpinBox* FAngleNoise = nullptr;
    QSpinBox* FHistoryDepth = nullptr;
    QCheckBox* FShowContent = nullptr;
    QCheckBox* FGuideDraw = nullptr;
    QCheckBox* FFliped = nullptr;
    QCheckBox* FSubMove = nullptr;
    QComboBox* FInterpolation = nullptr;
    QDoubleSpinBox* FMinWidth = nullptr;
    QDoubleSpinBox* FMinHeight = nullptr;
    QComboBox* FPrimaryDragMode = nullptr;
    QComboBox* FSecondaryDragMode = nullptr;
    QComboBox* FMagnetMode = nullptr;
    QCheckBox* FMagnetBySize = nullptr;
    QDoubleSpinBox* FMagnetDistance = nullptr;
    QSpinBox* FDesignQuality = nullptr;
};
