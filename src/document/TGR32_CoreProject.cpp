/*
 * Holds a photo project: the page collection, the undo history, the screen buffer and the active
 * page with its layer selection, and moves the project to and from an archive file. Changes reach
 * the screen through BeginUpdate/EndUpdate brackets. The outermost EndUpdate either invalidates
 * the host or renders at once through DoRenderBuffer, which delivers change keys queued from other
 * threads, paints the workspace and the active page, and renders page previews a step at a time.
 * Each project object owns a private temporary folder guarded by a lock file; Save packs
 * Project.son, "dublicates.txt" and the pictures (duplicates left out) from it, and Load unpacks
 * into it.
 */
#include "TGR32_CoreProject.h"

#include "EGR32_ZelException.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_ProjectHost.h"
#include "TGR32_SuspendRebuild.h"
#include "TManagerFolder.h"
#include "TZelArchive.h"
#include "TZelFile.h"
#include "TZelLog.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Restores a flag when the scope ends, exceptions included.
class TRestoreBool
{
public:
    // The old value is read before the new one is written, so the destructor restores whatever the
    // flag held on entry, even when that already equals the new value.
    TRestoreBool(bool& AFlag, bool AValue) : FFlag(AFlag), FOld(AFlag) { FFlag = AValue; }
    ~TRestoreBool() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

// A member name of a project archive or of "dublicates.txt" that stays inside the folder it is resolved against.
bool IsSafeMemberName(const QString& AName)
{
    // Rejects empty names and names rooted at either slash, which would escape the folder they are
    // joined to.
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) || AName.startsWith(QLatin1Char('\\')))
        return false;
    // A second character ':' is a drive-letter form such as "C:x", absolute on Windows.
    if (AName.size() >= 2 && AName.at(1) == QLatin1Char(':'))
        return false;
    // Backslashes count as separators here too, so "a\..\b" fails just as "a/../b" does; a "."
    // part passes here and is refused later by SafeMemberPath.
    const QStringList parts = QString(AName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

TGR32_CoreProject::TGR32_CoreProject(TGR32_ProjectHost* AHost) : FHost(AHost), FOwnerThread(std::this_thread::get_id())
{
    FHistory = std::make_unique<TGR32_History>();
    // Every rebuild the history reports goes through HistoryRebuild, which marks the project
    // modified only when the change count moved.
    FHistory->SetOnRebuild([this](TGR32_History&) { HistoryRebuild(); }, this);
    FBuffer = std::make_unique<TBitmap32>();
    FSecondBuffer = std::make_unique<TGR32_Bitmap>();
    // Starts at one pixel; RenderPreview resizes it to the canvas before each use.
    FSecondBuffer->SetSize(1, 1);
    FBackground = std::make_unique<TGR32_Bitmap>();
    // A rebuilt workspace background only invalidates the host (send-messages bracket), so the new
    // picture shows on the next paint.
    FBackground->SetOnRebuild([this](TGR32_Bitmap*) {
        BeginUpdate();
        EndUpdate(true);
    });
    FPages = std::make_unique<TGR32_PageCollection>(this);
    // Each batch of page changes is one update bracket, so the host is invalidated once when the
    // batch ends.
    FPages->SetOnChanging([this] { BeginUpdate(); });
    FPages->SetOnChanged([this] { EndUpdate(true); });
    // Does nothing while the company or program name is empty; EnsureTempFolder fills both in
    // before a save or load needs the folder.
    ClearTemp();
}

TGR32_CoreProject::~TGR32_CoreProject()
{
    // With rendering off, every BeginUpdate/EndUpdate reached while pages and history are torn
    // down returns at once, so nothing renders from a half-destroyed project.
    FRenderedEnable = false;
    // The callback is dropped before the history is cleared, so clearing cannot call back into
    // HistoryRebuild.
    FHistory->SetOnRebuild({});
    // Pointers into the pages are dropped before the pages themselves go.
    FActivePage = nullptr;
    FSelectedGroup.clear();
    FToolLayer = nullptr;
    FPages->Clear();
    FHistory->Clear(this);
    FHistory->Clear();
    UnlockOpenedProject();
    // FTempFolder ends with '/', hence chopped(1) to name the folder itself; the lock beside it is
    // released only after the folder is deleted, so another process's sweep never takes the lock
    // while files remain.
    if (!FTempFolder.isEmpty()) {
        TManagerFolder::Global().RemoveTempFolder(FTempFolder);
        TZelFile::DeleteFolder(FTempFolder.chopped(1));
    }
    FTempFolderLock.reset();
}

// --- change keys ---------------------------------------------------------------------------------------------------

void TGR32_CoreProject::RebuildEvent(const QString& AKey)
{
    // On the owner thread a key reaches the refresh event at once; any other thread only appends
    // it under the mutex, and DeliverQueuedKeys hands it over at the next render.
    if (IsOwnerThread()) {
        FRefreshEvent.Rebuild(AKey);
        return;
    }
    std::lock_guard<std::mutex> lock(FQueuedKeysLock);
    FQueuedKeys.append(AKey);
}

void TGR32_CoreProject::DeliverQueuedKeys()
{
    QStringList keys;
    {
        std::lock_guard<std::mutex> lock(FQueuedKeysLock);
        // Swapping under the lock and delivering outside it keeps the mutex free while Rebuild
        // runs; keys queued meanwhile wait for the next call.
        keys.swap(FQueuedKeys);
    }
    for (const QString& key : keys)
        FRefreshEvent.Rebuild(key);
}

void TGR32_CoreProject::HistoryRebuild()
{
    // Only a change of the model marks the project; switching the history on or off, clearing or trimming it
    // changes nothing the user would save.
    if (FHistory->ChangeCount() != FHistoryChangeSeen) {
        // Save and Load set FHistoryChangeSeen to the current count, so only changes made after
        // them mark the project again.
        FHistoryChangeSeen = FHistory->ChangeCount();
        FSaved = false;
        FModifed = true;
    }
    if (FActivePage)
        FActivePage->PagePreviewNeeded = true;
    // A send-messages bracket: when no other bracket is open the host is only invalidated, and the
    // render happens on the next paint.
    BeginUpdate();
    EndUpdate(true);
}

void TGR32_CoreProject::DoRenderProgress() const
{
    // The callback is never run from a worker thread.
    if (FRenderProgress && IsOwnerThread())
        FRenderProgress();
}

// --- updates and rendering -----------------------------------------------------------------------------------------

void TGR32_CoreProject::BeginUpdate()
{
    if (!FRenderedEnable)
        return;
    // -1 is the value DoRenderBuffer leaves after a render and counts as zero here; e.g. after a
    // render BeginUpdate gives 1 and the matching EndUpdate gives 0 again.
    if (FUpdateCount == -1)
        FUpdateCount = 0;
    ++FUpdateCount;
}

void TGR32_CoreProject::EndUpdate(bool ASendMessages)
{
    if (!FRenderedEnable)
        return;
    // Floored at zero so an unmatched EndUpdate cannot drive the count negative; with Begin,
    // Begin, End, End only the last End goes on past this point.
    FUpdateCount = std::max(0, FUpdateCount - 1);
    if (FUpdateCount != 0)
        return;
    // True means invalidate only, painting later through Paint; false renders the buffer now and
    // flushes it to the host.
    if (ASendMessages) {
        if (FHost && FHost->IsShowing())
            FHost->Invalidate();
        return;
    }
    try {
        DoRenderBuffer();
    } catch (...) {
        // A render that fails leaves the last picture on screen; rendering stays enabled.
    }
    if (FHost && FHost->IsShowing())
        FHost->Flush();
}

QSize TGR32_CoreProject::CanvasSize() const
{
    // The host's canvas size wins; FCanvasSize serves a project without a host.
    if (FHost)
        return FHost->CanvasSize();
    return FCanvasSize;
}

void TGR32_CoreProject::Paint()
{
    // Resize sets this flag; until RebuildTimerFired clears it, paints are skipped so a resize in
    // progress does not render at every step.
    if (FRebuildTimerActive)
        return;
    // A progress callback takes the place of rendering entirely; the buffer is not redrawn in that
    // case.
    if (FRenderProgress) {
        FRenderProgress();
        return;
    }
    DoRenderBuffer();
    if (FEndPaintbufferEvent)
        FEndPaintbufferEvent();
}

void TGR32_CoreProject::DoRenderBuffer()
{
    // Rendering is off for the whole render (restored by the guard, exceptions included), so
    // BeginUpdate/EndUpdate calls made by the rebuild and by painting return at once and no render
    // starts inside another.
    if (!FRenderedEnable)
        return;
    TRestoreBool guard(FRenderedEnable, false);
    // An open update bracket postpones the render to its outermost EndUpdate.
    if (FUpdateCount != 0)
        return;
    // Nonzero for the whole render; set to -1 afterwards, which BeginUpdate reads as zero.
    FUpdateCount = 10;
    try {
        // Keys posted by other threads are delivered first, so the rebuild below sees them.
        DeliverQueuedKeys();
        // PreviewRenderTimerFired sets FDontRefresh, so a pass made only for previews skips the
        // refresh rebuild.
        if (!FDontRefresh)
            FRefreshEvent.DoRebuild();
        // Changes made while rendering are not recorded as steps.
        TGR32_HistoryPause pause(FHistory.get());
        const QSize canvas = CanvasSize();
        if (FBuffer->Width() != canvas.width() || FBuffer->Height() != canvas.height())
            FBuffer->SetSize(canvas.width(), canvas.height());
        // An empty buffer (zero-sized canvas) paints nothing; without an active page the viewport
        // goes back to identity.
        if (!FBuffer->Empty()) {
            FBuffer->SetClipRect(QRect());
            PaintWorkspace(*FBuffer);
            DoPaintPage(*FBuffer, -1);
            RenderPagesPreview();
        } else if (!FActivePage) {
            FScale = {1, 1};
            FShift = {0, 0};
        }
    } catch (const std::exception& e) {
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.DoRenderBuffer: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.DoRenderBuffer: unknown exception"));
    }
    FUpdateCount = -1;
    // Counted after every render attempt that got this far, including one that threw.
    ++FRenderedFrame;
}

TGR32_CorePage* TGR32_CoreProject::PageByIndex(int AIndex) const
{
    // -1 stands for the active page, whatever its index; other out-of-range indices give null.
    if (AIndex == -1)
        return FActivePage;
    if (AIndex < 0 || AIndex >= FPages->Count())
        return nullptr;
    return FPages->Items(AIndex);
}

void TGR32_CoreProject::DoPaintPage(TBitmap32& ADest, int AIndex)
{
    TGR32_CorePage* page = PageByIndex(AIndex);
    // A deleted page (kept for undo) is never shown, even while it is still the active one; the view stays as it
    // is, for undo brings the page back.
    if (page && page->Deleted())
        return;
    if (!page) {
        // Only the active-page call resets the viewport, since the viewport belongs to the page
        // shown.
        if (AIndex == -1) {
            FScale = {1, 1};
            FShift = {0, 0};
        }
        return;
    }
    // Set by AdjustPageSize, or for a moment by RenderPreview; an empty rect paints nothing,
    // outline included.
    const QRect rect = page->CachedRect();
    if (rect.isEmpty())
        return;
    // A one-pixel outline one pixel outside the page.
    const QRect outline = rect.adjusted(-1, -1, 1, 1);
    // Top, bottom, left and right bars of the outline. For a page at (10,10) of 100x50 the outline
    // is (9,9) 102x52: rows 9 and 60, columns 9 and 110, since QRect's bottom and right are
    // inclusive.
    ADest.FillRect(QRect(outline.left(), outline.top(), outline.width(), 1), FFrameColor);
    ADest.FillRect(QRect(outline.left(), outline.bottom(), outline.width(), 1), FFrameColor);
    ADest.FillRect(QRect(outline.left(), outline.top(), 1, outline.height()), FFrameColor);
    ADest.FillRect(QRect(outline.right(), outline.top(), 1, outline.height()), FFrameColor);
    // The clip is cleared so the page paints its whole rectangle.
    ADest.SetClipRect(QRect());
    page->DoPaint(ADest, rect);
}

void TGR32_CoreProject::DoPaintPageForPreview(TBitmap32& ADest, int AIndex)
{
    DoPaintPage(ADest, AIndex);
}

QSize TGR32_CoreProject::GetPageSize(int AIndex) const
{
    const TGR32_CorePage* page = PageByIndex(AIndex);
    if (!page)
        return {};
    const QSize size = page->GetSize();
    // The page's pixel size times its own scale times the project scale: a 2000x1000 page with
    // page scale 1 and project scale 0.4 shows as 800x400.
    return {RoundInt(size.width() * double(page->Scale().X) * FScale.X),
            RoundInt(size.height() * double(page->Scale().Y) * FScale.Y)};
}

QRect TGR32_CoreProject::GetPageRect(int AIndex) const
{
    const TGR32_CorePage* page = PageByIndex(AIndex);
    if (!page)
        return {};
    // The on-screen position is the page's shift plus the project's shift.
    return QRect(QPoint(RoundInt(double(page->Shift().X) + FShift.X), RoundInt(double(page->Shift().Y) + FShift.Y)),
                 GetPageSize(AIndex));
}

void TGR32_CoreProject::AdjustPageSize(int AIndex)
{
    // Reset first, so a missing page leaves an identity viewport.
    FScale = {1, 1};
    FShift = {0, 0};
    TGR32_CorePage* page = PageByIndex(AIndex);
    if (!page)
        return;
    const QSize size = page->GetSize();
    const QSize canvas = CanvasSize();
    double scale = 1;
    // The smaller ratio keeps the whole page inside the canvas: a 2000x1000 page on an 800x600
    // canvas gives min(0.4, 0.6) = 0.4, an 800x400 page. A zero size on either side keeps scale 1.
    if (size.width() > 0 && size.height() > 0 && canvas.width() > 0 && canvas.height() > 0)
        scale = std::min(double(canvas.width()) / size.width(), double(canvas.height()) / size.height());
    FScale = {float(scale), float(scale)};
    // Centring uses integer halves, so the shift is in whole pixels; in the example above x = 400
    // - 400 = 0 and y = 300 - 200 = 100.
    FShift = {float(canvas.width() / 2 - RoundInt(size.width() * scale) / 2),
              float(canvas.height() / 2 - RoundInt(size.height() * scale) / 2)};
    // The cached rect is what DoPaintPage paints into, so it is refreshed before the layers are
    // re-placed.
    page->SetCachedRect(GetPageRect(AIndex));
    page->ResizeLayers();
}

void TGR32_CoreProject::Resize()
{
    AdjustPageSize(-1);
    // Paint stays off until RebuildTimerFired clears the flag.
    FRebuildTimerActive = true;
}

void TGR32_CoreProject::RebuildTimerFired()
{
    FRebuildTimerActive = false;
    if (FActivePage) {
        BeginUpdate();
        // One bracket around the page rebuild and the layer rebuild gives a single invalidate.
        FActivePage->Rebuild(TGR32_ChangeKey::ProjectRebuildEvent);
        FActivePage->RebuildLayers(true);
        EndUpdate(true);
    }
}

void TGR32_CoreProject::SetPagesFormatFromPage(int APageIndex)
{
    TGR32_CorePage* source = PageByIndex(APageIndex);
    if (!source)
        return;
    // BeginUpdate is taken while rendering is still on, then rendering is switched off for the
    // loop, so the pages' own update calls do nothing; the final EndUpdate(false) then renders
    // once. When rendering was off to begin with, both calls do nothing.
    const bool wasEnabled = FRenderedEnable;
    BeginUpdate();
    FRenderedEnable = false;
    {
        // Every page shares the format; the copies follow the change the user made (or undid) on one page, so
        // they are not steps of their own. The layers' new places are recorded in the step being made (when one
        // is open), so that undo restores them exactly.
        for (int i = 0; i < FPages->Count(); ++i) {
            TGR32_CorePage* page = FPages->Items(i);
            if (page != source) {
                TGR32_HistoryPause pause(FHistory.get());
                TGR32_SuspendRebuild suspend(page->PageFormat());
                page->PageFormat().Assign(&source->PageFormat());
            }
            // Runs for the source page too: its layers are re-placed and rebuilt for the new
            // format like every other page's.
            page->Changing();
            page->ResizeLayers();
            page->Rebuild(TGR32_ChangeKey::PagePageFormat);
            page->Changed();
        }
    }
    FRenderedEnable = wasEnabled;
    // The viewport is fitted again to the resized active page.
    AdjustPageSize(-1);
    EndUpdate(false);
    // Every preview is stale after a format change.
    SetAllPagesPreviewNeeded(true);
}

void TGR32_CoreProject::SetAllPagesPreviewNeeded(bool AValue)
{
    for (int i = 0; i < FPages->Count(); ++i)
        FPages->Items(i)->PagePreviewNeeded = AValue;
    // A request counter: true adds one, false takes one away down to zero. RenderPagesPreview
    // takes one away each time a pass finishes; e.g. two requests need two finished passes.
    FAllPagesPreviewNeeded = std::max(0, FAllPagesPreviewNeeded + (AValue ? 1 : -1));
}

void TGR32_CoreProject::RenderPreview(TGR32_CorePage* APage)
{
    // The buffer's size when it has pixels, otherwise the canvas size.
    const QSize canvas = FBuffer->Empty() ? CanvasSize() : QSize(FBuffer->Width(), FBuffer->Height());
    // When the second buffer cannot take that size the preview is left as it was and still flagged
    // as needed.
    if (!FSecondBuffer->SetSize(canvas.width(), canvas.height()))
        return;
    ApplyResampler(*FSecondBuffer);
    PaintWorkspace(*FSecondBuffer);
    // APage is made the active page for the paint and its cached rect set to where the view would
    // show it; both are put back afterwards. Should IndexOf give -1, index -1 still resolves to
    // APage because it is the active page at this point.
    TGR32_CorePage* active = FActivePage;
    FActivePage = APage;
    const int index = FPages->IndexOf(APage);
    const QRect rect = GetPageRect(index);
    const QRect oldRect = APage->CachedRect();
    APage->SetCachedRect(rect);
    DoPaintPage(*FSecondBuffer, index);
    APage->SetCachedRect(oldRect);
    FActivePage = active;
    TGR32_Bitmap& preview = APage->PreviewBitmap();
    preview.Clear(0);
    // Opaque drawing makes the copy replace the preview's pixels rather than blend with them.
    FSecondBuffer->SetDrawMode(dmOpaque);
    if (!rect.isEmpty())
        preview.Draw(preview.BoundsRect(), rect, *FSecondBuffer);
    preview.SetName(QStringLiteral("Updated"));
    APage->PagePreviewNeeded = false;
}

void TGR32_CoreProject::PaintWorkspace(TBitmap32& ADest)
{
    // Without a background picture the workspace is the plain colour and any stretched copy is
    // dropped.
    if (FBackground->Empty()) {
        FStretchedBackground.reset();
        ADest.Clear(FColor);
        return;
    }
    // The stretched pixels are kept as they are and combined onto ADest the way the picture itself is drawn, which
    // is what stretching it onto ADest does.
    const qint64 key = FBackground->Image().cacheKey();
    if (!FStretchedBackground || FStretchedBackgroundKey != key || FStretchedBackground->Width() != ADest.Width() ||
        FStretchedBackground->Height() != ADest.Height()) {
        FStretchedBackground = std::make_unique<TBitmap32>();
        // The source is drawn opaque so the stretched copy holds its pixels unblended; blending
        // happens when the copy is drawn onto ADest.
        TBitmap32 source(*FBackground);
        source.SetDrawMode(dmOpaque);
        // A copy that cannot be allocated falls back to the plain colour.
        if (!FStretchedBackground->SetSize(ADest.Width(), ADest.Height())) {
            ADest.Clear(FColor);
            return;
        }
        FStretchedBackground->Draw(FStretchedBackground->BoundsRect(), source);
        FStretchedBackgroundKey = key;
    }
    FStretchedBackground->SetDrawMode(FBackground->DrawMode());
    FStretchedBackground->SetCombineMode(FBackground->CombineMode());
    FStretchedBackground->SetMasterAlpha(FBackground->MasterAlpha());
    ADest.Draw(0, 0, *FStretchedBackground);
}

bool TGR32_CoreProject::RenderPagesPreview()
{
    // Needs previews enabled, a preview size, at least one page and an active page.
    if (IsRenderPagesPreviewRestricted || FPreviewWidth <= 0 || FPreviewHeight <= 0 || FPages->Count() == 0 ||
        !FActivePage)
        return false;
    for (int i = 0; i < FPages->Count(); ++i) {
        TGR32_Bitmap& preview = FPages->Items(i)->PreviewBitmap();
        // Every preview bitmap is brought to the current preview size and drawing settings before
        // any page renders into it.
        if (preview.Width() != FPreviewWidth || preview.Height() != FPreviewHeight)
            preview.SetSize(FPreviewWidth, FPreviewHeight);
        preview.SetDrawMode(dmBlend);
        preview.SetCombineMode(cmMerge);
        ApplyResampler(preview);
    }
    // The clipart layers of the pages share one cache of their pictures during the pass.
    const auto lendClipartCache = [this](bool ALend) {
        for (int i = 0; i < FPages->ActivePagesCount(); ++i) {
            TGR32_LayerCollection& layers = FPages->ActivePages(i)->Layers();
            for (int k = 0; k < layers.Count(); ++k)
                if (auto* clipart = dynamic_cast<TGR32_ClipartLayer*>(layers.Items(k)))
                    clipart->CachedImageList = ALend ? &FCachedClipartList : nullptr;
        }
    };
    lendClipartCache(true);
    // The destructor runs on every exit, exceptions included, so no clipart layer keeps a pointer
    // to the project's cache after the pass.
    struct TTakeBack {
        std::function<void()> Work;
        ~TTakeBack() { Work(); }
    } takeBack{[&] { lendClipartCache(false); }};
    if (FAllPagesPreviewNeeded > 0) {
        // With a visible progress, every stale page renders in this pass; otherwise one page per
        // call, and the rest follow on later calls.
        const bool all = ProgressVisible && ProgressVisible();
        for (int i = 0; i < FPages->ActivePagesCount(); ++i) {
            TGR32_CorePage* page = FPages->ActivePages(i);
            // The active page is left to the dedicated step below.
            if (page == FActivePage || !page->PagePreviewNeeded)
                continue;
            RenderPreview(page);
            if (!all)
                break;
        }
    }
    // A deleted active page is never rendered, so its preview stays as it was.
    if (FActivePage->PagePreviewNeeded && !FActivePage->Deleted())
        RenderPreview(FActivePage);
    // Pages still waiting set the timer flag and return true; the request counter and the clipart
    // cache are kept for the next pass.
    for (int i = 0; i < FPages->ActivePagesCount(); ++i)
        if (FPages->ActivePages(i)->PagePreviewNeeded && FAllPagesPreviewNeeded > 0) {
            FPreviewRenderTimerActive = true;
            return true;
        }
    // A finished pass consumes one request and empties the shared clipart cache.
    if (FAllPagesPreviewNeeded > 0)
        --FAllPagesPreviewNeeded;
    FCachedClipartList.clear();
    return false;
}

void TGR32_CoreProject::PreviewRenderTimerFired()
{
    if (!FRenderedEnable)
        return;
    FPreviewRenderTimerActive = false;
    // The render this causes delivers queued keys but skips the refresh rebuild, so a preview pass
    // does not rebuild the model.
    TRestoreBool guard(FDontRefresh, true);
    BeginUpdate();
    EndUpdate(true);
    if (FHost)
        FHost->Invalidate();
    if (OnPreviewRenderTimerCallback)
        OnPreviewRenderTimerCallback();
}

// --- active page and selection -------------------------------------------------------------------------------------

void TGR32_CoreProject::SetActivePage(TGR32_CorePage* AValue)
{
    // Choosing the page already active records no history step.
    if (AValue == FActivePage)
        return;
    BeginUpdate();
    // The selection belongs to the page being left: the group is cleared and that page loses its
    // active layer.
    FSelectedGroup.clear();
    if (FActivePage)
        FActivePage->SetActiveLayer(nullptr);
    if (FHistory->Enable()) {
        // The note keeps the new and the old page; undo and redo come back through HistoryEvent.
        TGR32_HistoryChange change(FHistory.get(), this,
                                   TGR32_HistoryEvent::Method<&TGR32_CoreProject::HistoryEvent>(this));
        change.SetValue(HistoryKey(QStringLiteral("SetActivePage")), TGR32_HistoryRef::Of(AValue),
                        TGR32_HistoryRef::Of(FActivePage));
        change.Commit();
    }
    FActivePage = AValue;
    // The tool layer follows the new page's active layer, or null.
    FToolLayer = AValue ? AValue->ActiveLayer() : nullptr;
    RebuildEvent(TGR32_ChangeKey::ProjectActivePage);
    AdjustPageSize(-1);
    EndUpdate(true);
}

void TGR32_CoreProject::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                     TGR32_HistoryNoteMode AMode)
{
    // Only undo and redo of notes aimed at this project are handled; every other note is left to
    // its own target.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    TGR32_HistoryRef ref;
    if (!ANote.GetValue(HistoryKey(QStringLiteral("SetActivePage")), ref))
        return;
    TGR32_CorePage* page = ref.As<TGR32_CorePage>();
    if (page && FPages->IndexOf(page) < 0)
        page = nullptr; // gone for good since
    // Applies the page of the note the way SetActivePage does, without recording a new step.
    FSelectedGroup.clear();
    FActivePage = page;
    FToolLayer = page ? page->ActiveLayer() : nullptr;
    RebuildEvent(TGR32_ChangeKey::ProjectActivePage);
    AdjustPageSize(-1);
}

