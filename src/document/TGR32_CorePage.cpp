/*
 * Implements a page: a background (solid colour, gradient, tiled texture or picture, with a
 * contour, a frame and four background filters) under a stack of layers, plus undo steps for its
 * properties and the reading and writing of its tags. Each setter checks CanChange, calls
 * Changing, records one step through Record, applies the value, posts a change key through Rebuild
 * and ends with Changed; HistoryEvent applies recorded values on undo or redo, and destroys the
 * page in hnmApply mode for a deleted page or hnmAbout mode for a created one. Screen painting
 * runs DoPaint → RenderBackground (only when FRebuildCount is set or the bitmap is empty) →
 * PaintLayers → DrawForeground → EndPaint. Output painting (PaintTo, PaintToBands) wraps that
 * sequence in TOutputPaintScope, which points the page's viewport at the destination and restores
 * everything afterwards. FWidth and FHeight hold the size the layers were last placed at;
 * ResizeLayers compares them with GetSize.
 */
#include "TGR32_CorePage.h"

#include "EGR32_ZelTooLarge.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CoreProject.h"
#include "TGR32_DarknessFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGR32_Gradient.h"
#include "TGR32_GrayScaleFilter.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_LightnessFilter.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_ProjectHost.h"
#include "TManagerFolder.h"
#include "TPageRenderThread.h"
#include "TThreadLoader.h"
#include "TZelArchive.h"
#include "TZelFile.h"
#include "TZelLog.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelPixelMemory.h"
#include "ZelValues.h"

#include <QFileInfo>
#include <atomic>
#include <cmath>

namespace {

// Counts the pages constructed in the process and gives each new page its next number as its
// default caption. It never goes down, so after pages 1 to 3 are destroyed the next page is still
// "4".
std::atomic<int> GPageCount{0};

// Sets a flag for a scope and clears it again.
class TFlagScope
{
public:
    // The old value is saved and put back rather than cleared, so a nested scope that ends leaves
    // the flag true while the outer scope still runs.
    explicit TFlagScope(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

// True while RenderBackground runs on this thread. The rebuild callbacks of the gradient, texture,
// pictures and frame test it, so loading and drawing them inside the render posts no change keys
// and does not mark the page for the render already under way. Being thread_local, a render on
// another thread does not silence those callbacks on this one.
thread_local bool GInBackgroundRender = false;

} // namespace

TGR32_CorePage::TGR32_CorePage(TGR32_PageCollection* APages) : FPages(APages)
{
    // A page made without a collection has no history; Record and the other recording paths then
    // record nothing.
    FHistory = APages ? APages->History() : nullptr;
    // Built from the running counter: the third page constructed in the process gets the caption
    // "3".
    FCaption = QString::number(++GPageCount);
    {
        // The parts are made and the frame is given its size under the pause, so none of this
        // setup becomes an undo step.
        TGR32_HistoryPause pause(FHistory);
        FPageFormat = std::make_unique<TGR32_PageFormat>(FHistory);
        FFillGradient = std::make_unique<TGR32_Gradient>(FHistory);
        FFillTexture = std::make_unique<TGR32_Bitmap>(FHistory);
        FFillPicture = std::make_unique<TGR32_Bitmap>(FHistory);
        FFillPictureFromFile = std::make_unique<TGR32_Bitmap>(FHistory);
        FFrame = std::make_unique<TGR32_FrameBitmap>(FHistory);
        FFrame->SetSize(4);
    }
    // The background filters belong to no list: the page records their values itself.
    FFillPictureLightnessFilter = std::make_unique<TGR32_LightnessFilter>();
    FFillPictureDarknessFilter = std::make_unique<TGR32_DarknessFilter>();
    FFillPictureGaussianBlur = std::make_unique<TGR32_GausianBlurFilter>();
    FFillPictureGrayScaleFilter = std::make_unique<TGR32_GrayScaleFilter>();
    // The filters start disabled. A blur radius of 0 matches that state, so
    // FillPictureGaussianBlurValue reads 0 until a value is set.
    FFillPictureLightnessFilter->SetEnable(false);
    FFillPictureDarknessFilter->SetEnable(false);
    FFillPictureGaussianBlur->SetEnable(false);
    FFillPictureGaussianBlur->SetRadius(0);
    FFillPictureGrayScaleFilter->SetEnable(false);
    // These bitmaps start empty; RenderBackground sizes the page bitmap and the foreground bitmap
    // when it first paints.
    FPreviewBitmap = std::make_unique<TGR32_Bitmap>();
    FBitmap = std::make_unique<TGR32_Bitmap>();
    FBitmapPostFrameConture = std::make_unique<TGR32_Bitmap>();
    FLayers = std::make_unique<TGR32_LayerCollection>(this);

    // When the format rebuilds, a page listed in a project with one lets the project spread the
    // format by its index, which can reach this page again. A page outside a collection or without
    // a project rescales its own layers directly.
    FPageFormat->SetOnRebuild([this](TGR32_PageFormat*) {
        if (TGR32_CoreProject* project = Project(); project && FPages && FPages->IndexOf(this) >= 0)
            project->SetPagesFormatFromPage(FPages->IndexOf(this));
        else
            ResizeLayers();
    });
    // A gradient change made outside a background render marks the page stale and posts the
    // gradient key.
    FFillGradient->SetOnRebuild([this](TGR32_Gradient*) {
        if (!GInBackgroundRender)
            Rebuild(TGR32_ChangeKey::PageFillGradientRebuild);
    });
    // One handler is shared by the three background bitmaps; the frame below gets an equivalent
    // one of its own.
    const auto bitmapRebuild = [this](TGR32_Bitmap*) {
        if (!GInBackgroundRender)
            Rebuild(TGR32_ChangeKey::PageBitmapRebuild);
    };
    FFillTexture->SetOnRebuild(bitmapRebuild);
    FFillPicture->SetOnRebuild(bitmapRebuild);
    FFillPictureFromFile->SetOnRebuild(bitmapRebuild);
    FFrame->SetOnRebuild([this](TGR32_FrameBitmap*) {
        if (!GInBackgroundRender)
            Rebuild(TGR32_ChangeKey::PageBitmapRebuild);
    });
    // FWidth and FHeight start at the construction size, so the first ResizeLayers scales layers
    // from that size.
    const QSize size = GetSize();
    FWidth = size.width();
    FHeight = size.height();
    // The Create key is what HistoryEvent looks for: undo or redo of this step hides or shows the
    // page, and hnmAbout on it destroys the page.
    Record(QStringLiteral("Create"), int64_t(1), int64_t(0));
    // The page joins its collection only after all its parts and callbacks exist.
    if (FPages)
        FPages->Add(this);
}

TGR32_CorePage::~TGR32_CorePage()
{
    // The project hears first, while the page and its layers are still whole.
    if (TGR32_CoreProject* project = Project())
        project->PageDestroyed(this);
    // Cleared before the layers go, so the active layer pointer never refers to a destroyed layer.
    FActiveLayer = nullptr;
    FLayers->Clear();
    // Called once the layers are gone, so nothing is cleared while a layer could still reach it
    // through the page.
    if (FHistory)
        FHistory->Clear(this);
    if (FPages)
        FPages->Detach(this);
}

bool TGR32_CorePage::IsPageClass(const QString& AClassName)
{
    // Only the exact base class name matches; a name of a derived class does not.
    return AClassName == QLatin1String("TGR32_CorePage");
}

TGR32_CoreProject* TGR32_CorePage::Project() const
{
    return FPages ? FPages->Project() : nullptr;
}

// --- history -------------------------------------------------------------------------------------------------------

void TGR32_CorePage::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // With no history, or with the history disabled (as during undo and redo), nothing is recorded
    // and the caller still applies the value.
    if (!FHistory || !FHistory->Enable())
        return;
    // The step targets this page and routes back to HistoryEvent; the key is
    // HistoryKey(AProperty), which HistoryEvent reads back under the same name.
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
    change.SetValue(HistoryKey(AProperty), ANew, AOld);
    change.Commit();
}

// An atomic read, so a lock set by the render thread is seen here.
bool TGR32_CorePage::CanChange() const
{
    // The page painted on the render thread must not change under it.
    return !FRenderLocked.load();
}

// Delete only sets a flag, and the page stays in its collection so that undo can clear it. A page
// already deleted, or one being painted on the render thread, is left alone.
void TGR32_CorePage::Delete()
{
    if (FDeleted || !CanChange())
        return;
    Changing();
    Record(QStringLiteral("Delete"), int64_t(1), int64_t(0));
    FDeleted = true;
    Rebuild(TGR32_ChangeKey::PageCollectionRemove);
    Changed();
}

void TGR32_CorePage::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    // Notes aimed at other objects pass through untouched.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this))
        return;
    const QString reservedKey = HistoryKey(QStringLiteral("ReservedPictureLayers"));
    // hnmDestroy discards a step. If that step set the reserved list the page points at, the list
    // dies with the step, so the raw pointer must be dropped here.
    if (AMode == hnmDestroy) {
        TGR32_HistoryValue redo, undo;
        if (ANote.GetValue(reservedKey, redo, undo)) {
            // The list this step set dies with it: the page must not keep pointing at it.
            const auto* ref = std::get_if<TGR32_HistoryRef>(&redo);
            if (ref && ref->As<QStringList>() == FReservedPictureLayers)
                FReservedPictureLayers = nullptr;
        }
        return;
    }
    // These say whether this step created or deleted the page; the rest of the handler uses them.
    const bool created = ANote.HasValue(HistoryKey(QStringLiteral("Create")));
    const bool deleted = ANote.HasValue(HistoryKey(QStringLiteral("Delete")));
    // Once the page is destroyed here it no longer exists. ATarget is nulled so the caller does
    // not use it, and the handler returns without touching a member.
    if ((AMode == hnmApply && deleted) || (AMode == hnmAbout && created)) {
        ATarget = nullptr;
        if (FPages)
            FPages->Destroy(this); // this is gone now
        else
            delete this;
        return;
    }
    // In every other mode the handler has nothing more to do.
    if (AMode != hnmUndo && AMode != hnmRedo)
        return;
    const bool undo = AMode == hnmUndo;
    // Undoing a Create hides the page and redoing it shows the page. A Delete works the other way
    // round.
    if (created)
        FDeleted = undo;
    if (deleted)
        FDeleted = !undo;

