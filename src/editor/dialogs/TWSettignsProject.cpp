/*
 * Edits the editor's project and transform-frame settings through a plain value bundle, TValues.
 * Read takes the values from the project and the surface's transform layer and clamps them.
 * SetValues puts them into the controls, and Values reads them back. Apply pushes them onto the
 * transform layer, the group layer and the project inside an update bracket with the history
 * paused, then rebuilds the active page. Execute runs the dialog modally and, only when it is
 * accepted, calls ApplyValues (Apply, then SaveEnvironment) under a wait cursor. Each combo box
 * index is the row of its table below.
 */
#include "TWSettignsProject.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_TransformGroupLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TLangWidgets.h"
#include "TManagerFolder.h"
#include "TZelDialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The interpolation entries: the release resampler and kernel each stands for.
struct TInterpolation {
    // The class name stored in the project and matched by InterpolationOf.
    const char* Resampler;
    // Written to the project together with the resampler.
    const char* Kernel;
    // The text shown in the interpolation combo box.
    const char* Caption; // UTF-8
};
// The row index is the combo index and TValues::Interpolation; the last row is also the fallback
// for unknown names.
const TInterpolation Interpolations[] = {
    {"TNearestResampler", "TBoxKernel", "Обычная (низкое качество)"},
    {"TLinearResampler", "TBoxKernel", "Линейная (хорошее качество)"},
    {"TDraftResampler", "TBoxKernel", "Линейная (среднее качество)"},
    {"TKernelResampler", "TCubicKernel", "Бикубическая (отличное качество)"},
};
constexpr int InterpolationCount = int(std::size(Interpolations));

// The resize modes in the order of TGR32_TransformLayerDragMode (the item index is the ordinal).
const char* const DragModes[] = {"Непропорциональный", "Пропорциональный", "Непропорциональный относительно центра",
                                 "Пропорциональный относительно центра", "Смешанный"};
constexpr int DragModeCount = int(std::size(DragModes));

// The index is passed to SetMagnetMode as a plain int.
const char* const MagnetModes[] = {"Без привязки", "Привязка ко всем элементам", "Привязка к контенту пользователя"};
constexpr int MagnetModeCount = int(std::size(MagnetModes));

// Undo depths the history keeps when read from the environment file; the dialog offers the same range.
constexpr int MinHistoryDepth = 3;
constexpr int MaxHistoryDepth = 100;

// Needed before std::clamp, which would pass a NaN through unchanged because every comparison with
// it is false.
float Finite(float AValue, float ADefault)
{
    return std::isfinite(AValue) ? AValue : ADefault;
}

// The range is set before any value, so later setValue calls clamp to it; with 0 decimals the box
// shows whole numbers.
QDoubleSpinBox* MakeFloatEdit(QWidget* AParent, const QString& AName, double AMin, double AMax, int ADecimals)
{
    auto* edit = new QDoubleSpinBox(AParent);
    edit->setObjectName(AName);
    edit->setRange(AMin, AMax);
    edit->setDecimals(ADecimals);
    return edit;
}

// AItems must hold at least ACount UTF-8 strings.
QComboBox* MakeCombo(QWidget* AParent, const QString& AName, const char* const* AItems, int ACount)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    for (int i = 0; i < ACount; ++i)
        combo->addItem(QString::fromUtf8(AItems[i]));
    return combo;
}

QCheckBox* MakeCheck(QWidget* AParent, const QString& AName, const char* ACaption)
{
    auto* box = new QCheckBox(QString::fromUtf8(ACaption), AParent);
    box->setObjectName(AName);
    return box;
}

// A row of a form layout with a named label, so that languages can translate it.
void AddRow(QFormLayout* AForm, QWidget* AParent, const QString& ALabelName, const char* ACaption, QWidget* AField)
{
    auto* label = new QLabel(QString::fromUtf8(ACaption), AParent);
    label->setObjectName(ALabelName);
    // The buddy lets the label's mnemonic move focus to the field.
    label->setBuddy(AField);
    AForm->addRow(label, AField);
}

} // namespace

