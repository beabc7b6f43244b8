/*
 * Lets the user pick the visible part of a photo layer on a private project view and applies the
 * choice to the main project. SetUpView builds a page holding a single crop layer; Begin sizes
 * that page to the photo in pixels, fills it with the photo stretched and places the frame from
 * the layer's crop, so frame pixels divided by page size are fractions of the photo. ExecuteShow
 * runs Begin, the modal loop or the test hook, then Finish, which converts the frame back to
 * fractions and hands them to ApplyCrop. The proportions check box and the frame's two drag modes
 * are kept in step both ways, through ProportionalToggled and the queued RefreshProportional.
 */
#include "TWCropLayer.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_CropLayer.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TLangWidgets.h"
#include "TMainThemes.h"
#include "TSkinApplier.h"
#include "TWPlimsorMain.h"
#include "TZelCommandTable.h"
#include "TZelDialogParts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Clamps a fraction rectangle into the photo and keeps it from turning inside out.
TFloatRect ClampFraction(TFloatRect AR)
{
    // A non-finite coordinate becomes 0. For {0.8, -0.2, 0.3, 1.5} clamping gives {0.8, 0, 0.3,
    // 1}, and the swap below gives {0.3, 0, 0.8, 1}.
    auto clamp = [](float AValue) { return std::isfinite(AValue) ? std::clamp(AValue, 0.0f, 1.0f) : 0.0f; };
    AR = {clamp(AR.Left), clamp(AR.Top), clamp(AR.Right), clamp(AR.Bottom)};
    if (AR.Right < AR.Left)
        std::swap(AR.Left, AR.Right);
    if (AR.Bottom < AR.Top)
        std::swap(AR.Top, AR.Bottom);
    return AR;
}

} // namespace

std::function<bool(TWCropLayer&)>& TWCropLayer::TestRun()
{
    // One hook for the whole process, shared by every dialog.
    static std::function<bool(TWCropLayer&)> run;
    return run;
}

TWCropLayer::TWCropLayer(TGR32_ZelProjectView& AMainView, QWidget* AParent) : QDialog(AParent), FMainView(AMainView)
{
    setObjectName(QStringLiteral("WCropLayer"));
    setWindowTitle(QStringLiteral("Кадрировать изображение"));
    setMinimumSize(640, 480);

    FView = new TGR32_ZelProjectView(this);
    FView->setObjectName(QStringLiteral("WCropProject"));
    FProportional = new QCheckBox(QStringLiteral("Фикс. пропорции"), this);
    FProportional->setObjectName(QStringLiteral("CheckBoxProportional"));
    FSaveSize = new QCheckBox(QStringLiteral("Сохранить размер"), this);
    FSaveSize->setObjectName(QStringLiteral("CheckBoxSaveSize"));
    FSaveSize->setToolTip(QStringLiteral("Сохранить исходный размер слоя"));
    ZelOkCancelButtons(this, FOk, FCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FProportional);
    buttons->addWidget(FSaveSize);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FView, 1);
    layout->addLayout(buttons);

    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FProportional, &QCheckBox::toggled, this, &TWCropLayer::ProportionalToggled);
    // The modifier key swaps the frame's drag mode while it is held: the check mark follows.
    FView->installEventFilter(this);
    // Key events may reach either the view or its viewport, so both are watched.
    FView->viewport()->installEventFilter(this);

    SetUpView();
    TLangWidgets().TranslateForm(this);
    resize(800, 600);
}

TWCropLayer::~TWCropLayer() = default;

void TWCropLayer::SetUpView()
{
    TGR32_CoreProject& project = FView->Project();
    const TGR32_CoreProject& main = FMainView.Project();
    // History is off so that moving the frame in this private project records nothing.
    project.History().SetEnable(false);
    // A folder of its own beside the main project's, so that nothing of this view lands among the project's files.
    project.SetCompanyName(main.CompanyName());
    project.SetProgramName(main.ProgramName());
    project.prefixTempFolder = QStringLiteral("Crop");
    try {
        // The names and prefix are set first, since the temporary folder is derived from them.
        project.ClearTemp();
    } catch (...) {
        // The view works without one: it writes no files.
    }
    project.SetSelectedLayer(false);
    project.CanMultiply = false;
    project.SetDesignQuality(100);

    TGR32_TransformLayer& frame = FView->Surface().TransformLayer();
    frame.SetOutOfPage(false);
    frame.SetGuideDraw(false);
    frame.SetFliped(false);
    // The frame can be moved and resized but not rotated, panned inside, closed or given another
    // photo.
    frame.SetHandles(frame.Handles() & ~(tlhRotate | tlhSubMove | tlhClose | tlhChangePhoto));
    frame.SetPrimaryDragMode(tldmFree);
    // Free and proportional are the two modes ProportionalToggled swaps between.
    frame.SetSecondaryDragMode(tldmFreeProportion);
    frame.SetDragMode(tldmFree);
    frame.SetMagnetMode(0);
    frame.SetMagnetBySizeEnabled(false);
    FView->SetMarkerTheme(FMainView.Surface().MarkerTheme());
    TSkinApplier::ApplyBackground(TMainThemes::Folder(TMainThemes::tkSkin), project);

    // The page and crop layer live for the whole dialog; Begin only resizes and refills them.
    auto* page = new TGR32_CorePage(&project.Pages());
    project.SetActivePage(page);
    FCropLayer = new TGR32_CropLayer(&page->Layers());
    page->SetActiveLayer(FCropLayer);
    project.SetToolLayer(FCropLayer);
}