    // Each GetValue fills its argument only when the note holds that key, so fields this step did
    // not touch keep their current values.
    int64_t i = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Index")), i) && FPages)
        FPages->Move(this, int(i));
    // The contour size is recorded as four sides, not as one value; SetContureSize writes it the
    // same way.
    ANote.GetSides<int64_t>(HistoryKey(QStringLiteral("ContureSize")), FContureSize);
    ANote.GetValue(HistoryKey(QStringLiteral("Caption")), FCaption);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillType")), i))
        FFillType = TGR32_PageFillType(i);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillSolidColor")), i))
        FFillSolidColor = TColor32(i);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillTextureScale")), i))
        FFillTextureScale = int(i);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillPictureType")), i))
        FFillPictureType = TGR32_PageFillPictureType(i);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillPictureFromFileType")), i))
        FFillPictureFromFileType = TGR32_PageFillPictureType(i);
    TGR32_HistoryRef reserved;
    if (ANote.GetValue(reservedKey, reserved))
        FReservedPictureLayers = reserved.As<QStringList>();
    ANote.GetValue(HistoryKey(QStringLiteral("FrameAndContureDrawOnForeground")), FFrameAndContureDrawOnForeground);
    ANote.GetValue(HistoryKey(QStringLiteral("FillTextureCategory")), FFillTextureCategory);
    ANote.GetValue(HistoryKey(QStringLiteral("FillPictureCategory")), FFillPictureCategory);
    // Filter values go through their setters so the filter objects follow too. During a replay the
    // history is off, so these setters record nothing new.
    if (ANote.GetValue(HistoryKey(QStringLiteral("FFillPictureLightnessOrDarknessValue")), i))
        SetFillPictureLightnessOrDarknessValue(int(i));
    float blur = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillPictureGaussianBlurValue")), blur))
        SetFillPictureGaussianBlurValue(blur);
    bool flag = false;
    if (ANote.GetValue(HistoryKey(QStringLiteral("FillPictureGrayScaleFilterValue")), flag))
        SetFillPictureGrayScaleFilterValue(flag);
    if (ANote.GetValue(HistoryKey(QStringLiteral("ContureEnable")), flag))
        SetContureEnable(flag);
    if (ANote.GetValue(HistoryKey(QStringLiteral("ContureColor")), i))
        SetContureColor(TColor32(i));
    // After any undo or redo the background is stale and the preview must be redrawn, whichever
    // keys the step held.
    ++FRebuildCount;
    PagePreviewNeeded = true;
    if (TGR32_CoreProject* project = Project())
        project->RebuildEvent(TGR32_ChangeKey::PageHistory);
}

// --- properties ----------------------------------------------------------------------------------------------------

void TGR32_CorePage::Changing()
{
    // Both halves of the update bracket forward to the collection; a page without one has no
    // bracket.
    if (FPages)
        FPages->Changing();
}

void TGR32_CorePage::Changed()
{
    if (FPages)
        FPages->Changed();
}

void TGR32_CorePage::Rebuild(const QString& AKey)
{
    // Posts the key first, then marks the background stale for the next DoPaint and asks for a new
    // preview.
    if (TGR32_CoreProject* project = Project())
        project->RebuildEvent(AKey);
    ++FRebuildCount;
    PagePreviewNeeded = true;
}

int TGR32_CorePage::Index() const
{
    return FPages ? FPages->IndexOf(this) : -1;
}

void TGR32_CorePage::SetIndex(int AValue)
{
    if (!FPages || !CanChange())
        return;
    // The target is clamped into the collection: with 5 pages, 9 becomes 4 and -1 becomes 0.
    AValue = std::clamp(AValue, 0, FPages->Count() - 1);
    if (AValue == Index())
        return;
    Changing();
    // The old index is read before Move; after the move Index() would already return the new one.
    Record(QStringLiteral("Index"), int64_t(AValue), int64_t(Index()));
    FPages->Move(this, AValue);
    Rebuild(TGR32_ChangeKey::PageIndex);
    Changed();
}

// The common setter: nothing when unchanged or while the page paints elsewhere; otherwise one history step, the
// value, the change key "Page." + property and the update bracket.
#define PAGE_SETTER(AField, AValue, AName, ANew, AOld)                                                                 \
    do {                                                                                                               \
        if (!CanChange() || (AValue) == (AField))                                                                      \
            return;                                                                                                    \
        Changing();                                                                                                    \
        Record(QStringLiteral(AName), ANew, AOld);                                                                     \
        AField = AValue;                                                                                               \
        Rebuild(QStringLiteral("Page." AName));                                                                        \
        Changed();                                                                                                     \
    } while (false)

void TGR32_CorePage::SetCaption(const QString& AValue)
{
    // Unlike the PAGE_SETTER setters, the caption goes through RecordValue with the field, the new
    // value and the property name, and posts no change key of its own.
    if (!CanChange() || AValue == FCaption)
        return;
    Changing();
    RecordValue(FCaption, AValue, QStringLiteral("Caption"));
    Changed();
}

void TGR32_CorePage::SetFillType(TGR32_PageFillType AValue)
{
    PAGE_SETTER(FFillType, AValue, "FillType", int64_t(AValue), int64_t(FFillType));
}

void TGR32_CorePage::SetFillSolidColor(TColor32 AValue)
{
    PAGE_SETTER(FFillSolidColor, AValue, "FillSolidColor", int64_t(AValue), int64_t(FFillSolidColor));
}

void TGR32_CorePage::SetFillTextureScale(int AValue)
{
    // Negative scales become 0, which RenderBackground treats as tiling at the texture's own size.
    AValue = std::max(0, AValue);
    PAGE_SETTER(FFillTextureScale, AValue, "FillTextureScale", int64_t(AValue), int64_t(FFillTextureScale));
}

void TGR32_CorePage::SetFillPictureType(TGR32_PageFillPictureType AValue)
{
    PAGE_SETTER(FFillPictureType, AValue, "FillPictureType", int64_t(AValue), int64_t(FFillPictureType));
}

void TGR32_CorePage::SetFillPictureFromFileType(TGR32_PageFillPictureType AValue)
{
    PAGE_SETTER(FFillPictureFromFileType, AValue, "FillPictureFromFileType", int64_t(AValue),
                int64_t(FFillPictureFromFileType));
}

void TGR32_CorePage::SetFillPictureCategory(const QString& AValue)
{
    // Category strings are recorded as string values, not as integers.
    PAGE_SETTER(FFillPictureCategory, AValue, "FillPictureCategory", AValue, FFillPictureCategory);
}

void TGR32_CorePage::SetFillTextureCategory(const QString& AValue)
{
    PAGE_SETTER(FFillTextureCategory, AValue, "FillTextureCategory", AValue, FFillTextureCategory);
}

void TGR32_CorePage::SetFrameAndContureDrawOnForeground(bool AValue)
{
    PAGE_SETTER(FFrameAndContureDrawOnForeground, AValue, "FrameAndContureDrawOnForeground", AValue,
                FFrameAndContureDrawOnForeground);
}

void TGR32_CorePage::SetContureEnable(bool AValue)
{
    PAGE_SETTER(FContureEnable, AValue, "ContureEnable", AValue, FContureEnable);
}

void TGR32_CorePage::SetContureColor(TColor32 AValue)
{
    PAGE_SETTER(FContureColor, AValue, "ContureColor", int64_t(AValue), int64_t(FContureColor));
}

void TGR32_CorePage::SetContureSize(const TGR32_ContureSize& AValue)
{
    // The four sides are compared as a whole; an unchanged size records nothing.
    if (!CanChange() || AValue == FContureSize)
        return;
    Changing();
    // Recorded as four sides with SetSides, which HistoryEvent reads back with GetSides.
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
        change.SetSides<int64_t>(HistoryKey(QStringLiteral("ContureSize")), AValue, FContureSize);
        change.Commit();
    }
    FContureSize = AValue;
    Rebuild(TGR32_ChangeKey::PageContureSize);
    Changed();
}