void TGR32_CoreProject::SetToolLayer(TGR32_CoreLayer* AValue)
{
    FToolLayer = AValue;
    if (OnToolLayer)
        OnToolLayer(AValue);
}

bool TGR32_CoreProject::IsSelectLayer(const TGR32_CoreLayer* ALayer) const
{
    if (!ALayer)
        return false;
    // The page's active layer counts as selected even though it is never a member of the group.
    if (FActivePage && FActivePage->ActiveLayer() == ALayer)
        return true;
    return std::find(FSelectedGroup.begin(), FSelectedGroup.end(), ALayer) != FSelectedGroup.end();
}

bool TGR32_CoreProject::CanSelectPictureOnly(const TGR32_CoreLayer* ALayer) const
{
    // With SelectPictureOnly off any layer may be selected; with it on, only a TGR32_PictureLayer
    // by class name.
    if (!SelectPictureOnly)
        return true;
    return ALayer && ALayer->ClassName() == QLatin1String("TGR32_PictureLayer");
}

void TGR32_CoreProject::SelectLayer(TGR32_CoreLayer* ALayer, bool AMultiply)
{
    if (!ALayer || !FActivePage)
        return;
    // Multi-select toggles ALayer after moving the active layer into the group. E.g. active A,
    // click B: group {A, B} and no active layer; click B again: the group is just {A}, so it is
    // emptied and A becomes active once more.
    if (AMultiply && CanMultiply) {
        TGR32_CoreLayer* active = FActivePage->ActiveLayer();
        if (active && std::find(FSelectedGroup.begin(), FSelectedGroup.end(), active) == FSelectedGroup.end())
            FSelectedGroup.push_back(active);
        const auto found = std::find(FSelectedGroup.begin(), FSelectedGroup.end(), ALayer);
        if (found != FSelectedGroup.end())
            FSelectedGroup.erase(found);
        else
            FSelectedGroup.push_back(ALayer);
        if (FSelectedGroup.size() == 1) {
            TGR32_CoreLayer* only = FSelectedGroup.front();
            FSelectedGroup.clear();
            FActivePage->SetActiveLayer(only);
        } else {
            FActivePage->SetActiveLayer(nullptr);
        }
        return;
    }
    // While a tool drags, a plain click changes nothing.
    if (FToolDragging)
        return;
    const auto found = std::find(FSelectedGroup.begin(), FSelectedGroup.end(), ALayer);
    // Only a click on a member clears the group; a layer outside it becomes active with the group
    // left as it is.
    if (found != FSelectedGroup.end())
        FSelectedGroup.clear();
    FActivePage->SetActiveLayer(ALayer);
}