// ---- values -------------------------------------------------------------------------------------------------------

int TWSettignsProject::InterpolationOf(const QString& AResampler)
{
    // Exact, case-sensitive match on the class name.
    for (int i = 0; i < InterpolationCount; ++i)
        if (AResampler == QLatin1String(Interpolations[i].Resampler))
            return i;
    // An unknown or empty name gives the last entry, 3 (kernel resampler with the cubic kernel).
    return InterpolationCount - 1;
}

TWSettignsProject::TValues TWSettignsProject::TValues::Read(const TGR32_CoreProject& AProject,
                                                            const TGR32_ZelSurface& ASurface)
{
    // Only the single-layer frame is read; the group frame's settings are written by Apply but
    // never read back.
    const TGR32_TransformLayer& layer = ASurface.TransformLayer();
    TValues values;
    values.AngleStep = layer.AngleStep();
    values.AngleNoise = layer.AngleNoise();
    // Clamped into the dialog's range: for example depth 1 becomes 3 and 500 becomes 100.
    values.HistoryDepth = std::clamp(AProject.History().Depth(), MinHistoryDepth, MaxHistoryDepth);
    values.ShowContent = layer.RefreshDrag();
    values.GuideDraw = layer.GuideDraw();
    values.Fliped = layer.Fliped();
    // Only the tlhSubMove bit of the handle set is tested.
    values.SubMoveHandle = (layer.Handles() & tlhSubMove) != 0;
    values.Interpolation = InterpolationOf(AProject.ReleaseResampler());
    values.MinWidth = layer.MinSize().X;
    values.MinHeight = layer.MinSize().Y;
    // Out-of-range ordinals are clamped into the table: for example 7 becomes 4 and -1 becomes 0.
    values.PrimaryDragMode = std::clamp(int(layer.PrimaryDragMode()), 0, DragModeCount - 1);
    values.SecondaryDragMode = std::clamp(int(layer.SecondaryDragMode()), 0, DragModeCount - 1);
    values.MagnetMode = std::clamp(layer.MagnetMode(), 0, MagnetModeCount - 1);
    values.MagnetBySize = layer.MagnetBySizeEnabled();
    values.MagnetDistance = layer.MagnetDistance();
    values.DesignQuality = AProject.DesignQuality();
    return values;
}

void TWSettignsProject::TValues::Apply(TGR32_CoreProject& AProject, TGR32_ZelSurface& ASurface) const
{
    // The pause lasts until the function returns, so none of these changes is recorded for undo.
    TGR32_HistoryPause pause(&AProject.History());
    // Paired with EndUpdate(true) at the end; nothing in between returns early.
    AProject.BeginUpdate();
    TGR32_TransformLayer& layer = ASurface.TransformLayer();
    TGR32_TransformGroupLayer& group = ASurface.TransformGroupLayer();
    layer.SetAngleStep(AngleStep);
    layer.SetAngleNoise(AngleNoise);
    // Clamped again because a TValues need not come from the dialog.
    AProject.History().SetDepth(std::clamp(HistoryDepth, MinHistoryDepth, MaxHistoryDepth));
    // One flag drives four settings: layer drag and rotate refresh, and group cropping and drag
    // refresh.
    layer.SetRefreshDrag(ShowContent);
    layer.SetRefreshRotate(ShowContent);
    group.SetCropped(ShowContent);
    group.SetRefreshDrag(ShowContent);
    layer.SetGuideDraw(GuideDraw);
    layer.SetFliped(Fliped);
    // Only the tlhSubMove bit changes; the other handle bits are kept.
    layer.SetHandles(SubMoveHandle ? layer.Handles() | tlhSubMove : layer.Handles() & ~tlhSubMove);
    // An out-of-range index is clamped, for example -1 picks row 0 (nearest) and 9 picks row 3.
    const TInterpolation& interpolation = Interpolations[std::clamp(Interpolation, 0, InterpolationCount - 1)];
    AProject.SetReleaseResampler(QString::fromLatin1(interpolation.Resampler));
    AProject.SetReleaseKernel(QString::fromLatin1(interpolation.Kernel));
    // From the dialog these come from disabled rows, so they are normally written back unchanged.
    layer.SetMinSize({MinWidth, MinHeight});
    const auto primary = TGR32_TransformLayerDragMode(std::clamp(PrimaryDragMode, 0, DragModeCount - 1));
    layer.SetPrimaryDragMode(primary);
    layer.SetSecondaryDragMode(TGR32_TransformLayerDragMode(std::clamp(SecondaryDragMode, 0, DragModeCount - 1)));
    // The current drag mode is reset to the primary one as well.
    layer.SetDragMode(primary);
    layer.SetMagnetMode(std::clamp(MagnetMode, 0, MagnetModeCount - 1));
    layer.SetMagnetBySizeEnabled(MagnetBySize);
    // NaN or infinity becomes 5, and the result is then held to 0..1000; for example 2000 becomes
    // 1000.
    layer.SetMagnetDistance(std::clamp(Finite(MagnetDistance, 5), 0.0f, 1000.0f));
    AProject.SetDesignQuality(DesignQuality);
    // With no active page nothing is rebuilt, but the update bracket is still closed.
    if (TGR32_CorePage* page = AProject.ActivePage()) {
        page->Rebuild(QStringLiteral("TWSettignsProject.ExecuteApply"));
        page->RebuildLayers(true);
    }
    AProject.EndUpdate(true);
}