void TGR32_CorePage::ApplyLightnessOrDarkness(int AValue)
{
    // The sign chooses the filter. For 40, lightness is enabled with amount 40 and darkness is
    // off. For -40, darkness is enabled with amount 40. For 0, both are off and their amounts stay
    // as they were.
    FFillPictureLightnessFilter->SetEnable(AValue > 0);
    FFillPictureDarknessFilter->SetEnable(AValue < 0);
    if (AValue > 0)
        FFillPictureLightnessFilter->SetAmount(AValue);
    else if (AValue < 0)
        FFillPictureDarknessFilter->SetAmount(-AValue);
}

void TGR32_CorePage::SetFillPictureLightnessOrDarknessValue(int AValue)
{
    // The signed value is kept in its own field because neither filter amount alone holds the
    // sign. The key starts with "F", the same spelling the tags use.
    if (!CanChange() || AValue == FFillPictureLightnessOrDarknessValue)
        return;
    Changing();
    Record(QStringLiteral("FFillPictureLightnessOrDarknessValue"), int64_t(AValue),
           int64_t(FFillPictureLightnessOrDarknessValue));
    FFillPictureLightnessOrDarknessValue = AValue;
    ApplyLightnessOrDarkness(AValue);
    Rebuild(TGR32_ChangeKey::PageFFillPictureLightnessOrDarknessValue);
    Changed();
}

float TGR32_CorePage::FillPictureGaussianBlurValue() const
{
    return FFillPictureGaussianBlur->Radius();
}

void TGR32_CorePage::SetFillPictureGaussianBlurValue(float AValue)
{
    // NaN or infinite radii are ignored. NaN would also never compare equal, so it would record a
    // step each time.
    if (!CanChange() || !std::isfinite(AValue) || AValue == FillPictureGaussianBlurValue())
        return;
    Changing();
    Record(QStringLiteral("FillPictureGaussianBlurValue"), AValue, FillPictureGaussianBlurValue());
    FFillPictureGaussianBlur->SetRadius(AValue);
    // A radius of 0 doubles as "off", so the blur is enabled only for a non-zero radius.
    FFillPictureGaussianBlur->SetEnable(AValue != 0);
    Rebuild(TGR32_ChangeKey::PageFillPictureGaussianBlurValue);
    Changed();
}

bool TGR32_CorePage::FillPictureGrayScaleFilterValue() const
{
    // The grayscale value is the filter's enable flag itself; the page keeps no separate field for
    // it.
    return FFillPictureGrayScaleFilter->Enable();
}

void TGR32_CorePage::SetFillPictureGrayScaleFilterValue(bool AValue)
{
    if (!CanChange() || AValue == FillPictureGrayScaleFilterValue())
        return;
    Changing();
    Record(QStringLiteral("FillPictureGrayScaleFilterValue"), AValue, FillPictureGrayScaleFilterValue());
    FFillPictureGrayScaleFilter->SetEnable(AValue);
    Rebuild(TGR32_ChangeKey::PageFillPictureGrayScaleFilterValue);
    Changed();
}

void TGR32_CorePage::SetReservedPictureLayers(std::shared_ptr<QStringList> AValue)
{
    // The comparison is by pointer, so passing the list the page already refers to does nothing.
    if (AValue.get() == FReservedPictureLayers)
        return;
    // The step that sets a list owns it; without a history the list would have no owner, so it is kept only as
    // long as a step holds it.
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
        // The new list is stored as owned by the step and the old one only as a reference.
        // FReservedPictureLayers is then a raw pointer into the list the step owns, which
        // HistoryEvent drops when that step is destroyed.
        change.SetValue(HistoryKey(QStringLiteral("ReservedPictureLayers")), TGR32_HistoryRef::Owned(AValue),
                        TGR32_HistoryRef::Of(FReservedPictureLayers));
        change.Commit();
        FReservedPictureLayers = AValue.get();
    }
}

void TGR32_CorePage::SetActiveLayer(TGR32_CoreLayer* AValue)
{
    TGR32_CoreProject* project = Project();
    // While a tool is dragging, the active layer does not change.
    if (project && project->ToolDragging())
        return;
    const bool changed = AValue != FActiveLayer;
    FActiveLayer = AValue;
    // The key is posted only for a real change, but the tool update below also runs when the same
    // layer is set again.
    if (changed && project)
        project->RebuildEvent(TGR32_ChangeKey::PageActiveLayer);
    // Only on the project's active page does the tool follow the active layer. Choosing a layer
    // clears the group selection; setting null keeps the group.
    if (project && project->ActivePage() == this) {
        project->SetToolLayer(AValue);
        if (AValue)
            project->ClearGroup();
    }
}

void TGR32_CorePage::OnLayerChanged(TGR32_CoreLayer* ALayer)
{
    TGR32_CoreProject* project = Project();
    // When the changed layer is the tool's layer on the active page, the same layer is passed to
    // SetToolLayer again.
    if (project && project->ActivePage() == this && project->ToolLayer() == ALayer)
        project->SetToolLayer(ALayer);
    PagePreviewNeeded = true;
}

void TGR32_CorePage::RebuildLayers(bool ARepaint)
{
    // Every layer is marked, deleted ones included. With ARepaint each layer also posts a change
    // key.
    for (int i = 0; i < FLayers->Count(); ++i) {
        TGR32_CoreLayer* layer = FLayers->Items(i);
        if (ARepaint)
            layer->RebuildEvent(TGR32_ChangeKey::PageRebuildLayers);
        layer->Rebuild();
    }
}

TGR32_CoreLayer* TGR32_CorePage::GetRebuildLayers() const
{
    // Returns the lowest-index layer still marked for rebuild, or null when none is.
    for (int i = 0; i < FLayers->Count(); ++i)
        if (FLayers->Items(i)->NeedsRebuild())
            return FLayers->Items(i);
    return nullptr;
}

void TGR32_CorePage::Assign(const TGR32_CorePage* ASource)
{
    // Null or self leaves the page unchanged.
    if (!ASource || ASource == this)
        return;
    // The change is opened before the setters below, so their recordings fall inside it and the
    // whole copy becomes one step, committed at the end.
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
    SetCaption(ASource->Caption());
    Copy(ASource);
    // The page's own live layers are only flagged deleted, so undo can bring them back; already
    // deleted ones are skipped.
    for (int i = FLayers->Count() - 1; i >= 0; --i)
        if (!FLayers->Items(i)->Deleted())
            FLayers->Items(i)->Delete();
    for (int i = 0; i < ASource->Layers().Count(); ++i) {
        const TGR32_CoreLayer* source = ASource->Layers().Items(i);
        if (source->Deleted())
            continue;
        // Each live source layer is recreated by class name on top of the collection. An
        // unregistered class gives null and is skipped.
        TGR32_CoreLayer* layer = TGR32_CoreLayer::CreateByName(source->ClassName(), FLayers.get());
        if (layer)
            layer->Assign(source);
    }
    // The frame and contour are copied here; Copy leaves them out.
    FFrame->Assign(*ASource->FFrame);
    SetContureEnable(ASource->ContureEnable());
    SetContureSize(ASource->ContureSize());
    SetContureColor(ASource->ContureColor());
    change.Commit();
}

void TGR32_CorePage::Copy(const TGR32_CorePage* ASource)
{
    if (!ASource || ASource == this)
        return;
    // Copies the background settings only, not the caption, layers, frame or contour. The three
    // bitmaps take only their names, so their pixels load on the next background render.
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
    SetFillType(ASource->FillType());
    SetFillSolidColor(ASource->FillSolidColor());
    SetFillTextureScale(ASource->FillTextureScale());
    SetFillPictureType(ASource->FillPictureType());
    SetFillPictureFromFileType(ASource->FillPictureFromFileType());
    SetFillPictureCategory(ASource->FillPictureCategory());
    SetFillTextureCategory(ASource->FillTextureCategory());
    SetFillPictureLightnessOrDarknessValue(ASource->FillPictureLightnessOrDarknessValue());
    SetFillPictureGaussianBlurValue(ASource->FillPictureGaussianBlurValue());
    SetFillPictureGrayScaleFilterValue(ASource->FillPictureGrayScaleFilterValue());
    FPageFormat->Assign(ASource->FPageFormat.get());
    FFillGradient->Assign(ASource->FFillGradient.get());
    FFillTexture->SetName(ASource->FFillTexture->Name());
    FFillPicture->SetName(ASource->FFillPicture->Name());
    FFillPictureFromFile->SetName(ASource->FFillPictureFromFile->Name());
    SetFrameAndContureDrawOnForeground(ASource->FrameAndContureDrawOnForeground());
    change.Commit();
}

// --- size and viewport ---------------------------------------------------------------------------------------------

QSize TGR32_CorePage::GetSize() const
{
    const TGR32_CoreProject* project = Project();
    int w = 0, h = 0;
    // Without a project, or with the project in design mode, the page uses its design size, at the
    // project's design quality or at 60 without a project. Otherwise it uses the format's original
    // size.
    if (!project || project->Designed())
        FPageFormat->DisignSize(w, h, project ? project->DesignQuality() : 60);
    else
        FPageFormat->OriginalSize(w, h);
    return {w, h};
}