void TGR32_CoreProject::UnSelectLayer(TGR32_CoreLayer* ALayer)
{
    const auto found = std::find(FSelectedGroup.begin(), FSelectedGroup.end(), ALayer);
    if (found == FSelectedGroup.end())
        return;
    FSelectedGroup.erase(found);
    if (!FActivePage)
        return;
    // The same collapse as in SelectLayer: a group of one becomes the active layer instead.
    if (FSelectedGroup.size() == 1) {
        TGR32_CoreLayer* only = FSelectedGroup.front();
        FSelectedGroup.clear();
        FActivePage->SetActiveLayer(only);
    } else {
        FActivePage->SetActiveLayer(nullptr);
    }
}

void TGR32_CoreProject::ClearSelect()
{
    // The ClearSelect key is posted only when something was selected before.
    const bool any = !FSelectedGroup.empty() || (FActivePage && FActivePage->ActiveLayer());
    if (any)
        RebuildEvent(QStringLiteral("ClearSelect"));
    FSelectedGroup.clear();
    if (FActivePage)
        FActivePage->SetActiveLayer(nullptr);
}

void TGR32_CoreProject::LayerDestroyed(const TGR32_CoreLayer* ALayer)
{
    // The handler is told before the layer leaves the group, so it can still find it there.
    if (OnLayerDestroyed)
        OnLayerDestroyed(ALayer);
    // Every occurrence is removed, duplicates included.
    FSelectedGroup.erase(std::remove(FSelectedGroup.begin(), FSelectedGroup.end(), ALayer), FSelectedGroup.end());
    if (FToolLayer == ALayer)
        FToolLayer = nullptr;
}