bool TWSettignsProject::SaveEnvironment(const TGR32_CoreProject& AProject)
{
    // The path is resolved through TManagerFolder with the given flags; an empty result means
    // there is no place to write.
    const QString file =
        TManagerFolder::Global().PathCollapse(QStringLiteral("Config/Env.son"), TManagerFolderFlag(mffAdvance | mffOverride));
    // The target directory is created first; if that fails, nothing is written and the result is
    // false.
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    return AProject.SaveEnvSon(file);
}

// ---- dialog -------------------------------------------------------------------------------------------------------

TWSettignsProject::TWSettignsProject(TGR32_CoreProject& AProject, TGR32_ZelSurface& ASurface, QWidget* AParent)
    : QDialog(AParent), FProject(AProject), FSurface(ASurface)
{
    setObjectName(QStringLiteral("WSettignsProject"));
    setWindowTitle(QStringLiteral("Параметры программы"));

    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PageControl"));

    // Tab pages are created without a parent; addTab reparents them to the tab widget.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("TabGeneral"));
    auto* generalForm = new QFormLayout(general);
    FAngleStep = MakeFloatEdit(general, QStringLiteral("EditAngleStep"), 0, 360, 1);
    AddRow(generalForm, general, QStringLiteral("LabelAngleStep"), "Прилипание при повороте каждые:", FAngleStep);
    FAngleNoise = MakeFloatEdit(general, QStringLiteral("EditAngleNoise"), 0, 360, 1);
    AddRow(generalForm, general, QStringLiteral("LabelAngleNoise"), "Шаг угла для прилипания:", FAngleNoise);
    for (QDoubleSpinBox* angle : {FAngleStep, FAngleNoise})
        angle->setSuffix(QStringLiteral("°"));
    FHistoryDepth = new QSpinBox(general);
    FHistoryDepth->setObjectName(QStringLiteral("EditHistoryDepth"));
    // The same range that Read and Apply clamp to.
    FHistoryDepth->setRange(MinHistoryDepth, MaxHistoryDepth);
    AddRow(generalForm, general, QStringLiteral("LabelHistoryDepth"), "Число шагов отмены:", FHistoryDepth);
    FShowContent = MakeCheck(general, QStringLiteral("CheckBoxShowContent"),
                             "Показывать содержимое слоя при перетаскивании и повороте");
    generalForm->addRow(FShowContent);
    FGuideDraw = MakeCheck(general, QStringLiteral("CheckBoxGuideDraw"), "Показывать направляющие линии");
    generalForm->addRow(FGuideDraw);
    FFliped = MakeCheck(general, QStringLiteral("CheckBoxFliped"), "Разрешить отражение слоя при изменении его размеров");
    generalForm->addRow(FFliped);
    FSubMove = MakeCheck(general, QStringLiteral("CheckBoxSubMove"), "Показывать маркер перетаскивания фото внутри слоя");
    generalForm->addRow(FSubMove);
    FInterpolation = new QComboBox(general);
    FInterpolation->setObjectName(QStringLiteral("ComboBoxInterpolation"));
    // Added in table order so that the item index is the table row.
    for (const TInterpolation& entry : Interpolations)
        FInterpolation->addItem(QString::fromUtf8(entry.Caption));
    AddRow(generalForm, general, QStringLiteral("LabelInterpolation"), "Интерполяция:", FInterpolation);
    FTabs->addTab(general, QStringLiteral("Основные"));

    auto* layers = new QWidget;
    layers->setObjectName(QStringLiteral("TabLayers"));
    auto* layersForm = new QFormLayout(layers);
    // The frame never lets a layer go below 2 x 2 pixels: the rows show the size and cannot change it.
    FMinWidth = MakeFloatEdit(layers, QStringLiteral("EditMinWidth"), 0, 100000, 0);
    FMinWidth->setEnabled(false);
    AddRow(layersForm, layers, QStringLiteral("LabelMinWidth"), "Мин. ширина слоя:", FMinWidth);
    FMinHeight = MakeFloatEdit(layers, QStringLiteral("EditMinHeight"), 0, 100000, 0);
    FMinHeight->setEnabled(false);
    AddRow(layersForm, layers, QStringLiteral("LabelMinHeight"), "Мин. высота слоя:", FMinHeight);
    // Both resize combo boxes list the same modes, so both indexes are drag-mode ordinals.
    FPrimaryDragMode = MakeCombo(layers, QStringLiteral("ComboBoxPrimaryDragMode"), DragModes, DragModeCount);
    AddRow(layersForm, layers, QStringLiteral("LabelPrimaryDragMode"), "Режим изменения размера:", FPrimaryDragMode);
    FSecondaryDragMode = MakeCombo(layers, QStringLiteral("ComboBoxSecondaryDragMode"), DragModes, DragModeCount);
    AddRow(layersForm, layers, QStringLiteral("LabelSecondaryDragMode"), "Режим изменения размера при CTRL:",
           FSecondaryDragMode);
    FMagnetMode = MakeCombo(layers, QStringLiteral("ComboBoxMagnetMode"), MagnetModes, MagnetModeCount);
    AddRow(layersForm, layers, QStringLiteral("LabelMagnetMode"), "Режим привязки:", FMagnetMode);
    FMagnetBySize = MakeCheck(layers, QStringLiteral("CheckBoxMagnetBySize"), "Примагничивание по размеру");
    layersForm->addRow(FMagnetBySize);
    FMagnetDistance = MakeFloatEdit(layers, QStringLiteral("EditMagnetDistance"), 0, 1000, 1);
    AddRow(layersForm, layers, QStringLiteral("LabelMagnetDistance"), "(DEBUG) eMagnetDistance", FMagnetDistance);
    FDesignQuality = new QSpinBox(layers);
    FDesignQuality->setObjectName(QStringLiteral("EditDesignQuality"));
    FDesignQuality->setRange(1, 1000);
    AddRow(layersForm, layers, QStringLiteral("LabelDesignQuality"), "(DEBUG) DesignQuality", FDesignQuality);
#ifdef NDEBUG
    // Developers' knobs: kept (and applied unchanged) but not offered to users.
    layersForm->setRowVisible(FMagnetDistance, false);
    layersForm->setRowVisible(FDesignQuality, false);
#endif
    FTabs->addTab(layers, QStringLiteral("Слои"));

    QDialogButtonBox* buttons = ZelOkCancelBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs);
    layout->addWidget(buttons);

    // Loaded only after every control exists. setChecked does not emit clicked, so loading the
    // values does not trigger the immediate magnet update connected below.
    SetValues(TValues::Read(FProject, FSurface));
    FTabs->setCurrentIndex(0);
    // Takes effect at once, also when the dialog is then cancelled: the user sees the snapping change right away.
    connect(FMagnetBySize, &QCheckBox::clicked, this,
            [this](bool AChecked) { FSurface.TransformLayer().SetMagnetBySizeEnabled(AChecked); });

    // Runs last, so every named widget exists when it is translated.
    TLangWidgets().TranslateForm(this);
}