namespace {

// The layer key both FollowPageSize records and ResizeLayers looks for on replay.
const QString LocationKey = QStringLiteral("Location");

// The step being undone or redone: handlers run with the history off, and the step's mode says what it does.
const TGR32_HistoryNote* RunningStep(const TGR32_History& AHistory)
{
    // An enabled history means no replay is running. Otherwise the newest note in undo or redo
    // mode is taken, searching from the end: with 3 notes, indices 2, 1, 0.
    if (AHistory.Enable())
        return nullptr;
    for (int i = AHistory.Count(); i-- > 0;) {
        const TGR32_HistoryNoteMode mode = AHistory.Note(i)->Mode();
        if (mode == hnmUndo || mode == hnmRedo)
            return AHistory.Note(i);
    }
    return nullptr;
}

// A layer's place as its page changes size: neither its lock nor the minimum size applies, the whole page scales.
// Inside an open step the old place is recorded under the layer's own location key, so that undo puts it back
// exactly instead of scaling it back by a rounded ratio.
void FollowPageSize(TGR32_CoreLayer& ALayer, const TFloatRect& AValue)
{
    // An unchanged place records nothing and sets nothing.
    if (AValue == ALayer.Location())
        return;
    TGR32_History* history = ALayer.History();
    // Only inside an open step is the old place recorded; outside one the layer just moves.
    if (history && history->Enable() && history->ActiveNote()) {
        TGR32_HistoryChange change(history, &ALayer,
                                   TGR32_HistoryEvent::Method<&TGR32_CoreLayer::HistoryEvent>(&ALayer));
        // The 1/1 value makes HasValue(location key) true for this note, which is what
        // ResizeLayers tests on replay. The sides carry the new and the old place.
        change.SetValue(ALayer.HistoryKey(LocationKey), int64_t(1), int64_t(1));
        change.SetSides<float>(ALayer.HistoryKey(LocationKey), AValue, ALayer.Location());
        change.Commit();
    }
    // The direct setter bypasses the lock, the minimum size, history and notification, so a locked
    // layer still scales with its page.
    ALayer.SetLocationDirect(AValue);
}

} // namespace

void TGR32_CorePage::ResizeLayers()
{
    const QSize size = GetSize();
    // An unchanged size does nothing, not even a rebuild mark.
    if (size.width() == FWidth && size.height() == FHeight)
        return;
    // Undoing or redoing a size change, the step puts back the places it recorded for the layers; scaling those
    // layers here as well would move them twice. Layers the step does not know (steps recorded without them) scale.
    const TGR32_HistoryNote* replay = FHistory ? RunningStep(*FHistory) : nullptr;
    // The ratios are new over old. From 1000 x 800 to 2000 x 800, sx = 2 and sy = 1. An old size
    // with a zero side skips the scaling but still takes on the new size.
    if (FWidth > 0 && FHeight > 0) {
        const double sx = double(size.width()) / FWidth, sy = double(size.height()) / FHeight;
        for (int i = 0; i < FLayers->Count(); ++i) {
            TGR32_CoreLayer* layer = FLayers->Items(i);
            // Layers whose place the replayed step recorded are put back by the step itself;
            // scaling them too would move them twice.
            if (replay && replay->HasValue(layer->HistoryKey(LocationKey)))
                continue;
            FollowPageSize(*layer, ScaleRect(layer->Location(), sx, sy));
            layer->Changed();
        }
    }
    // The new size is stored after the scaling, so the next call compares against the size the
    // layers now fit.
    FWidth = size.width();
    FHeight = size.height();
    ++FRebuildCount;
}

void TGR32_CorePage::ResizeLayersFromPageformat()
{
    const QSize size = GetSize();
    // An empty format size would divide by zero, so nothing happens.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    TGR32_HistoryPause pause(FHistory);
    // The ratio is FWidth over the new width, the inverse of ResizeLayers: FWidth 2000 and a new
    // width of 1000 give sx = 2. FWidth and FHeight are not updated. The pause keeps these moves
    // out of history.
    const double sx = double(FWidth) / size.width(), sy = double(FHeight) / size.height();
    for (int i = 0; i < FLayers->Count(); ++i) {
        TGR32_CoreLayer* layer = FLayers->Items(i);
        layer->SetLocationDirect(ScaleRect(layer->Location(), sx, sy));
        layer->Changed();
    }
}

void TGR32_CorePage::LayerViewport(TFloatPoint& AScale, TFloatPoint& AShift) const
{
    const TGR32_CoreProject* project = Project();
    // During output painting, without a project, or on a page that is not the active one, the
    // page's own viewport is used unchanged.
    if (FPaintToMode || !project || project->ActivePage() != this) {
        AScale = FScale;
        AShift = FShift;
        return;
    }
    // On the active page on screen, the project's zoom multiplies the scale and its pan adds to
    // the shift: page scale (1, 1) with project scale (0.5, 0.5) gives (0.5, 0.5).
    AScale = {FScale.X * project->Scale().X, FScale.Y * project->Scale().Y};
    AShift = {FShift.X + project->Shift().X, FShift.Y + project->Shift().Y};
}

// --- rendering -----------------------------------------------------------------------------------------------------

void TGR32_CorePage::ApplyBackgroundFilters(TBitmap32& ABitmap) const
{
    // The fixed order is blur, lightness, darkness, grayscale. ApplyLightnessOrDarkness enables at
    // most one of lightness and darkness.
    if (FFillPictureGaussianBlur->Enable())
        FFillPictureGaussianBlur->DoPaint(ABitmap);
    if (FFillPictureLightnessFilter->Enable())
        FFillPictureLightnessFilter->DoPaint(ABitmap);
    if (FFillPictureDarknessFilter->Enable())
        FFillPictureDarknessFilter->DoPaint(ABitmap);
    if (FFillPictureGrayScaleFilter->Enable())
        FFillPictureGrayScaleFilter->DoPaint(ABitmap);
}

void TGR32_CorePage::RenderBackground()
{
    // Silences the part callbacks for this render and puts the flag back when the function returns
    // or throws.
    TFlagScope guard(GInBackgroundRender);
    const QSize size = GetSize();
    const TGR32_CoreProject* project = Project();
    // The page bitmap is first sized and filled with the solid colour. That fill is the whole
    // result for pftSolid, and what shows wherever another fill type fails or leaves gaps.
    FBitmap->SetSize(size.width(), size.height(), FFillSolidColor);
    if (project)
        project->ApplyResampler(*FBitmap);
    const int bw = FBitmap->Width(), bh = FBitmap->Height();
    // The page size is passed to LoadImageEn as the size to load the texture or picture for.
    const QPoint scale(bw, bh);
    if (FFillType == pftGradient && !FBitmap->Empty()) {
        FFillGradient->Draw(*FBitmap, FBitmap->BoundsRect());
        if (FFillPictureGaussianBlur->Enable())
            FFillPictureGaussianBlur->DoPaint(*FBitmap);
    } else if (FFillType == pftTexture && !FBitmap->Empty() && !FFillTexture->Name().isEmpty()) {
        TGR32_Bitmap& texture = *FFillTexture;
        texture.LoadImageEn(texture.Name(), scale);
        if (!texture.Empty()) {
            if (project)
                project->ApplyResampler(texture);
            if (FFillPictureGaussianBlur->Enable())
                FFillPictureGaussianBlur->DoPaint(texture);
            int tileW = texture.Width(), tileH = texture.Height();
            // A positive scale is a percentage of the page width, and the height keeps the
            // texture's aspect. Page width 1000 at scale 25 gives tiles 250 wide, and a 200 x 100
            // texture then tiles at 250 x 125.
            if (FFillTextureScale > 0) {
                tileW = RoundInt(double(bw) / 100.0 * FFillTextureScale);
                tileH = tileW > 0 ? RoundInt(double(tileW) * texture.Height() / texture.Width()) : 0;
            }
            if (tileW > 0 && tileH > 0) {
                TBitmap32 tile;
                if (tile.SetSize(tileW, tileH)) {
                    TGR32_Bitmap& source = texture;
                    source.SetDrawMode(dmOpaque);
                    tile.Draw(tile.BoundsRect(), source);
                    tile.SetDrawMode(dmOpaque);
                    // The loops run to <= so that a partial tile covers the right and bottom
                    // edges. Width 1000 with tiles 300 wide gives columns = 3 and tiles at 0, 300,
                    // 600 and 900. max(1, …) keeps one extra tile when a tile is larger than the
                    // page.
                    const int columns = std::max(1, bw / tileW), rows = std::max(1, bh / tileH);
                    for (int row = 0; row <= rows; ++row)
                        for (int column = 0; column <= columns; ++column)
                            FBitmap->Draw(column * tileW, row * tileH, tile);
                }
            }
        }
        // The texture's pixels are freed after each render; its name is kept, so the next render
        // loads it again.
        texture.Delete();
    } else if ((FFillType == pftPicture || FFillType == pftPictureFromFile) && !FBitmap->Empty()) {
        TGR32_Bitmap& picture = FFillType == pftPicture ? *FFillPicture : *FFillPictureFromFile;
        const TGR32_PageFillPictureType type = FFillType == pftPicture ? FFillPictureType : FFillPictureFromFileType;
        // Drawing needs a name, an existing file, a successful load and a non-empty result;
        // otherwise the solid fill stays.
        if (!picture.Name().isEmpty() && QFileInfo(picture.Name()).isFile() &&
            picture.LoadImageEn(picture.Name(), scale) && !picture.Empty()) {
            if (project)
                project->ApplyResampler(picture);
            picture.SetDrawMode(dmOpaque);
            const int pw = picture.Width(), ph = picture.Height();
            QRect dest;
            // Stretch fills the page. Center fits the whole picture inside (smaller ratio),
            // centred over the solid colour. The remaining type covers the page (larger ratio),
            // centred and cropped. For a 1000 x 500 page and a 500 x 500 picture, center gives k =
            // 1, a 500 x 500 image at (250, 0). The covering type gives k = 2, a 1000 x 1000 image
            // at (0, -250).
            if (type == pfptStretch) {
                dest = FBitmap->BoundsRect();
            } else {
                double k;
                if (type == pfptCenter)
                    k = std::min(double(bw) / pw, double(bh) / ph);
                else
                    k = std::max(double(bh) / ph, double(bw) / pw);
                const int w = RoundInt(pw * k), h = RoundInt(ph * k);
                dest = QRect((bw - w) / 2, (bh - h) / 2, w, h);
            }
            if (!dest.isEmpty())
                FBitmap->Draw(dest, picture);
        }
        picture.Delete();
    }
    // The foreground pass only holds the contour and the frame: without either it would be a page-sized bitmap of
    // nothing.
    const bool foreground = FFrameAndContureDrawOnForeground && (FContureEnable || FFrame->Enable());
    // Filled with colour 0, so it holds only the contour and frame over transparency;
    // DrawForeground blends it over the layers.
    if (foreground)
        FBitmapPostFrameConture->SetSize(bw, bh, 0);
    else
        FBitmapPostFrameConture->Delete();
    // The contour is drawn into the background, and into the foreground bitmap too when it goes on
    // top of the layers.
    if (FContureEnable && !FBitmap->Empty()) {
        const TFloatRect margins{float(FContureSize.Left), float(FContureSize.Top), float(FContureSize.Right),
                                 float(FContureSize.Bottom)};
        FBitmap->DrawConture(FContureColor, margins);
        if (foreground)
            FBitmapPostFrameConture->DrawConture(FContureColor, margins);
    }
    if (FFrame->Enable() && !FBitmap->Empty()) {
        // The frame is loaded at the page size, drawn, and its resource freed again after this
        // render.
        FFrame->Reload(scale, scale);
        FFrame->Draw(*FBitmap);
        if (foreground)
            FFrame->Draw(*FBitmapPostFrameConture);
        FFrame->FreeResource();
    }
    // Solid backgrounds skip the background filters. The foreground bitmap gets the same filters
    // so its frame and contour match the copy in the background.
    if (FFillType != pftSolid) {
        ApplyBackgroundFilters(*FBitmap);
        if (foreground)
            ApplyBackgroundFilters(*FBitmapPostFrameConture);
    }
    // Clears the stale mark; the next DoPaint reuses the bitmap unless something marks it again or
    // empties it.
    FRebuildCount = 0;
}