void TGR32_CoreProject::PageDestroyed(const TGR32_CorePage* APage)
{
    // Only the active page holds these references; any other page's destruction changes nothing
    // here.
    if (FActivePage == APage) {
        FActivePage = nullptr;
        FToolLayer = nullptr;
        FSelectedGroup.clear();
    }
}

void TGR32_CoreProject::OverlayViewport(TFloatPoint& AScale, TFloatPoint& AShift) const
{
    if (!FActivePage) {
        AScale = FScale;
        AShift = FShift;
        return;
    }
    // Project and page transforms compose: scales multiply and shifts add, e.g. project scale 0.4
    // with page scale 1 gives 0.4.
    AScale = {FScale.X * FActivePage->Scale().X, FScale.Y * FActivePage->Scale().Y};
    AShift = {FShift.X + FActivePage->Shift().X, FShift.Y + FActivePage->Shift().Y};
}

// --- settings ------------------------------------------------------------------------------------------------------

void TGR32_CoreProject::ChangeSetting(const std::function<void()>& AChange)
{
    // Each setting change is one send-messages bracket, so it ends in a single invalidate.
    BeginUpdate();
    AChange();
    EndUpdate(true);
}

void TGR32_CoreProject::SetDesigned(bool AValue)
{
    if (AValue != FDesigned)
        ChangeSetting([&] { FDesigned = AValue; });
}

void TGR32_CoreProject::SetDesignQuality(int AValue)
{
    if (AValue != FDesignQuality)
        ChangeSetting([&] { FDesignQuality = std::clamp(AValue, 1, 1000); });
}

void TGR32_CoreProject::SetFrameColor(TColor32 AValue)
{
    if (AValue != FFrameColor)
        ChangeSetting([&] { FFrameColor = AValue; });
}

void TGR32_CoreProject::SetDesignedResampler(const QString& AValue)
{
    // A name is taken only when CreateByName gives a result for it; an unknown name leaves the
    // setting unchanged without error.
    if (AValue != FDesignedResampler && TCustomResampler::CreateByName(AValue))
        ChangeSetting([&] { FDesignedResampler = AValue; });
}

void TGR32_CoreProject::SetDesignedPixelAccess(TPixelAccessMode AValue)
{
    if (AValue != FDesignedPixelAccess)
        ChangeSetting([&] { FDesignedPixelAccess = AValue; });
}

void TGR32_CoreProject::SetDesignedKernel(const QString& AValue)
{
    if (AValue != FDesignedKernel && TCustomKernel::CreateByName(AValue))
        ChangeSetting([&] { FDesignedKernel = AValue; });
}

void TGR32_CoreProject::SetReleaseResampler(const QString& AValue)
{
    if (AValue != FReleaseResampler && TCustomResampler::CreateByName(AValue))
        ChangeSetting([&] { FReleaseResampler = AValue; });
}

void TGR32_CoreProject::SetReleasePixelAccess(TPixelAccessMode AValue)
{
    if (AValue != FReleasePixelAccess)
        ChangeSetting([&] { FReleasePixelAccess = AValue; });
}