TWSettignsProject::TValues TWSettignsProject::Values() const
{
    TValues values;
    values.AngleStep = float(FAngleStep->value());
    values.AngleNoise = float(FAngleNoise->value());
    values.HistoryDepth = FHistoryDepth->value();
    values.ShowContent = FShowContent->isChecked();
    values.GuideDraw = FGuideDraw->isChecked();
    values.Fliped = FFliped->isChecked();
    values.SubMoveHandle = FSubMove->isChecked();
    // An empty combo box would give -1; Apply clamps that to row 0.
    values.Interpolation = FInterpolation->currentIndex();
    values.MinWidth = float(FMinWidth->value());
    values.MinHeight = float(FMinHeight->value());
    values.PrimaryDragMode = FPrimaryDragMode->currentIndex();
    values.SecondaryDragMode = FSecondaryDragMode->currentIndex();
    values.MagnetMode = FMagnetMode->currentIndex();
    values.MagnetBySize = FMagnetBySize->isChecked();
    values.MagnetDistance = float(FMagnetDistance->value());
    values.DesignQuality = FDesignQuality->value();
    return values;
}

// Combo indexes are clamped here; the spin boxes clamp values to their own ranges, for example an
// angle step of 400 shows as 360.
void TWSettignsProject::SetValues(const TValues& AValues)
{
    FAngleStep->setValue(AValues.AngleStep);
    FAngleNoise->setValue(AValues.AngleNoise);
    FHistoryDepth->setValue(AValues.HistoryDepth);
    FShowContent->setChecked(AValues.ShowContent);
    FGuideDraw->setChecked(AValues.GuideDraw);
    FFliped->setChecked(AValues.Fliped);
    FSubMove->setChecked(AValues.SubMoveHandle);
    FInterpolation->setCurrentIndex(std::clamp(AValues.Interpolation, 0, InterpolationCount - 1));
    FMinWidth->setValue(AValues.MinWidth);
    FMinHeight->setValue(AValues.MinHeight);
    FPrimaryDragMode->setCurrentIndex(std::clamp(AValues.PrimaryDragMode, 0, DragModeCount - 1));
    FSecondaryDragMode->setCurrentIndex(std::clamp(AValues.SecondaryDragMode, 0, DragModeCount - 1));
    FMagnetMode->setCurrentIndex(std::clamp(AValues.MagnetMode, 0, MagnetModeCount - 1));
    FMagnetBySize->setChecked(AValues.MagnetBySize);
    FMagnetDistance->setValue(AValues.MagnetDistance);
    FDesignQuality->setValue(AValues.DesignQuality);
}

bool TWSettignsProject::ApplyValues() const
{
    // Apply cannot report failure, so the result is the save's result alone.
    Values().Apply(FProject, FSurface);
    return SaveEnvironment(FProject);
}

bool TWSettignsProject::Execute(QWidget* AParent, TGR32_ZelProjectView& AView)
{
    // The dialog edits the view's own project and surface, not copies.
    TWSettignsProject dialog(AView.Project(), AView.Surface(), AParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Rebuilding the page's layers may take a moment on a large page.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The save result is not passed on: Execute returns true whenever OK was pressed.
    dialog.ApplyValues();
    // Restores the cursor set just above.
    QApplication::restoreOverrideCursor();
    return true;
}