void TGR32_CorePage::PaintLayers(TBitmap32& ADest, const QRect& ARect)
{
    TGR32_CoreProject* project = Project();
    const QRect oldClip = ADest.ClipRect();
    // Layers are clipped to ARect, and the caller's clip is restored afterwards.
    ADest.SetClipRect(ARect);
    // Progress is reported only on the owner thread; a paint on another thread leaves it to the
    // waiting owner.
    const bool threaded = project && !project->IsOwnerThread();
    for (int i = 0; i < FLayers->Count(); ++i) {
        // The stop flag ends the loop between layers, never in the middle of one.
        if (project && project->StopGenerate.load())
            break;
        // The index of the layer being painted lets NotePaintError name the layer that threw.
        FPaintingLayer = i;
        FLayers->Items(i)->Paint(ADest);
        FPaintingLayer = -1;
        if (!threaded && project)
            project->DoRenderProgress();
    }
    ADest.SetClipRect(oldClip);
}

void TGR32_CorePage::NotePaintError(const QString& AWhat)
{
    FPaintError = AWhat;
    // The layer is given 1-based: index 2 appears as "layer 3". The index is reset after use, so a
    // later error does not name a stale layer.
    if (FPaintingLayer >= 0 && FPaintingLayer < FLayers->Count()) {
        const TGR32_CoreLayer* layer = FLayers->Items(FPaintingLayer);
        FPaintError = QStringLiteral("layer %1 \"%2\" (%3): %4")
                          .arg(QString::number(FPaintingLayer + 1), layer->Caption(), layer->ClassName(), AWhat);
    }
    FPaintingLayer = -1;
    TZelLog::Write(QStringLiteral("TGR32_CorePage.Paint \"%1\": %2").arg(FCaption, FPaintError));
}

void TGR32_CorePage::NoteCaughtError()
{
    // Rethrows the exception being handled to read its message, so this must be called from inside
    // a catch block; outside one, throw; calls std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        NotePaintError(QString::fromUtf8(e.what()));
    } catch (...) {
        NotePaintError(QStringLiteral("unknown error"));
    }
}

void TGR32_CorePage::QueueLayerLoads()
{
    const TGR32_CoreProject* project = Project();
    const QSize size = GetSize();
    // Every layer gets the page size so one that rebuilds on the loading pool can queue itself
    // before painting starts.
    for (int i = 0; i < FLayers->Count(); ++i) {
        if (project && project->StopGenerate.load())
            break;
        FLayers->Items(i)->PrepareForThreadPaint(QPoint(size.width(), size.height()));
    }
}

void TGR32_CorePage::FreePixels()
{
    // Drops each layer's images and bitmap, then the page bitmap. The layers are marked for
    // rebuild without keys, and the empty page bitmap makes the next DoPaint render the background
    // again.
    for (int i = 0; i < FLayers->Count(); ++i) {
        TGR32_CoreLayer* layer = FLayers->Items(i);
        layer->DropImages();
        layer->Bitmap().Delete();
    }
    FBitmap->Delete();
    RebuildLayers(false);
}

namespace {

// ARect is all of ABitmap and no clip rectangle keeps a draw from any of its pixels.
bool CoversWholeBitmap(const TBitmap32& ABitmap, const QRect& ARect)
{
    // An empty clip rectangle counts as no clip.
    const QRect clip = ABitmap.ClipRect();
    return !ABitmap.Empty() && ARect == ABitmap.BoundsRect() && (clip.isEmpty() || clip.contains(ARect));
}

// Lends the pixels of ADest to ABorrower for the scope, and gives back what the borrower holds at its end (also when
// the painting throws), leaving the borrower empty.
class TLentPixels
{
public:
    TLentPixels(TBitmap32& ADest, TBitmap32& ABorrower) : FDest(ADest), FBorrower(ABorrower)
    {
        // For the scope the page bitmap works in the destination's pixels and the destination is
        // empty, so nothing in the scope may read ADest.
        FBorrower.SetImage(FDest.Image());
        FDest.Delete(); // the borrower's pixels are its own now, written without a copy
    }
    TLentPixels(const TLentPixels&) = delete;
    TLentPixels& operator=(const TLentPixels&) = delete;
    ~TLentPixels()
    {
        // Runs also when RenderBackground throws, so the destination always gets its pixels back
        // and the page bitmap is left empty.
        FDest.SetImage(FBorrower.Image());
        FBorrower.Delete();
    }

private:
    TBitmap32& FDest;
    TBitmap32& FBorrower;
};

} // namespace

bool TGR32_CorePage::DoPaint(TBitmap32& ADest, const QRect& ARect)
{
    TGR32_CoreProject* project = Project();
    // Each paint starts with the stop flag cleared.
    if (project)
        project->StopGenerate = false;
    // An output paint started on the owner thread with threaded rendering runs on a render thread.
    // This thread waits in slices of 5, reporting progress between them, and returns that thread's
    // result.
    if (project && project->RenderPagesInTread && project->IsOwnerThread() && FPaintToMode) {
        TPageRenderThread thread(this, ARect, ADest);
        while (!thread.WaitFinished(5))
            project->DoRenderProgress();
        return thread.Succeeded();
    }
    bool ok = true;
    FPaintError.clear();
    FPaintingLayer = -1;
    try {
        // For output, photos that need loading go to the loading pool first, so that they load while the
        // background and the other layers paint.
        if (FPaintToMode && !(FPaintToFlag & pptfNoLayers))
            QueueLayerLoads();
        // The fast path needs output mode with the page included, a destination of exactly the
        // page size, and a draw that would cover every pixel.
        if (FPaintToMode && !(FPaintToFlag & pptfNoPage) && CoversWholeBitmap(ADest, ARect) &&
            QSize(ADest.Width(), ADest.Height()) == GetSize()) {
            // Output onto a whole bitmap of the page's own size: the background is painted straight into the
            // destination's pixels, which the page bitmap borrows meanwhile. Drawn opaque over all of them it would
            // replace every pixel anyway; this way no second page-sized bitmap is made and nothing is copied.
            TLentPixels lent(ADest, *FBitmap);
            // The stale mark is cleared here although the page bitmap ends empty once the pixels
            // go back, so the next paint renders the background again.
            RenderBackground();
        } else {
            // Otherwise the cached background is reused unless it is stale or empty.
            if (FRebuildCount > 0 || FBitmap->Empty())
                RenderBackground();
            const QRect oldClip = ADest.ClipRect();
            // On screen the background is always drawn; in output only when pptfNoPage is not set.
            if (!(FPaintToFlag & pptfNoPage) || !FPaintToMode) {
                FBitmap->SetDrawMode(dmOpaque);
                ADest.Draw(ARect, *FBitmap);
            }
            ADest.SetClipRect(oldClip);
        }
        // Layers are skipped only in output with pptfNoLayers, and the foreground only in output
        // with pptfNoPage.
        if (!(FPaintToMode && (FPaintToFlag & pptfNoLayers)))
            PaintLayers(ADest, ARect);
        if (!(FPaintToMode && (FPaintToFlag & pptfNoPage)))
            DrawForeground(ADest, ARect);
    } catch (...) {
        // Any exception fails the paint and is logged with the layer being painted; EndPaint runs
        // on both paths.
        ok = false;
        NoteCaughtError();
    }
    EndPaint(ok);
    return ok;
}