void TGR32_CoreProject::SetReleaseKernel(const QString& AValue)
{
    if (AValue != FReleaseKernel && TCustomKernel::CreateByName(AValue))
        ChangeSetting([&] { FReleaseKernel = AValue; });
}

void TGR32_CoreProject::SetResampler(const QString& AValue)
{
    if (!TCustomResampler::CreateByName(AValue))
        return;
    // Writes the designed or the release set, depending on which mode is on now; unlike the
    // setters above it does not first compare with the current value.
    ChangeSetting([&] { (FDesigned ? FDesignedResampler : FReleaseResampler) = AValue; });
}

void TGR32_CoreProject::SetPixelAccess(TPixelAccessMode AValue)
{
    ChangeSetting([&] { (FDesigned ? FDesignedPixelAccess : FReleasePixelAccess) = AValue; });
}

void TGR32_CoreProject::SetKernel(const QString& AValue)
{
    if (!TCustomKernel::CreateByName(AValue))
        return;
    ChangeSetting([&] { (FDesigned ? FDesignedKernel : FReleaseKernel) = AValue; });
}

void TGR32_CoreProject::ApplyResampler(TGR32_Bitmap& ABitmap) const
{
    ABitmap.ApplyResampler(Resampler(), PixelAccess(), Kernel());
}

// --- whole project -------------------------------------------------------------------------------------------------

void TGR32_CoreProject::Clear(bool ATemp)
{
    BeginUpdate();
    FSelectedGroup.clear();
    FToolLayer = nullptr;
    FActivePage = nullptr;
    {
        // Clearing pages and history is not recorded as a step.
        TGR32_HistoryPause pause(FHistory.get());
        FPages->Clear();
        FHistory->Clear();
    }
    FScale = {1, 1};
    FShift = {0, 0};
    FSaveCount = 0;
    RebuildEvent(QStringLiteral("ClearSelect"));
    // The temporary folder is emptied only when asked and allowed.
    if (ATemp && CanClearTemp)
        ClearTemp();
    EndUpdate(true);
}

void TGR32_CoreProject::ClearTemp()
{
    // Without both names no folder can be named; EnsureTempFolder fills them in.
    if (FCompanyName.isEmpty() || FProgramName.isEmpty())
        return;
    TManagerFolder& folders = TManagerFolder::Global();
    // The folder belongs to this name pair; a different pair gives up the old folder and its lock
    // and makes a new folder.
    const QString key = FCompanyName + QLatin1Char('/') + FProgramName + prefixTempFolder;
    if (!FTempFolder.isEmpty() && key != FTempFolderKey) {
        // Named anew: the old folder is given up for one under the new names.
        folders.RemoveTempFolder(FTempFolder);
        TZelFile::DeleteFolder(FTempFolder);
        FTempFolder.clear();
        FTempFolderLock.reset();
    }
    if (FTempFolder.isEmpty()) {
        // Below the user's own runtime folder (or cache folder), never a fixed name in a shared folder: another
        // user could otherwise plant links there or read the photos.
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // Falls back from the runtime folder to the cache folder to the system temporary folder.
        if (base.isEmpty())
            base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        const QString parent = QDir(base).filePath(FCompanyName);
        const QFileInfo parentInfo(parent);
        // A parent that is a link is refused; it is then restricted to the owner.
        if (parentInfo.isSymLink() || !QDir().mkpath(parent))
            throw EGR32_ZelException(QStringLiteral("Не могу создать временную папку"));
        QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Folders left by processes that were killed or crashed hold copies of the user's photos: they go first.
        RemoveStaleTempFolders(parent, FProgramName + prefixTempFolder);
        // A folder of its own per project object: two views (or two running programs) never share files.
        QTemporaryDir dir(parent + QLatin1Char('/') + FProgramName + prefixTempFolder + QStringLiteral("-XXXXXX"));
        if (!dir.isValid())
            throw EGR32_ZelException(QStringLiteral("Не могу создать временную папку"));
        // Auto-remove is off so the folder outlives the QTemporaryDir object; the destructor or a
        // later sweep removes it.
        dir.setAutoRemove(false);
        // The lock sits beside the folder as "<folder>.lock", the name RemoveStaleTempFolders
        // looks for. Stale time 0 means age alone never makes it stale; only a lock whose process
        // has gone can be taken over.
        auto lock = std::make_unique<QLockFile>(dir.path() + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        // Waits for nothing; a lock that cannot be taken removes the new folder and fails.
        if (!lock->tryLock(0)) {
            dir.remove();
            throw EGR32_ZelException(QStringLiteral("Не могу создать временную папку"));
        }
        FTempFolderLock = std::move(lock);
        // FTempFolder always ends with '/': member names are appended directly, and chopped(1)
        // gives the folder itself.
        FTempFolder = dir.path() + QLatin1Char('/');
        FTempFolderKey = key;
        folders.AddTempFolder(FTempFolder);
        return;
    }
    // Re-register in case the folder manager's list was reset since; adding twice needs two removals.
    folders.RemoveTempFolder(FTempFolder);
    folders.AddTempFolder(FTempFolder);
    // An existing folder, or a link in its place, is deleted and made again empty and owner-only,
    // so this path clears the folder's contents.
    if (TZelFile::ExistFolder(FTempFolder) || QFileInfo(FTempFolder.chopped(1)).isSymLink())
        TZelFile::DeleteFolder(FTempFolder.chopped(1));
    if (!QDir().mkdir(FTempFolder) ||
        !QFile::setPermissions(FTempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw EGR32_ZelException(QStringLiteral("Не могу создать временную папку"));
}

void TGR32_CoreProject::RemoveStaleTempFolders(const QString& AParent, const QString& AProgramPrefix)
{
    const QDir parent(AParent);
    // Matches the prefix plus "-" and six characters plus ".lock", the shape of the lock names
    // ClearTemp makes; chopped(5) drops ".lock" to get the folder.
    const QStringList locks = parent.entryList({AProgramPrefix + QStringLiteral("-??????.lock")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& lockName : locks) {
        const QString folder = parent.filePath(lockName.chopped(5));
        const QFileInfo folderInfo(folder), lockInfo(parent.filePath(lockName));
        // Skipped without touching anything: a lock that is a link, a lock of another user (Unix),
        // or a folder that is a link, not a folder, or owned by someone else than the lock.
        if (lockInfo.isSymLink())
            continue;
#ifdef Q_OS_UNIX
        if (lockInfo.ownerId() != ::getuid())
            continue;
#endif
        if (folderInfo.exists() &&
            (folderInfo.isSymLink() || !folderInfo.isDir() || folderInfo.ownerId() != lockInfo.ownerId()))
            continue;
        // Taken only when the process that wrote it no longer runs; a running program keeps its folder.
        QLockFile lock(parent.filePath(lockName));
        lock.setStaleLockTime(0);
        // A lock held by a running process, this one included, cannot be taken, so live folders
        // are kept.
        if (!lock.tryLock(0))
            continue;
        TZelFile::DeleteFolder(folder);
        lock.unlock();
    }
}

bool TGR32_CoreProject::EnsureTempFolder()
{
    // An existing folder is reused as it is, contents included.
    if (!FTempFolder.isEmpty() && TZelFile::ExistFolder(FTempFolder))
        return true;
    // The names default to the application's organization and application names, with a fixed name
    // when those are empty.
    if (FCompanyName.isEmpty())
        FCompanyName = QCoreApplication::organizationName().isEmpty() ? QStringLiteral("Plimsor")
                                                                      : QCoreApplication::organizationName();
    if (FProgramName.isEmpty())
        FProgramName = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Plimsor")
                                                                     : QCoreApplication::applicationName();
    try {
        // An exception derived from std::exception becomes false here.
        ClearTemp();
    } catch (const std::exception&) {
        return false;
    }
    return !FTempFolder.isEmpty();
}

namespace {

// A member path below AFolder whose existing parts are real folders (no symbolic links) and whose last part is no
// link; empty when the name is unsafe. The missing folders are made when AMakeFolders.
QString SafeMemberPath(const QString& AFolder, const QString& AName, bool AMakeFolders)
{
    // Names rooted, drive-lettered or holding ".." are refused before any file is looked at.
    if (!IsSafeMemberName(AName))
        return QString();
    // Empty parts are skipped, so "a//b" walks "a" then "b".
    const QStringList parts =
        QString(AName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // cleanPath also drops AFolder's trailing slash, so each part adds exactly one separator.
    QString path = QDir::cleanPath(AFolder);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // "." parts and NUL characters are refused.
        if (parts[i] == QLatin1String(".") || parts[i].contains(QChar(0)))
            return QString();
        path += QLatin1Char('/') + parts[i];
        const QFileInfo info(path);
        // A link anywhere along the way, the last part included, refuses the whole path.
        if (info.isSymLink())
            return QString();
        // Each inner part must be a real folder. A missing one is made when asked; otherwise the
        // path built so far is returned, which names a missing folder, so a caller's isFile check
        // on it fails.
        if (i + 1 < parts.size()) {
            if (info.exists() && !info.isDir())
                return QString();
            if (!info.exists() && (!AMakeFolders || !QDir().mkdir(path)))
                return AMakeFolders ? QString() : path;
        }
    }
    return path;
}

// ATarget as the same file as ASource: a hard link where possible (no bytes written), otherwise a copy. Either way
// without a flush per file: the temporary folder is rebuilt from the archive whenever it is lost.
bool LinkOrCopy(const QString& ATarget, const QString& ASource)
{
    const QFileInfo target(ATarget);
    // An existing target, or a dangling link, is removed first, since neither link() nor
    // QFile::copy overwrites; a target that cannot be removed fails.
    if (target.exists() || target.isSymLink())
        if (!QFile::remove(ATarget))
            return false;
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(ASource).constData(), QFile::encodeName(ATarget).constData()) == 0)
        return true;
#endif
    return QFile::copy(ASource, ATarget);
}

} // namespace

bool TGR32_CoreProject::RestoreDuplicates(const QString& AFolder, qint64 AArchiveSize)
{
    // AFolder ends with '/', so the list name is joined directly.
    const QString listName = AFolder + QStringLiteral("dublicates.txt");
    const QFileInfo listInfo(listName);
    // No list means nothing to restore, which counts as success.
    if (!listInfo.exists() && !listInfo.isSymLink())
        return true;
    constexpr qint64 MaxListSize = 16 * 1024 * 1024;
    QFile file(listName);
    // A list that is a link, is larger than 16 MiB or cannot be opened fails the restore.
    if (listInfo.isSymLink() || listInfo.size() > MaxListSize || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // A leading UTF-8 byte order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Written as UTF-8; lists written by older programs are in the Cyrillic ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Latin-1 is used when the fallback decoder is unavailable.
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1251");
        text = ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes);
    }
    // Lines end in "\r\n" or "\n"; trailing empty lines are ignored.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Lines come in pairs: a stored member name, then the name of its copy. An odd count is a
    // failure, yet the complete pairs are still restored and the last line is ignored.
    bool ok = lines.size() % 2 == 0;
    // More pairs than MaxDuplicates fail at once, before any file is touched.
    if (lines.size() / 2 > MaxDuplicates)
        return false;
    // Every copy counts its bytes against what the archive may unpack to, linked or not: a short list naming one
    // big member many times must not fill the disk where links are not possible.
    const qint64 allowance = TZelArchive::UnpackAllowance(AArchiveSize);
    qint64 restored = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QString& stored = lines[i];
        const QString& copy = lines[i + 1];
        // A pair naming the same member twice has nothing to do.
        if (stored == copy)
            continue;
        const QString source = SafeMemberPath(AFolder, stored, false);
        // An unsafe name fails the result but the remaining pairs are still restored.
        if (source.isEmpty()) {
            ok = false;
            continue;
        }
        // A stored member that is absent (taken out by hand) leaves its copies missing too, as any missing photo.
        if (!QFileInfo(source).isFile())
            continue;
        // E.g. a 5 MB member copied 100 times with an allowance of 400 MB fails at the 81st copy,
        // since 5 x 81 = 405 > 400.
        restored += QFileInfo(source).size();
        if (restored > allowance)
            return false;
        const QString target = SafeMemberPath(AFolder, copy, true);
        // A target that is an existing folder, or that cannot be linked or copied, fails the
        // result.
        if (target.isEmpty() || QFileInfo(target).isDir() || !LinkOrCopy(target, source))
            ok = false;
    }
    return ok;
}