TFloatRect TWCropLayer::StartFraction(const TGR32_PictureLayer& ALayer)
{
    const TFloatRect& crop = ALayer.CropRect();
    // Pan is in percent, hence the division by 100. Crop {0.1, 0.1, 0.9, 0.9} with pan {10, 0}
    // opens as {0, 0.1, 0.8, 0.9}.
    const TFloatPoint& pan = ALayer.SubMoveOffset();
    return ClampFraction(
        {crop.Left - pan.X / 100, crop.Top - pan.Y / 100, crop.Right - pan.X / 100, crop.Bottom - pan.Y / 100});
}

bool TWCropLayer::Begin(TGR32_PictureLayer* ALayer)
{
    // A photo whose file is gone has nothing to choose from (the page would show nothing either).
    if (!ALayer || ALayer->Picture().Name().isEmpty() || !QFileInfo(ALayer->Picture().Name()).isFile())
        return false;
    const QPoint size = TGR32_Bitmap::LoadImageEnSize(ALayer->Picture().Name());
    if (size.x() <= 0 || size.y() <= 0)
        return false;
    FLayer = ALayer;
    RefreshProportional();

    TGR32_CoreProject& project = FView->Project();
    project.SetDesignedResampler(FMainView.Project().DesignedResampler());
    project.SetReleaseResampler(FMainView.Project().ReleaseResampler());
    TGR32_CorePage* page = project.ActivePage();
    TGR32_PageFormat& format = page->PageFormat();
    format.SetUnits(pfuPx);
    format.SetOrientation(pfoLandscape);
    // The page takes the photo's pixel size, which is what makes page fractions equal photo
    // fractions.
    format.SetWidth(float(size.x()));
    format.SetHeight(float(size.y()));
    // The page shows the photo stretched: decoded by the page at the page's (screen-bound) size.
    page->FillPicture().SetName(ALayer->Picture().Name());
    page->SetFillPictureType(pfptStretch);
    page->SetFillType(pftPicture);
    page->ResizeLayers();
    FView->SetZoomFit();

    SetFrameFraction(StartFraction(*ALayer));
    // Recorded after the frame was placed, so it is the opening frame in page pixels.
    FOldRect = FCropLayer->Location();
    return true;
}

TFloatRect TWCropLayer::FrameFraction() const
{
    const TGR32_CorePage* page = FView->Project().ActivePage();
    const QSize size = page ? page->GetSize() : QSize();
    if (size.width() <= 0 || size.height() <= 0)
        return {0, 0, 1, 1};
    const TFloatRect& r = FCropLayer->Location();
    const float w = float(size.width()), h = float(size.height());
    // A page of 4000 by 3000 with the frame at {1000, 750, 3000, 2250} gives {0.25, 0.25, 0.75,
    // 0.75}.
    return ClampFraction({r.Left / w, r.Top / h, r.Right / w, r.Bottom / h});
}

void TWCropLayer::SetFrameFraction(const TFloatRect& AValue)
{
    const TGR32_CorePage* page = FView->Project().ActivePage();
    const QSize size = page ? page->GetSize() : QSize();
    const TFloatRect f = ClampFraction(AValue);
    const float w = float(size.width()), h = float(size.height());
    FCropLayer->SetLocation({f.Left * w, f.Top * h, f.Right * w, f.Bottom * h});
    FView->Project().SetToolLayer(FCropLayer);
    FView->viewport()->update();
}

bool TWCropLayer::Finish(bool AOk)
{
    // The guard clears the layer on every exit, the early returns included.
    const auto release = qScopeGuard([this] { FLayer = nullptr; });
    if (!AOk || !FLayer)
        return false;
    const TFloatRect fraction = FrameFraction();
    // A frame collapsed to a line or point applies nothing.
    if (fraction.Width() <= 0 || fraction.Height() <= 0)
        return false;
    ApplyCrop(FMainView.Project(), *FLayer, fraction, SaveSize());
    FMainView.viewport()->update();
    return true;
}