void TGR32_CorePage::DrawForeground(TBitmap32& ADest, const QRect& ARect)
{
    // Drawn only when the option is on and RenderBackground filled the foreground bitmap.
    if (!FFrameAndContureDrawOnForeground || FBitmapPostFrameConture->Empty())
        return;
    // Blended and merged, so the frame and contour lie over the layers while the transparent
    // pixels leave them visible.
    FBitmapPostFrameConture->SetDrawMode(dmBlend);
    FBitmapPostFrameConture->SetCombineMode(cmMerge);
    if (TGR32_CoreProject* project = Project())
        project->ApplyResampler(*FBitmapPostFrameConture);
    ADest.Draw(ARect, *FBitmapPostFrameConture);
}

void TGR32_CorePage::EndPaint(bool AOk)
{
    TGR32_CoreProject* project = Project();
    // Ends the loading pool's work for this page, cancelling it when the paint failed or was
    // stopped.
    TThreadLoader::Instance().EndLoad(this, !AOk || (project && project->StopGenerate.load()));
    // Screen paints keep the background bitmap cached for the next paint.
    if (!FPaintToMode)
        return;
    // After output, both page bitmaps are freed and the page is marked stale, so the next screen
    // paint renders at the screen size.
    FBitmap->Delete();
    FBitmapPostFrameConture->Delete();
    ++FRebuildCount;
    if (project)
        project->RebuildEvent(TGR32_ChangeKey::PageFreeResource);
}

// Everything an output paint changes on the page and its project, set for the paint and put back when the scope
// ends, also when the paint throws: the project's update bracket, render progress, rendered previews and design
// mode; the page's paint mode, flag, rectangle and viewport; the layers' output flags.
class TGR32_CorePage::TOutputPaintScope
{
public:
    // The page's old flag, rectangle, viewport and mode are read here, before Enter changes them,
    // for the destructor to restore.
    TOutputPaintScope(TGR32_CorePage& APage, const QRect& ADestRect, TGR32_PagePaintToFlag AFlag)
        : FPage(APage), FProject(APage.Project()), FOldFlag(APage.FPaintToFlag), FOldRect(APage.FCachedRect),
          FOldScale(APage.FScale), FOldShift(APage.FShift), FOldMode(APage.FPaintToMode)
    {
        // Without a project the previous rendered state counts as enabled; it is used only when
        // there is a project.
        FWasRendered = FProject ? FProject->RenderedEnable() : true;
        if (FProject) {
            FProject->BeginUpdate();
            // A progress callback that pumps the host's events is installed only when none is set.
            // FInstalled makes the destructor remove only a callback it installed.
            if (!FProject->RenderProgress()) {
                TGR32_CoreProject* project = FProject;
                FProject->SetRenderProgress([project] {
                    if (project->Host())
                        project->Host()->ProcessEvents();
                });
                FInstalled = true;
            }
            FProject->SetRenderedEnable(false);
            // Design mode is left for the output unless pptDesigned asks for it, and is restored
            // only if this scope left it.
            if (!(AFlag & pptDesigned) && FProject->Designed()) {
                FProject->SetDesigned(false);
                FLeftDesign = true;
            }
        }
        FDestRect = ADestRect;
        FFlag = AFlag;
    }
    TOutputPaintScope(const TOutputPaintScope&) = delete;
    TOutputPaintScope& operator=(const TOutputPaintScope&) = delete;

    // Switches the page to output painting (may throw; the destructor puts everything back then too).
    void Enter()
    {
        // Marking every layer makes each rebuild at the output scale when it is first painted.
        FPage.Changing();
        FPage.Rebuild(TGR32_ChangeKey::PagePaintToBegin);
        FPage.RebuildLayers(false);
        FPage.FPaintToMode = true;
        FPage.FPaintToFlag = FFlag;
        FPage.FCachedRect = FDestRect;
        FPage.FShift = {float(FDestRect.left()), float(FDestRect.top())};
        // The scale is the destination size over the page's placed size: a page 1000 wide drawn
        // 3000 wide gives 3. A zero page side gives 1.
        FPage.FScale = {FPage.FWidth > 0 ? float(FDestRect.width()) / FPage.FWidth : 1.0f,
                        FPage.FHeight > 0 ? float(FDestRect.height()) / FPage.FHeight : 1.0f};
        // Layer filters switch to output unless the output is designed.
        for (int i = 0; i < FPage.FLayers->Count(); ++i)
            FPage.FLayers->Items(i)->Filters().SetForOutput(!(FFlag & pptDesigned));
    }

    ~TOutputPaintScope()
    {
        // The page state is put back first, then the layers are marked again so they rebuild at
        // the screen viewport.
        FPage.FCachedRect = FOldRect;
        FPage.FScale = FOldScale;
        FPage.FShift = FOldShift;
        FPage.FPaintToMode = FOldMode;
        FPage.FPaintToFlag = FOldFlag;
        for (int i = 0; i < FPage.FLayers->Count(); ++i)
            FPage.FLayers->Items(i)->Filters().SetForOutput(false);
        FPage.RebuildLayers(false);
        // The scratch bitmaps the layers reused are not needed until the next page.
        ReleasePixelPool();
        ++FPage.FRebuildCount;
        // The project state is restored last, and the update bracket opened in the constructor is
        // closed.
        if (FProject)
            FProject->RebuildEvent(TGR32_ChangeKey::PagePaintToEnd);
        FPage.Changed();
        if (FProject) {
            if (FLeftDesign)
                FProject->SetDesigned(true);
            FProject->SetRenderedEnable(FWasRendered);
            FProject->EndUpdate(false);
            if (FInstalled)
                FProject->SetRenderProgress({});
        }
    }

private:
    TGR32_CorePage& FPage;
    TGR32_CoreProject* FProject;
    QRect FDestRect;
    TGR32_PagePaintToFlag FFlag = 0;
    bool FInstalled = false;
    bool FLeftDesign = false;
    bool FWasRendered = true;
    const TGR32_PagePaintToFlag FOldFlag;
    const QRect FOldRect;
    const TFloatPoint FOldScale, FOldShift;
    const bool FOldMode;
};

bool TGR32_CorePage::PaintTo(TBitmap32& ADest, const QRect& ADestRect, TGR32_PagePaintToFlag AFlag)
{
    // Under the pause nothing done while painting records an undo step.
    TGR32_HistoryPause pause(FHistory);
    // Built before the try, so its destructor restores the page after the catch too, including
    // when Enter itself throws.
    TOutputPaintScope scope(*this, ADestRect, AFlag);
    FPaintError.clear();
    FPaintingLayer = -1;
    try {
        scope.Enter();
        return DoPaint(ADest, ADestRect);
    } catch (...) {
        NoteCaughtError();
    }
    return false;
}

bool TGR32_CorePage::PaintToBands(QSize ASize, int ABandRows, const TBandAt& ABand, const TBandDone& ADone)
{
    // Layers are placed by rounding half to even: moving them up by an even number of rows keeps every place.
    if (ASize.isEmpty() || ABandRows < 2 || ABandRows % 2 != 0 || !ABand || !ADone)
        return false;
    // The bands cover the full output size with no offset.
    const int w = ASize.width(), h = ASize.height();
    const QRect rect(QPoint(0, 0), ASize);
    bool banded = true;
    // One layer that does not draw at its bounds is enough to paint the page whole.
    for (int i = 0; i < FLayers->Count(); ++i)
        banded = banded && FLayers->Items(i)->DrawsBitmapAtBounds();
    if (!banded) {
        // A layer that paints elsewhere than at its bounds cannot be cut into rows: the page is painted whole and
        // handed on in bands.
        TBitmap32 whole;
        // The whole page needs a bitmap of the full output size; when it cannot be made, that is
        // the error reported.
        if (!whole.SetSize(w, h)) {
            FPaintError = QStringLiteral("not enough memory for %1 x %2 pixels").arg(w).arg(h);
            return false;
        }
        if (!PaintTo(whole, rect))
            return false;
        // Rows are copied band by band. The last band may be short: h 1000 with 256 rows per band
        // gives tops 0, 256, 512, 768 and 232 rows in the last band. Each band bitmap must still
        // be ABandRows high, and ADone gets the real row count.
        for (int top = 0; top < h; top += ABandRows) {
            TBitmap32* band = ABand(top);
            if (!band || band->Width() != w || band->Height() != ABandRows)
                return false;
            const int rows = std::min(ABandRows, h - top);
            for (int y = 0; y < rows; ++y)
                std::copy_n(whole.ScanLine(top + y), w, band->ScanLine(y));
            // A false return from ADone stops the output.
            if (!ADone(top, rows))
                return false;
        }
        return true;
    }
    TGR32_HistoryPause pause(FHistory);
    // Flag 0 means an undesigned output of the whole page, so FScale becomes the output size over
    // the page size.
    TOutputPaintScope scope(*this, rect, 0);
    FPaintError.clear();
    FPaintingLayer = -1;
    bool ok = false;
    try {
        scope.Enter();
        // Set before DoPaintBands reads it, and cleared after the catch, so it is zero again on
        // every exit.
        FBandRows = ABandRows;
        ok = DoPaintBands(ASize, ABand, ADone);
    } catch (...) {
        NoteCaughtError();
    }
    FBandRows = 0;
    return ok;
}