bool TGR32_CoreProject::WriteDuplicates(const QString& AFileName, const QList<QPair<QString, QString>>& APairs)
{
    QByteArray text;
    // Two CRLF-terminated UTF-8 lines per pair, kept name first, the reading RestoreDuplicates
    // expects; no pairs give an empty file.
    for (const auto& pair : APairs)
        text += pair.first.toUtf8() + "\r\n" + pair.second.toUtf8() + "\r\n";
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // any earlier list untouched.
    QSaveFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

void TGR32_CoreProject::Assign(const TGR32_CoreProject& ASource)
{
    // Assigning a project to itself does nothing.
    if (&ASource == this)
        return;
    BeginUpdate();
    // Page copy and active-page choice form one history step.
    TGR32_HistoryChange change(FHistory.get());
    FPages->Assign(*ASource.FPages);
    TGR32_CorePage* active = nullptr;
    // The active page is matched by caption: the first active page with the source's caption, or
    // none.
    if (ASource.FActivePage)
        for (int i = 0; i < FPages->ActivePagesCount() && !active; ++i)
            if (FPages->ActivePages(i)->Caption() == ASource.FActivePage->Caption())
                active = FPages->ActivePages(i);
    SetActivePage(active);
    change.Commit();
    EndUpdate(true);
}

// --- files ---------------------------------------------------------------------------------------------------------

void TGR32_CoreProject::GetUsesFile(TGR32_UsesFileList& AList, TGR32_ProjectSaveType AProjectSaveType,
                                    int AOnlyPageIndex) const
{
    // Project.son is listed first; its path is where SaveSon writes it in the temporary folder.
    AList.push_back({FTempFolder + QStringLiteral("Project.son"), QStringLiteral("Project.son"), this});
    if (AProjectSaveType == pstNormal) {
        FPages->GetUsesFile(AList);
        return;
    }
    // Otherwise one page only: -1 picks the active page, any other index that page, an unknown
    // index none.
    const TGR32_CorePage* page = AOnlyPageIndex == -1 ? FActivePage : PageByIndex(AOnlyPageIndex);
    if (page)
        page->GetUsesFile(AList);
}

namespace {

bool SameBytes(const QString& AFirst, const QString& ASecond)
{
    QFile a(AFirst), b(ASecond);
    // Files that cannot be opened, or differ in size, are never the same.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    // Compared in 1 MiB chunks; an empty read ends the loop, so a file that shrank while read
    // cannot loop forever.
    while (!a.atEnd()) {
        const QByteArray x = a.read(Chunk), y = b.read(Chunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            break;
    }
    return true;
}

// The files of the list, duplicates left out: a file is the same as an earlier one when its path is equal, or when
// it has the same size and bytes. Only files whose size another file shares are read, so a project of many photos
// of different sizes is not read twice. Files that no longer exist are left out (a photo deleted since it was
// placed must not make every save fail).
void RemoveDuplicates(TGR32_UsesFileList& AList, QList<QPair<QString, QString>>& ADuplicates)
{
    struct TFile {
        TGR32_UsesFile Use;
        qint64 Size = -1;
        QByteArray Digest;
    };
    std::vector<TFile> files;
    std::unordered_map<qint64, int> sizeCount;
    for (TGR32_UsesFile& use : AList) {
        const QFileInfo info(use.Path);
        if (!info.isFile())
            continue;
        // Each entry is moved out of AList; AList is cleared and refilled below.
        files.push_back({std::move(use), info.size(), {}});
        ++sizeCount[files.back().Size];
    }
    for (TFile& f : files)
        if (sizeCount[f.Size] > 1) {
            QFile file(f.Use.Path);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            // A file that cannot be hashed keeps an empty digest.
            if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
                f.Digest = hash.result();
        }
    std::vector<bool> removed(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
        if (removed[i])
            continue;
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (removed[j])
                continue;
            const TFile &a = files[i], &b = files[j];
            const bool samePath = a.Use.Path == b.Use.Path;
            // An equal path always counts as the same file; otherwise size, SHA-1 digest and
            // finally the bytes must match, so equal digests alone never decide. An empty digest
            // on the earlier file makes it unique.
            if (!samePath &&
                (a.Size != b.Size || a.Digest.isEmpty() || a.Digest != b.Digest || !SameBytes(a.Use.Path, b.Use.Path)))
                continue;
            // A pair is written only when the names differ: the kept earlier name first, the
            // dropped one second, so RestoreDuplicates recreates the second from the first.
            if (a.Use.Name != b.Use.Name)
                ADuplicates.append({a.Use.Name, b.Use.Name});
            // The earlier file is kept and the later one left out of the archive.
            removed[j] = true;
        }
    }
    AList.clear();
    for (size_t i = 0; i < files.size(); ++i)
        if (!removed[i])
            AList.push_back(std::move(files[i].Use));
}

} // namespace

QString TGR32_CoreProject::LockFileName(const QString& AName)
{
    const QFileInfo info(AName);
    // A hidden lock beside the project: "/home/u/a.prj" gives "/home/u/.a.prj.lock".
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

bool TGR32_CoreProject::IsOpenElsewhere(const QString& AName)
{
    QLockFile lock(LockFileName(AName));
    lock.setStaleLockTime(0);
    // Taking the lock means no one holds it; it is released at once.
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only a lock held by a running process means open; other errors, such as a folder that cannot
    // be written, report not open.
    return lock.error() == QLockFile::LockFailedError;
}

void TGR32_CoreProject::LockOpenedProject(const QString& AName)
{
    const QString canonical = QFileInfo(AName).absoluteFilePath();
    // The same path already locked keeps its lock.
    if (FFileLockOpenedProject && FLockedProject == canonical)
        return;
    UnlockOpenedProject();
    // A lock file beside the project, not a lock on the project itself: a second instance sees that it is open,
    // other programs can still read, copy, move or replace it. A lock left by a process that died is taken over.
    auto lock = std::make_unique<QLockFile>(LockFileName(canonical));
    lock->setStaleLockTime(0);
    // A lock held by another instance leaves this project without a lock, and without an error.
    if (lock->tryLock(0)) {
        FFileLockOpenedProject = std::move(lock);
        FLockedProject = canonical;
    }
}

void TGR32_CoreProject::UnlockOpenedProject()
{
    FFileLockOpenedProject.reset();
    FLockedProject.clear();
}

bool TGR32_CoreProject::WriteArchive(const QString& AName, TGR32_ProjectSaveType AProjectSaveType, int AOnlyPageIndex)
{
    FLastError.clear();
    bool ok = false;
    {
        // Writing the archive records no history step.
        TGR32_HistoryPause pause(FHistory.get());
        if (!EnsureTempFolder()) {
            FLastError = QStringLiteral("cannot make the temporary folder");
        } else {
            TGR32_UsesFileList uses;
            GetUsesFile(uses, AProjectSaveType, AOnlyPageIndex);
            // The two members written here are made below; a stale copy must not be taken for a picture.
            const QString sonName = FTempFolder + QStringLiteral("Project.son");
            const QString listName = FTempFolder + QStringLiteral("dublicates.txt");
            TGR32_UsesFileList pictures;
            // Uses named Project.son or "dublicates.txt", and names that could escape the folder,
            // are left out of the pictures.
            for (TGR32_UsesFile& use : uses)
                if (use.Name != QLatin1String("Project.son") && use.Name != QLatin1String("dublicates.txt") &&
                    IsSafeMemberName(use.Name))
                    pictures.push_back(std::move(use));
            QList<QPair<QString, QString>> duplicates;
            RemoveDuplicates(pictures, duplicates);
            // The duplicates list and Project.son are written before the archive, which then takes
            // them as its first two members.
            if (!WriteDuplicates(listName, duplicates))
                FLastError = QStringLiteral("cannot write \"%1\"").arg(listName);
            else if (!SaveSon(sonName, AProjectSaveType, AOnlyPageIndex))
                FLastError = QStringLiteral("cannot write \"%1\"").arg(sonName);
            else {
                TZelArchive archive;
                archive.AddFile(sonName, QStringLiteral("Project.son"));
                archive.AddFile(listName, QStringLiteral("dublicates.txt"));
                for (const TGR32_UsesFile& use : pictures)
                    archive.AddFile(use.Path, use.Name);
                ok = archive.Compress(AName);
                if (!ok)
                    FLastError = archive.ErrorString();
            }
        }
    }
    return ok;
}

bool TGR32_CoreProject::SaveCopy(const QString& AName)
{
    const bool ok = WriteArchive(AName, pstNormal, -1);
    if (!ok)
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.SaveCopy %1: %2").arg(AName, FLastError));
    return ok;
}

bool TGR32_CoreProject::Save(const QString& AName, TGR32_ProjectSaveType AProjectSaveType, int AOnlyPageIndex,
                             bool ANewPath)
{
    const bool ok = WriteArchive(AName, AProjectSaveType, AOnlyPageIndex);
    if (ok) {
        ++FSaveCount;
        // The path becomes AName only for a save to a new path; otherwise DefaultProjectName.
        FPath = ANewPath ? AName : DefaultProjectName;
        FSaved = true;
        FModifed = false;
        // Later changes are measured from this count, so the save itself does not mark the project
        // modified.
        FHistoryChangeSeen = FHistory->ChangeCount();
    } else {
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.Save %1: %2").arg(AName, FLastError));
    }
    // The save key is posted whether or not the save succeeded.
    RebuildEvent(TGR32_ChangeKey::ProjectSave);
    if (FHost)
        FHost->ProcessEvents();
    // The lock follows the path: a failed save keeps it where it was.
    if (ok && ANewPath)
        LockOpenedProject(AName);
    else if (ok)
        UnlockOpenedProject();
    return ok;
}

bool TGR32_CoreProject::Load(const QString& AName, bool ANewPath)
{
    FLastError.clear();
    // The pending preview pass is dropped with the old pages.
    FPreviewRenderTimerActive = false;
    bool ok = false;
    {
        TGR32_HistoryPause pause(FHistory.get());
        // Clearing also empties the temporary folder when CanClearTemp allows, so no member of an
        // earlier project is taken for one of this archive.
        Clear(true);
        if (!EnsureTempFolder()) {
            FLastError = QStringLiteral("cannot make the temporary folder");
        } else {
            // A file can make us allocate only what its bounds allow; running out of memory all the same (a small
            // machine) is a project too large, never a crash.
            try {
                TZelArchive archive;
                QString sonError;
                if (!archive.Decompress(AName, FTempFolder))
                    FLastError = archive.ErrorString();
                else if (!archive.Skipped().isEmpty())
                    FLastError = QStringLiteral("damaged project \"%1\": unsafe member %2")
                                     .arg(AName, archive.Skipped().first());
                else if (!RestoreDuplicates(FTempFolder, QFileInfo(AName).size()))
                    FLastError =
                        QStringLiteral("project \"%1\" is damaged or too large: bad \"dublicates.txt\"").arg(AName);
                else if (!QFileInfo(FTempFolder + QStringLiteral("Project.son")).isFile())
                    FLastError = QStringLiteral("\"%1\" is no project: it has no \"Project.son\"").arg(AName);
                else if (!LoadSon(FTempFolder + QStringLiteral("Project.son"), &sonError))
                    FLastError = sonError.contains(QLatin1String("damaged or too large"))
                                     ? QStringLiteral("project \"%1\" is %2").arg(AName, sonError)
                                     : QStringLiteral("\"%1\" is no project: its \"Project.son\" is unreadable or "
                                                      "of another kind")
                                           .arg(AName);
                else
                    ok = true;
            } catch (const std::bad_alloc&) {
                FLastError = QStringLiteral("project \"%1\" is damaged or too large: out of memory").arg(AName);
            }
        }
        if (!ok) {
            // Whatever was read or unpacked of a damaged file goes: the project is empty, as after Clear.
            Clear(true);
        }
    }
    // A failed load leaves no path; the empty project still counts as saved and unmodified.
    FPath = ok ? (ANewPath ? AName : DefaultProjectName) : QString();
    FSaved = true;
    FModifed = false;
    FHistoryChangeSeen = FHistory->ChangeCount();
    if (!ok) {
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.Load %1: %2").arg(AName, FLastError));
        UnlockOpenedProject();
    }
    RebuildEvent(TGR32_ChangeKey::ProjectLoad);
    // Every preview bitmap is emptied so previews are made again for the loaded pages.
    for (int i = 0; i < FPages->Count(); ++i)
        FPages->Items(i)->PreviewBitmap().Delete();
    if (FHost)
        FHost->ProcessEvents();
    if (ok && ANewPath)
        LockOpenedProject(AName);
    else if (ok)
        UnlockOpenedProject();
    return ok;
}

bool TGR32_CoreProject::LoadSon(const QString& AName, QString* AError)
{
    TZelSon son;
    QString error;
    // The root tag must carry this class's name; any other document is refused.
    if (!son.LoadFrom(AName, &error) || son.Root()->Name() != ClassName()) {
        if (AError)
            *AError = error;
        return false;
    }
    TGR32_HistoryPause pause(FHistory.get());
    // Names stored in this document resolve against this project's own temporary folder only.
    TManagerFolder::TTempScope scope(FTempFolder);
    try {
        LoadSonTags(son.Root());
    } catch (const std::exception& e) {
        TZelLog::Write(QStringLiteral("TGR32_CoreProject.LoadSon %1: %2").arg(AName, QString::fromUtf8(e.what())));
        if (AError)
            *AError = dynamic_cast<const std::bad_alloc*>(&e) ? QStringLiteral("damaged or too large: out of memory")
                                                              : QString::fromUtf8(e.what());
        // The temporary folder is kept; Load clears again, folder included, after a failure.
        Clear(false);
        return false;
    }
    return true;
}

bool TGR32_CoreProject::SaveSon(const QString& AName, TGR32_ProjectSaveType AProjectSaveType, int AOnlyPageIndex) const
{
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveSonTags(son.Root(), AProjectSaveType, AOnlyPageIndex);
    return son.SaveTo(AName);
}

void TGR32_CoreProject::SaveSonTags(TZelSonTag* AParent, TGR32_ProjectSaveType AProjectSaveType,
                                    int AOnlyPageIndex) const
{
    // The active page is stored by caption, an empty string when there is none.
    AParent->AddString(QStringLiteral("ActivePage"), FActivePage ? FActivePage->Caption() : QString());
    FPages->SaveSonTags(AParent->CreateTag(QStringLiteral("Pages")), AProjectSaveType, AOnlyPageIndex);
    AParent->AddString(QStringLiteral("BookStyleName"), FBookStyleName);
    AParent->AddString(QStringLiteral("ProjectType"), FProjectType);
    SaveSonTagsUnknown(AParent);
}

void TGR32_CoreProject::LoadSonTags(TZelSonTag* AParent)
{
    QString active;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == QLatin1String("ActivePage"))
            active = tag->Value();
        else if (name == QLatin1String("Pages"))
            FPages->LoadSonTags(tag);
        else if (name == QLatin1String("BookStyleName"))
            FBookStyleName = tag->Value();
        else if (name == QLatin1String("ProjectType"))
            FProjectType = tag->Value();
        else
            LoadSonTagsUnknown(tag);
    }
    BeginUpdate();
    TGR32_CorePage* page = nullptr;
    // The first active page with the stored caption is chosen, or the first active page when none
    // matches; a project without active pages gets none.
    for (int i = 0; i < FPages->ActivePagesCount() && !page; ++i)
        if (FPages->ActivePages(i)->Caption() == active)
            page = FPages->ActivePages(i);
    if (!page && FPages->ActivePagesCount() > 0)
        page = FPages->ActivePages(0);
    SetActivePage(page);
    EndUpdate(true);
}