void TWCropLayer::ApplyCrop(TGR32_CoreProject& AProject, TGR32_PictureLayer& ALayer, const TFloatRect& AFraction,
                            bool ASaveSize)
{
    AProject.BeginUpdate();
    // The guard ends the update even when a step below throws.
    const auto update = qScopeGuard([&AProject] { AProject.EndUpdate(false); });
    TGR32_HistoryChange change(&AProject.History());
    ALayer.SetAutoCrop(false);
    ALayer.SetCropRect(ClampFraction(AFraction));
    ALayer.SetSubMoveOffset({0, 0});
    if (!ASaveSize) {
        // Runs after the new crop rectangle is set, so the layer's location is recomputed from
        // that crop; the resulting location then becomes the saved one.
        ALayer.UpdateCrop(plucCropLocation);
        ALayer.SetSaveLocation(ALayer.Location());
    }
    ALayer.Changed();
    // Reached only when nothing above threw.
    change.Commit();
}

bool TWCropLayer::ExecuteShow(TGR32_PictureLayer* ALayer)
{
    // When Begin fails the dialog is never shown and the layer is not kept.
    if (!Begin(ALayer))
        return false;
    bool ok = false;
    try {
        ok = TestRun() ? TestRun()(*this) : exec() == QDialog::Accepted;
        return Finish(ok);
    } catch (...) {
        FLayer = nullptr;
        throw;
    }
}

bool TWCropLayer::ExecuteShowEx(TGR32_PictureLayer* ALayer, bool AProportional, bool ASaveSize)
{
    SetProportional(AProportional);
    SetSaveSize(ASaveSize);
    return ExecuteShow(ALayer);
}

bool TWCropLayer::Proportional() const
{
    return FProportional->isChecked();
}

void TWCropLayer::SetProportional(bool AValue)
{
    // Through the toggle, so that the frame's drag modes follow.
    FProportional->setChecked(AValue);
}

bool TWCropLayer::SaveSize() const
{
    return FSaveSize->isChecked();
}

void TWCropLayer::SetSaveSize(bool AValue)
{
    FSaveSize->setChecked(AValue);
}

void TWCropLayer::ProportionalToggled(bool AChecked)
{
    TGR32_TransformLayer& frame = FView->Surface().TransformLayer();
    // If the primary mode disagrees with the check mark, primary and secondary swap; checking
    // while the primary is free makes free-proportion primary and free secondary.
    const bool proportional = frame.PrimaryDragMode() == tldmFreeProportion;
    if (proportional != AChecked) {
        const TGR32_TransformLayerDragMode primary = frame.PrimaryDragMode();
        frame.SetPrimaryDragMode(frame.SecondaryDragMode());
        frame.SetSecondaryDragMode(primary);
    }
    frame.SetDragMode(frame.PrimaryDragMode());
}

void TWCropLayer::RefreshProportional()
{
    // Blocked so that mirroring the current mode does not run ProportionalToggled and swap the
    // modes again; while the modifier is held the mark shows the secondary mode.
    const QSignalBlocker block(FProportional);
    FProportional->setChecked(FView->Surface().TransformLayer().DragMode() == tldmFreeProportion);
}

bool TWCropLayer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) {
        // The view handles the key first (the modifier swaps the drag mode); the mark follows afterwards.
        QMetaObject::invokeMethod(this, &TWCropLayer::RefreshProportional, Qt::QueuedConnection);
    }
    // The event is never consumed here.
    return QDialog::eventFilter(AWatched, AEvent);
}

TWCropLayer::TOptions& TWCropLayer::StripOptions()
{
    // Lives for the process, so choices carry over between openings.
    static TOptions options;
    return options;
}

bool TWCropLayer::CropActiveLayer(TWPlimsorMain& AMain, bool AStrip)
{
    if (AMain.IsBusy())
        return false;
    const TGR32_CorePage* page = AMain.Project().ActivePage();
    auto* layer = page ? dynamic_cast<TGR32_PictureLayer*>(page->ActiveLayer()) : nullptr;
    // A locked layer is refused only for the strip's button.
    if (!layer || layer->Deleted() || (AStrip && layer->Lock()))
        return false;
    TWCropLayer dialog(AMain.ProjectView(), &AMain);
    bool done = false;
    if (AStrip) {
        TOptions& options = StripOptions();
        done = dialog.ExecuteShowEx(layer, options.Proportional, options.SaveSize);
        // The dialog's choices are stored even when it was cancelled.
        options = {dialog.Proportional(), dialog.SaveSize()};
    } else {
        done = dialog.ExecuteShow(layer);
    }
    // Commands are refreshed whether or not a crop was applied.
    AMain.Commands().Refresh();
    return done;
}