bool TGR32_CorePage::DoPaintBands(QSize ASize, const TBandAt& ABand, const TBandDone& ADone)
{
    TGR32_CoreProject* project = Project();
    if (project)
        project->StopGenerate = false;
    // Unlike DoPaint, this does not check FPaintToMode. On the owner thread it runs itself on a
    // render thread, whose calls are not on the owner thread and so paint directly, and waits
    // until that thread finishes.
    if (project && project->RenderPagesInTread && project->IsOwnerThread()) {
        // As DoPaint: the bands are painted (and handed on) on the render thread while this one keeps its window.
        TPageRenderThread thread(this, [&] { return DoPaintBands(ASize, ABand, ADone); });
        while (!thread.WaitFinished(5))
            project->DoRenderProgress();
        return thread.Succeeded();
    }
    const int w = ASize.width(), h = ASize.height(), rows = FBandRows;
    const QSize size = GetSize();
    const int count = FLayers->Count();
    // Per layer: not reached by the bands yet, drawn and kept for the bands below, or done with.
    enum TReach : char { lrAhead, lrKept, lrDone };
    // One state per layer, indexed like the collection, all starting ahead of the bands.
    std::vector<TReach> reach(size_t(count), lrAhead);
    const auto stopped = [project] { return project && project->StopGenerate.load(); };
    bool ok = true;
    try {
        QueueLayerLoads();
        // A plain colour is filled into each band; any other background is rendered once at the page's size and
        // drawn band by band, as PaintTo draws it.
        const bool plain = FFillType == pftSolid && !FContureEnable && !FFrame->Enable() && ASize == size;
        if (plain)
            FBitmapPostFrameConture->Delete();
        else
            RenderBackground();
        const bool threaded = project && !project->IsOwnerThread();
        for (int top = 0; top < h && ok; top += rows) {
            // A stopped paint, a missing band, or a band of the wrong size fails the whole output.
            TBitmap32* band = stopped() ? nullptr : ABand(top);
            if (!band || band->Width() != w || band->Height() != rows) {
                ok = false;
                break;
            }
            // The page moves up by the band's top: for top 512 the shift is -512, and page row 600
            // lands on band row 88. bandRect is the whole page placed at that offset.
            FShift = {0, float(-top)};
            const QRect bandRect(0, -top, w, h);
            const QRect oldClip = band->ClipRect();
            if (plain) {
                // The clip is cleared so the fill covers the whole band.
                band->SetClipRect(QRect());
                band->FillRect(band->BoundsRect(), FFillSolidColor);
            } else {
                FBitmap->SetDrawMode(dmOpaque);
                band->Draw(bandRect, *FBitmap);
            }
            // Layers are clipped to the page at this band's offset.
            band->SetClipRect(bandRect);
            for (int i = 0; i < count && !stopped(); ++i) {
                TGR32_CoreLayer* layer = FLayers->Items(i);
                if (reach[size_t(i)] == lrDone)
                    continue;
                // Hidden layers are done at once and never painted.
                if (!layer->Visible()) {
                    reach[size_t(i)] = lrDone;
                    continue;
                }
                // A layer is drawn from its top row down, so one whose top lies below this band is not reached yet.
                if (reach[size_t(i)] == lrAhead && layer->CanvasTop() >= rows)
                    continue;
                FPaintingLayer = i;
                layer->Paint(*band);
                FPaintingLayer = -1;
                reach[size_t(i)] = lrKept;
                // A layer is done when it has no bitmap or its bottom ends in this band: top 188
                // and height 50 end at 238, within 256 rows. Otherwise it stays kept and paints
                // again in the next band, with the shift moved.
                if (layer->Bitmap().Empty() || layer->CanvasTop() + layer->Bitmap().Height() <= rows) {
                    layer->FreeOutputBitmap();
                    reach[size_t(i)] = lrDone;
                }
                if (!threaded && project)
                    project->DoRenderProgress();
            }
            // The caller's clip is restored before the foreground is drawn over the page at this
            // offset.
            band->SetClipRect(oldClip);
            DrawForeground(*band, bandRect);
            // Each band is handed on as soon as it is complete; false from ADone, or a stop, ends
            // the loop.
            ok = !stopped() && ADone(top, std::min(rows, h - top));
        }
    } catch (...) {
        ok = false;
        NoteCaughtError();
    }
    // Bitmaps still kept for later bands are freed here, also after a failure or a stop.
    for (int i = 0; i < count; ++i)
        if (reach[size_t(i)] == lrKept)
            FLayers->Items(i)->FreeOutputBitmap();
    EndPaint(ok);
    return ok;
}

QSize TGR32_CorePage::GetThumbnailSize(TGR32_PagePaintToFlag AFlag)
{
    int w = 0, h = 0;
    const TGR32_CoreProject* project = Project();
    // Designed thumbnails, or pages without a project, use the current size; the others use the
    // format's original size.
    if ((AFlag & pptDesigned) || !project)
        return GetSize();
    FPageFormat->OriginalSize(w, h);
    return {w, h};
}

bool TGR32_CorePage::GetThumbnail(TBitmap32& AImage, QSize ASize, TGR32_PagePaintToFlag AFlag)
{
    const QSize page = GetThumbnailSize(AFlag);
    if (page.width() <= 0 || page.height() <= 0)
        return false;
    int ww = ASize.width(), wh = ASize.height();
    // A side of 0, a negative side, or one larger than the page falls back to the page's own side.
    if (ww < 1 || ww > page.width())
        ww = page.width();
    if (wh < 1 || wh > page.height())
        wh = page.height();
    int w, h;
    // The result keeps the page's aspect inside the requested box. A 2000 x 1000 page asked for
    // 300 x 300 gives 300 x 150; a 1000 x 2000 page asked for 300 x 100 gives 50 x 100. Square
    // pages take the second branch.
    if (page.width() > page.height()) {
        w = ww;
        h = RoundInt(double(w) * page.height() / page.width());
        if (h > wh) {
            h = wh;
            w = RoundInt(double(h) * page.width() / page.height());
        }
    } else {
        h = wh;
        w = RoundInt(double(h) * page.width() / page.height());
        if (w > ww) {
            w = ww;
            h = RoundInt(double(w) * page.height() / page.width());
        }
    }
    // Each side is at least 1. The page's own paint flag is ORed into the request.
    if (!AImage.SetSize(std::max(1, w), std::max(1, h)))
        return false;
    return PaintTo(AImage, AImage.BoundsRect(), AFlag | FPaintToFlag);
}

void TGR32_CorePage::GetThumbnail(TBitmap32& AImage)
{
    // The convenience overloads discard the result; size 0 means the page's own size.
    GetThumbnail(AImage, QSize(0, 0), 0);
}

void TGR32_CorePage::GetThumbnail(TBitmap32& AImage, QSize ASize)
{
    GetThumbnail(AImage, ASize, 0);
}

void TGR32_CorePage::GetThumbnail(TBitmap32& AImage, TGR32_PagePaintToFlag AFlag)
{
    GetThumbnail(AImage, QSize(0, 0), AFlag);
}

// --- files ---------------------------------------------------------------------------------------------------------

void TGR32_CorePage::GetUsesFile(TGR32_UsesFileList& AList) const
{
    // Lists the background bitmaps, the frame and every live layer; deleted layers are left out.
    FFillTexture->GetUsesFile(AList);
    FFillPicture->GetUsesFile(AList);
    FFillPictureFromFile->GetUsesFile(AList);
    FFrame->GetUsesFile(AList);
    for (int i = 0; i < FLayers->Count(); ++i)
        if (!FLayers->Items(i)->Deleted())
            FLayers->Items(i)->GetUsesFile(AList);
}