void TGR32_CoreProject::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_CoreProject::SaveSonTagsUnknown(TZelSonTag*) const {}

bool TGR32_CoreProject::LoadEnvSon(const QString& AName)
{
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != ClassName())
        return false;
    LoadEnvSonTags(son.Root());
    return true;
}

bool TGR32_CoreProject::SaveEnvSon(const QString& AName) const
{
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveEnvSonTags(son.Root());
    return son.SaveTo(AName);
}

void TGR32_CoreProject::SaveEnvSonTags(TZelSonTag* AParent) const
{
    // The transform tools keep their own settings under these tags, written by the sections the editing surface
    // gives; without it they stay empty.
    if (FEnvSections.empty()) {
        // With no sections given, the four tool tags are still written, empty.
        for (const char* tool :
             {"TGR32_TransformSelect", "TGR32_TransformLayer", "TGR32_TransformGroupLayer", "TGR32_TransformShape"})
            AParent->CreateTag(QString::fromLatin1(tool));
    }
    for (const TEnvSection& section : FEnvSections) {
        TZelSonTag* tag = AParent->CreateTag(section.Name);
        if (section.Save)
            section.Save(tag);
    }
    FHistory->SaveSonTags(AParent->CreateTag(QStringLiteral("TGR32_History")));
    // Stored as 1 or 0; LoadEnvSonTags reads any nonzero value as true.
    AParent->AddInt(QStringLiteral("SelectedLayer"), FSelectedLayer ? 1 : 0);
    AParent->AddInt(QStringLiteral("DesignQuality"), FDesignQuality);
    AParent->AddString(QStringLiteral("DesignedResampler"), FDesignedResampler);
    AParent->AddInt(QStringLiteral("DesignedPixelAccess"), FDesignedPixelAccess);
    AParent->AddString(QStringLiteral("DesignedKernel"), FDesignedKernel);
    AParent->AddString(QStringLiteral("ReleaseResampler"), FReleaseResampler);
    AParent->AddInt(QStringLiteral("ReleasePixelAccess"), FReleasePixelAccess);
    AParent->AddString(QStringLiteral("ReleaseKernel"), FReleaseKernel);
    AParent->AddInt(QStringLiteral("LayerAlphaHit"), FLayerAlphaHit ? 1 : 0);
    AParent->AddInt(QStringLiteral("LayerAlphaHitSize"), FLayerAlphaHitSize);
    AParent->AddInt(QStringLiteral("LayerPictureAutoCrop"), FLayerPictureAutoCrop ? 1 : 0);
    SaveEnvSonTagsUnknown(AParent);
}

void TGR32_CoreProject::LoadEnvSonTags(TZelSonTag* AParent)
{
    const auto pixelAccess = [](TZelSonTag* ATag, TPixelAccessMode ADefault) {
        const int64_t v = ATag->AsInt(ADefault);
        // A stored pixel access outside the known range keeps the current value.
        return v >= pamUnsafe && v <= pamTransparentEdge ? TPixelAccessMode(v) : ADefault;
    };
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == QLatin1String("TGR32_History"))
            FHistory->LoadSonTags(tag);
        else if (name == QLatin1String("SelectedLayer"))
            FSelectedLayer = tag->AsInt(1) != 0;
        else if (name == QLatin1String("DesignQuality"))
            SetDesignQuality(int(std::clamp<int64_t>(tag->AsInt(60), 1, 1000)));
        else if (name == QLatin1String("DesignedResampler") && TCustomResampler::CreateByName(tag->Value()))
            FDesignedResampler = tag->Value();
        else if (name == QLatin1String("DesignedKernel") && TCustomKernel::CreateByName(tag->Value()))
            FDesignedKernel = tag->Value();
        else if (name == QLatin1String("ReleaseResampler") && TCustomResampler::CreateByName(tag->Value()))
            FReleaseResampler = tag->Value();
        else if (name == QLatin1String("ReleaseKernel") && TCustomKernel::CreateByName(tag->Value()))
            FReleaseKernel = tag->Value();
        else if (name == QLatin1String("DesignedPixelAccess"))
            FDesignedPixelAccess = pixelAccess(tag, FDesignedPixelAccess);
        else if (name == QLatin1String("ReleasePixelAccess"))
            FReleasePixelAccess = pixelAccess(tag, FReleasePixelAccess);
        else if (name == QLatin1String("LayerAlphaHit"))
            FLayerAlphaHit = tag->AsInt(1) != 0;
        else if (name == QLatin1String("LayerAlphaHitSize"))
            FLayerAlphaHitSize = int(std::clamp<int64_t>(tag->AsInt(10), 0, 1000));
        else if (name == QLatin1String("LayerPictureAutoCrop"))
            FLayerPictureAutoCrop = tag->AsInt(1) != 0;
        else if (const auto section = std::find_if(FEnvSections.begin(), FEnvSections.end(),
                                                   [&](const TEnvSection& s) { return s.Name == name; });
                 section != FEnvSections.end()) {
            if (section->Load)
                section->Load(tag);
        } else
            LoadEnvSonTagsUnknown(tag);
    }
}

void TGR32_CoreProject::LoadEnvSonTagsUnknown(TZelSonTag*) {}

void TGR32_CoreProject::SaveEnvSonTagsUnknown(TZelSonTag*) const {}