void TGR32_CorePage::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddString(QStringLiteral("Caption"), FCaption);
    FPageFormat->SaveSonTags(AParent->CreateTag(QStringLiteral("PageFormat")));
    AParent->AddInt(QStringLiteral("FillType"), FFillType);
    AParent->AddColor(QStringLiteral("FillSolidColor"), FFillSolidColor);
    FFillGradient->SaveSonTags(AParent->CreateTag(QStringLiteral("FillGradient")));
    FFillTexture->SaveSonTags(AParent->CreateTag(QStringLiteral("FillTexture")));
    AParent->AddInt(QStringLiteral("FillTextureScale"), FFillTextureScale);
    FFillPicture->SaveSonTags(AParent->CreateTag(QStringLiteral("FillPicture")));
    FFillPictureFromFile->SaveSonTags(AParent->CreateTag(QStringLiteral("FillPictureFromFile")));
    AParent->AddInt(QStringLiteral("FillPictureType"), FFillPictureType);
    AParent->AddInt(QStringLiteral("FillPictureFromFileType"), FFillPictureFromFileType);
    FFrame->SaveSonTags(AParent->CreateTag(QStringLiteral("Frame")));
    AParent->AddInt(QStringLiteral("ContureEnable"), FContureEnable ? 1 : 0);
    TZelSonTag* size = AParent->CreateTag(QStringLiteral("ContureSize"));
    size->AddInt(QStringLiteral("Left"), FContureSize.Left);
    size->AddInt(QStringLiteral("Top"), FContureSize.Top);
    size->AddInt(QStringLiteral("Right"), FContureSize.Right);
    size->AddInt(QStringLiteral("Bottom"), FContureSize.Bottom);
    AParent->AddColor(QStringLiteral("ContureColor"), FContureColor);
    AParent->AddInt(QStringLiteral("FFillPictureLightnessOrDarknessValue"), FFillPictureLightnessOrDarknessValue);
    AParent->AddSingle(QStringLiteral("FillPictureGaussianBlurValue"), FillPictureGaussianBlurValue());
    AParent->AddBool(QStringLiteral("FillPictureGrayScaleFilterValue"), FillPictureGrayScaleFilterValue(),
                     TZelBoolForm::Boolean);
    AParent->AddBool(QStringLiteral("FrameAndContureDrawOnForeground"), FFrameAndContureDrawOnForeground,
                     TZelBoolForm::Boolean);
    AParent->AddString(QStringLiteral("FillPictureCategory"), FFillPictureCategory);
    AParent->AddString(QStringLiteral("FillTextureCategory"), FFillTextureCategory);
    // Only live layers are written, each under a tag named after its class, which LoadSonTags uses
    // to recreate it.
    TZelSonTag* layers = AParent->CreateTag(QStringLiteral("Layers"));
    for (int i = 0; i < FLayers->Count(); ++i) {
        const TGR32_CoreLayer* layer = FLayers->Items(i);
        if (!layer->Deleted())
            layer->SaveSonTags(layers->CreateTag(layer->ClassName()));
    }
    // A subclass's own tags come last, after the layers.
    SaveSonTagsUnknown(AParent);
}

void TGR32_CorePage::LoadSonTags(TZelSonTag* AParent, const TGR32_PageFormat* ASourcePageFormat)
{
    // Tags are applied in file order through the setters, so each posts its change and records
    // into an enabled history.
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == QLatin1String("Caption"))
            SetCaption(tag->Value());
        else if (name == QLatin1String("PageFormat")) {
            // With ASourcePageFormat the file's format is ignored and the given one assigned.
            // ResizeLayers then rescales any layers already read before this tag.
            if (ASourcePageFormat)
                FPageFormat->Assign(ASourcePageFormat);
            else
                FPageFormat->LoadSonTags(tag);
            ResizeLayers();
        } else if (name == QLatin1String("FillType")) {
            const int64_t v = StrToIntSon(tag->Value());
            // Fill types outside the enum's range are ignored, keeping the current type.
            if (v >= pftSolid && v <= pftPictureFromFile)
                SetFillType(TGR32_PageFillType(v));
        } else if (name == QLatin1String("FillSolidColor"))
            SetFillSolidColor(StrToColorSon(tag->Value()));
        else if (name == QLatin1String("FillGradient"))
            FFillGradient->LoadSonTags(tag);
        else if (name == QLatin1String("FillTexture"))
            FFillTexture->LoadSonTags(tag);
        else if (name == QLatin1String("FillTextureScale"))
            SetFillTextureScale(int(std::clamp<int64_t>(StrToIntSon(tag->Value()), 0, 100000)));
        else if (name == QLatin1String("FillPicture"))
            FFillPicture->LoadSonTags(tag);
        else if (name == QLatin1String("FillPictureFromFile"))
            FFillPictureFromFile->LoadSonTags(tag);
        else if (name == QLatin1String("FillPictureType") || name == QLatin1String("FillPictureFromFileType")) {
            const int64_t v = StrToIntSon(tag->Value());
            // Only values from stretch to fit are accepted for either picture type.
            if (v >= pfptStretch && v <= pfptFit) {
                if (name == QLatin1String("FillPictureType"))
                    SetFillPictureType(TGR32_PageFillPictureType(v));
                else
                    SetFillPictureFromFileType(TGR32_PageFillPictureType(v));
            }
        } else if (name == QLatin1String("Frame"))
            FFrame->LoadSonTags(tag);
        else if (name == QLatin1String("ContureEnable"))
            SetContureEnable(tag->AsBool(false));
        else if (name == QLatin1String("ContureSize")) {
            // Missing sides read as 0, and each side is checked against ±MaxContureMargin before
            // SetContureSize.
            TGR32_ContureSize size{0, 0, 0, 0};
            size.Left = int(StrToIntSonDef(tag->FindValue(QStringLiteral("Left")), 0));
            size.Top = int(StrToIntSonDef(tag->FindValue(QStringLiteral("Top")), 0));
            size.Right = int(StrToIntSonDef(tag->FindValue(QStringLiteral("Right")), 0));
            size.Bottom = int(StrToIntSonDef(tag->FindValue(QStringLiteral("Bottom")), 0));
            for (const int margin : {size.Left, size.Top, size.Right, size.Bottom})
                EGR32_ZelTooLarge::Check(margin, -MaxContureMargin, MaxContureMargin, "a page contour margin");
            SetContureSize(size);
        } else if (name == QLatin1String("ContureColor"))
            SetContureColor(StrToColorSon(tag->Value()));
        else if (name == QLatin1String("FFillPictureLightnessOrDarknessValue"))
            SetFillPictureLightnessOrDarknessValue(int(std::clamp<int64_t>(StrToIntSon(tag->Value()), -255, 255)));
        else if (name == QLatin1String("FillPictureGaussianBlurValue"))
            SetFillPictureGaussianBlurValue(float(StrToFloatAnySep(tag->Value())));
        else if (name == QLatin1String("FillPictureGrayScaleFilterValue"))
            SetFillPictureGrayScaleFilterValue(tag->AsBool(false));
        else if (name == QLatin1String("FrameAndContureDrawOnForeground"))
            SetFrameAndContureDrawOnForeground(tag->AsBool(true));
        else if (name == QLatin1String("FillPictureCategory"))
            SetFillPictureCategory(tag->Value());
        else if (name == QLatin1String("FillTextureCategory"))
            SetFillTextureCategory(tag->Value());
        else if (name == QLatin1String("Layers")) {
            // The layer count is checked against MaxLayers before any layer is made. Each child's
            // tag name picks the class, and unregistered names are skipped.
            EGR32_ZelTooLarge::Check(tag->Tags().size(), size_t(0), size_t(MaxLayers), "the layer count of a page");
            for (TZelSonTag* child = tag->FirstTag(); child; child = child->Next()) {
                TGR32_CoreLayer* layer = TGR32_CoreLayer::CreateByName(child->Name(), FLayers.get());
                if (layer)
                    layer->LoadSonTags(child);
            }
        } else
            LoadSonTagsUnknown(tag);
    }
    // After reading, every layer is marked and posts a key, and the page is marked stale, so
    // nothing paints from state that predates the load.
    for (int i = 0; i < FLayers->Count(); ++i) {
        FLayers->Items(i)->RebuildEvent(TGR32_ChangeKey::PageLayerLoad);
        FLayers->Items(i)->Rebuild();
    }
    ++FRebuildCount;
}

// The base ignores tags it does not know; a subclass overrides this to read its own.
void TGR32_CorePage::LoadSonTagsUnknown(TZelSonTag*) {}

// The base writes no extra tags.
void TGR32_CorePage::SaveSonTagsUnknown(TZelSonTag*) const {}

bool TGR32_CorePage::LoadFromTemplate(const QString& AFileName, const TGR32_PageFormat* ASourcePageFormat)
{
    TGR32_CoreProject* project = Project();
    // Templates unpack into the project's temporary folder, so a project without one cannot load
    // them.
    if (!project || project->TempFolder().isEmpty())
        return false;
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_CorePage::HistoryEvent>(this));
    const QString folder = project->TempFolder();
    const QString sonName = folder + QStringLiteral("Project.son");
    // A leftover Project.son is removed first, so an archive that holds none fails below instead
    // of loading the old file.
    TZelFile::DeleteFile(sonName);
    TZelArchive archive;
    if (!archive.Decompress(AFileName, folder))
        return false;
    TGR32_CoreProject::RestoreDuplicates(folder, QFileInfo(AFileName).size());
    // Names stored in the template resolve against this project's own temporary folder only.
    TManagerFolder::TTempScope scope(folder);
    TZelSon son;
    if (!son.LoadFrom(sonName))
        return false;
    // Only the first child of the first "Pages" tag is read, and only when it is named after this
    // page's class; the result says whether a page was read.
    bool read = false;
    for (TZelSonTag* tag = son.Root()->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() != QLatin1String("Pages"))
            continue;
        TZelSonTag* first = tag->FirstTag();
        if (first && first->Name() == ClassName()) {
            LoadSonTags(first, ASourcePageFormat);
            read = true;
        }
        break;
    }
    // Everything the load recorded is committed as one step, also when no matching page was found.
    change.Commit();
    return read;
}
