/*
 * Builds a page layer's picture: a photo cropped into the layer's slot, cut by a figure-cut mask
 * or by the layer's shape with an optional contour, then filtered, masked and framed in a chosen
 * order, with a shadow drawn last. Each property goes through a public Set* that refuses locked
 * layers and unchanged values, then a Change* that records history and applies the value;
 * HistoryEventPicture replays recorded values through those Change* methods on undo and redo.
 * Rendering starts in DoRebuild, or in DoRebuildByThread on a loading thread queued by
 * PrepareForThreadPaint, and reaches DoRebuildImage through the base class. The photo, mask,
 * figure-cut mask and frame report their own rebuilds back through BitmapChanged, which is ignored
 * while the layer renders. SaveSonTagsUnknown and LoadSonTagsUnknown write and read the same tag
 * names.
 */
#include "TGR32_PictureLayer.h"

#include "GR32_Zel.h"
#include "GR32_ZelPictureCut.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_MultiShape.h"
#include "TGR32_ShapeBuilders.h"
#include "TGR32_SoftShadow.h"
#include "TManagerFolder.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

namespace {

// Resource path used in place of the photo whenever the page paints blank images; it is resolved
// through TManagerFolder in PhotoFile.
const QString KDrawBlank = QStringLiteral("Image/DrawBlank.png");

// "$" and upper-case hexadecimal digits, at least four.
QString HexColor(TColor32 AColor)
{
    // rightJustified pads but never cuts: 0xAB gives "$00AB", while 0xFF00FF00 gives "$FF00FF00".
    return QStringLiteral("$") + QString::number(AColor, 16).toUpper().rightJustified(4, u'0');
}

} // namespace

TGR32_PictureLayer::TGR32_PictureLayer(TGR32_LayerCollection* ACollection) : TGR32_ImageLayer(ACollection)
{
    // Without a project the auto-crop flag keeps its declared default.
    if (Project())
        FAutoCrop = Project()->LayerPictureAutoCrop();
    // The photo, mask, figure-cut mask and frame share the layer's history; the panning copy made
    // below gets none.
    FPicture = std::make_unique<TGR32_Bitmap>(FHistory);
    FMask = std::make_unique<TGR32_Bitmap>(FHistory);
    FFigureCutMask = std::make_unique<TGR32_Bitmap>(FHistory);
    FSubMovePicture = std::make_unique<TGR32_Bitmap>();
    FFrame = std::make_unique<TGR32_FrameBitmap>(FHistory);
    // All four callbacks end in BitmapChanged, which does nothing while the layer is in a rebuild.
    FPicture->SetOnRebuild([this](TGR32_Bitmap*) { BitmapChanged(QStringLiteral("PictureLayer.BitmapRebuild")); });
    FMask->SetOnRebuild([this](TGR32_Bitmap*) { BitmapChanged(QStringLiteral("PictureLayer.BitmapRebuild")); });
    FFigureCutMask->SetOnRebuild(
        [this](TGR32_Bitmap*) { BitmapChanged(QStringLiteral("PictureLayer.BitmapRebuild")); });
    FFrame->SetOnRebuild(
        [this](TGR32_FrameBitmap*) { BitmapChanged(QStringLiteral("PictureLayer.FrameBitmapRebuild")); });
    {
        // Made with history paused, so creating the neutral tone filter is never an undo step.
        TGR32_HistoryPause pause(FHistory);
        // Created against the layer's filter list; DropDefaultToneFilter later looks it up in that
        // list by pointer.
        FDefaultToneFilter = new TGR32_BCSCorrectFilter(&Filters());
        FDefaultToneFilter->SetBrightness(0);
        FDefaultToneFilter->SetContrast(0);
        FDefaultToneFilter->SetSaturation(0);
    }
}

void TGR32_PictureLayer::Changed()
{
    // A filter list read from a document brings the slot's own tone filter with it; the neutral one made at
    // construction then gives way, so that reading and saving a layer does not add a tone filter each time.
    // (Reading ends with Changed; a filter cannot be told apart by class while the list adds it.)
    DropDefaultToneFilter();
    TGR32_ImageLayer::Changed();
}

// Removes the constructor's neutral tone filter only when it is still in the list, is enabled with
// brightness, contrast and saturation all 0, and another BCS filter is also in the list; in every
// other case the filter stays.
void TGR32_PictureLayer::DropDefaultToneFilter()
{
    if (!FDefaultToneFilter)
        return;
    TGR32_FilterCollection& filters = Filters();
    // Once the filter has left the list, the layer just forgets the pointer and does not delete
    // it.
    if (filters.IndexOf(FDefaultToneFilter) < 0) {
        FDefaultToneFilter = nullptr;
        return;
    }
    // A filter the user adjusted or switched off counts as the user's own and is kept.
    if (FDefaultToneFilter->Brightness() != 0 || FDefaultToneFilter->Contrast() != 0 ||
        FDefaultToneFilter->Saturation() != 0 || !FDefaultToneFilter->Enable())
        return;
    bool other = false;
    // Scans the whole list for any BCS filter other than the neutral one.
    for (int i = 0; i < filters.Count(); ++i)
        other = other || (filters.Filter(i) != FDefaultToneFilter &&
                          dynamic_cast<TGR32_BCSCorrectFilter*>(filters.Filter(i)) != nullptr);
    if (!other)
        return;
    // The pointer is cleared before Remove, so a Changed raised during removal finds nothing to
    // drop and returns at the first test.
    TGR32_BCSCorrectFilter* neutral = FDefaultToneFilter;
    FDefaultToneFilter = nullptr;
    filters.Remove(neutral);
    delete neutral;
}

TGR32_PictureLayer::~TGR32_PictureLayer()
{
    // A work still queued for this layer must end before the layer's parts go.
    if (RebuildByThread.load())
        TThreadLoader::Instance().WaitFor(this);
    // Callbacks capture this; clearing them before the bitmap members are destroyed keeps a late
    // rebuild from calling into a layer that is being torn down.
    FPicture->SetOnRebuild(nullptr);
    FMask->SetOnRebuild(nullptr);
    FFigureCutMask->SetOnRebuild(nullptr);
    FFrame->SetOnRebuild(nullptr);
}

// The render itself loads pixels into these bitmaps; without the InRebuild test, a rebuild could
// start another rebuild of the same layer.
void TGR32_PictureLayer::BitmapChanged(const QString& AKey)
{
    if (InRebuild())
        return;
    Rebuild();
    RebuildEvent(AKey);
}

TGR32_BCSCorrectFilter* TGR32_PictureLayer::BCSFilter() const
{
    return Filters().GetFilterByClass<TGR32_BCSCorrectFilter>();
}

// --- history -------------------------------------------------------------------------------------------------------

void TGR32_PictureLayer::RecordPicture(const QString& AProperty, const TGR32_HistoryValue& ANew,
                                       const TGR32_HistoryValue& AOld)
{
    // With no history, or history switched off, nothing is recorded; the caller still applies the
    // new value.
    if (!FHistory || !FHistory->Enable())
        return;
    // Binding HistoryEventPicture here is what makes undo and redo of this note come back to this
    // layer.
    TGR32_HistoryChange change(FHistory, this,
                               TGR32_HistoryEvent::Method<&TGR32_PictureLayer::HistoryEventPicture>(this));
    change.SetValue(HistoryKey(AProperty), ANew, AOld);
    change.Commit();
}

// GetValue succeeds only for keys the note holds, so each undo or redo changes just the properties
// that one change recorded.
void TGR32_PictureLayer::HistoryEventPicture(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                             TGR32_HistoryNoteMode AMode)
{
    // Notes for other objects, and modes other than undo and redo, are ignored.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    // Values go back through the change operations, which skip the lock test: undo restores a locked layer too.
    int64_t number = 0;
    bool flag = false;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Order")), number) && number != FOrder)
        ChangeOrder(number == ploPictureFrameMask ? ploPictureFrameMask : ploPictureMaskFrame);
    if (ANote.GetValue(HistoryKey(QStringLiteral("AutoCrop")), flag) && flag != FAutoCrop)
        ChangeAutoCrop(flag);
    if (ANote.GetValue(HistoryKey(QStringLiteral("MaskEnable")), flag) && flag != FMaskEnable)
        ChangeMaskEnable(flag);
    if (ANote.GetValue(HistoryKey(QStringLiteral("ContureEnable")), flag) && flag != FContureEnable)
        ChangeContureEnable(flag);
    if (ANote.GetValue(HistoryKey(QStringLiteral("ContureColor")), number) && TColor32(number) != FContureColor)
        ChangeContureColor(TColor32(number));
    // The instrument is written straight to the field, with no event and no rebuild.
    if (ANote.GetValue(HistoryKey(QStringLiteral("LastFigureCutInstrument")), number))
        FLastFigureCutInstrument = int(number);

    bool restored = false;
    // Int fields (the contour sides, recorded as int64) and float fields (the crop sides) are read
    // with the type they were recorded with; any hit sets restored.
    auto side = [&](const QString& AKey, auto& AField) {
        using T = std::decay_t<decltype(AField)>;
        if constexpr (std::is_same_v<T, int>) {
            int64_t v = 0;
            if (ANote.GetValue(HistoryKey(AKey), v)) {
                AField = int(v);
                restored = true;
            }
        } else {
            float v = 0;
            if (ANote.GetValue(HistoryKey(AKey), v)) {
                AField = v;
                restored = true;
            }
        }
    };
    side(QStringLiteral("CropRect.Left"), FCropRect.Left);
    side(QStringLiteral("CropRect.Top"), FCropRect.Top);
    side(QStringLiteral("CropRect.Right"), FCropRect.Right);
    side(QStringLiteral("CropRect.Bottom"), FCropRect.Bottom);
    side(QStringLiteral("ContureSize.Left"), FContureSize.Left);
    side(QStringLiteral("ContureSize.Top"), FContureSize.Top);
    side(QStringLiteral("ContureSize.Right"), FContureSize.Right);
    side(QStringLiteral("ContureSize.Bottom"), FContureSize.Bottom);
    float offset = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("SubMoveOffset.X")), offset)) {
        // Current and saved offsets are set together, so SaveSubMoveOffsetInHistory sees no
        // pending drag after an undo.
        FSubMoveOffset.X = FOldSubMoveOffset.X = offset;
        restored = true;
    }
    if (ANote.GetValue(HistoryKey(QStringLiteral("SubMoveOffset.Y")), offset)) {
        FSubMoveOffset.Y = FOldSubMoveOffset.Y = offset;
        restored = true;
    }
    // The fields above were written directly, bypassing the setters, so one event and one rebuild
    // cover all of them.
    if (restored) {
        RebuildEvent(TGR32_ChangeKey::LayerPictureHistory);
        Rebuild();
    }
    // Changed also gives DropDefaultToneFilter its chance after every undo or redo.
    Changed();
}

// --- setters -------------------------------------------------------------------------------------------------------

void TGR32_PictureLayer::SetOrder(TGR32_PictureLayerOrder AValue)
{
    // Locked layers, layers locked for rendering, and unchanged values return without recording
    // history.
    if (Lock() || RenderLocked() || AValue == FOrder)
        return;
    ChangeOrder(AValue);
}

void TGR32_PictureLayer::ChangeOrder(TGR32_PictureLayerOrder AValue)
{
    // Recorded before assigning, so the old value in the note is the order in effect now.
    RecordPicture(QStringLiteral("Order"), int64_t(AValue), int64_t(FOrder));
    FOrder = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureOrder);
}

void TGR32_PictureLayer::SetAutoCrop(bool AValue)
{
    if (Lock() || RenderLocked() || AValue == FAutoCrop)
        return;
    ChangeAutoCrop(AValue);
}

void TGR32_PictureLayer::ChangeAutoCrop(bool AValue)
{
    if (FHistory && FHistory->Enable()) {
        // The crop window as it is now, so that undoing the switch also undoes what the auto crop did since.
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_PictureLayer::HistoryEventPicture>(this));
        change.SetValue(HistoryKey(QStringLiteral("AutoCrop")), AValue, FAutoCrop);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Left")), FCropRect.Left, FCropRect.Left);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Top")), FCropRect.Top, FCropRect.Top);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Right")), FCropRect.Right, FCropRect.Right);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Bottom")), FCropRect.Bottom, FCropRect.Bottom);
        change.Commit();
    }
    // On undo of this switch, HistoryEventPicture writes the four crop sides from the note back
    // into FCropRect, along with the flag.
    FAutoCrop = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureAutoCrop);
}

void TGR32_PictureLayer::SetCropRect(const TFloatRect& AValue)
{
    // The value is normalized before the equality test, so a request that normalizes to the
    // current window does nothing.
    const TFloatRect crop = NormalizeCropRect(AValue);
    if (Lock() || RenderLocked() || crop == FCropRect)
        return;
    ChangeCropRect(crop);
}

void TGR32_PictureLayer::ChangeCropRect(const TFloatRect& AValue)
{
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_PictureLayer::HistoryEventPicture>(this));
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Left")), AValue.Left, FCropRect.Left);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Top")), AValue.Top, FCropRect.Top);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Right")), AValue.Right, FCropRect.Right);
        change.SetValue(HistoryKey(QStringLiteral("CropRect.Bottom")), AValue.Bottom, FCropRect.Bottom);
        change.Commit();
    }
    FCropRect = AValue;
    // Only a manual crop forces a rebuild here; with auto crop the event is still raised.
    if (!FAutoCrop)
        Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureCropRect);
    SetSubMoveOffset(FSubMoveOffset);
}

void TGR32_PictureLayer::SetMaskEnable(bool AValue)
{
    if (Lock() || RenderLocked() || AValue == FMaskEnable)
        return;
    ChangeMaskEnable(AValue);
}

void TGR32_PictureLayer::ChangeMaskEnable(bool AValue)
{
    RecordPicture(QStringLiteral("MaskEnable"), AValue, FMaskEnable);
    FMaskEnable = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureMaskEnable);
}

void TGR32_PictureLayer::SetContureEnable(bool AValue)
{
    if (Lock() || RenderLocked() || AValue == FContureEnable)
        return;
    ChangeContureEnable(AValue);
}

void TGR32_PictureLayer::ChangeContureEnable(bool AValue)
{
    RecordPicture(QStringLiteral("ContureEnable"), AValue, FContureEnable);
    FContureEnable = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureContureEnable);
}

void TGR32_PictureLayer::SetContureSize(const TGR32_ContureSize& AValue)
{
    if (Lock() || RenderLocked() || AValue == FContureSize)
        return;
    ChangeContureSize(AValue);
}

void TGR32_PictureLayer::ChangeContureSize(const TGR32_ContureSize& AValue)
{
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_PictureLayer::HistoryEventPicture>(this));
        change.SetValue(HistoryKey(QStringLiteral("ContureSize.Left")), int64_t(AValue.Left),
                        int64_t(FContureSize.Left));
        change.SetValue(HistoryKey(QStringLiteral("ContureSize.Top")), int64_t(AValue.Top), int64_t(FContureSize.Top));
        change.SetValue(HistoryKey(QStringLiteral("ContureSize.Right")), int64_t(AValue.Right),
                        int64_t(FContureSize.Right));
        change.SetValue(HistoryKey(QStringLiteral("ContureSize.Bottom")), int64_t(AValue.Bottom),
                        int64_t(FContureSize.Bottom));
        change.Commit();
    }
    FContureSize = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureContureSize);
}

void TGR32_PictureLayer::SetContureColor(TColor32 AValue)
{
    if (Lock() || RenderLocked() || AValue == FContureColor)
        return;
    ChangeContureColor(AValue);
}

void TGR32_PictureLayer::ChangeContureColor(TColor32 AValue)
{
    RecordPicture(QStringLiteral("ContureColor"), int64_t(AValue), int64_t(FContureColor));
    FContureColor = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerPictureContureColor);
}

void TGR32_PictureLayer::SetLastFigureCutInstrument(int AValue)
{
    // Unlike the other setters this one ignores Lock and does not rebuild; it only records the
    // change and notifies.
    if (RenderLocked() || AValue == FLastFigureCutInstrument)
        return;
    RecordPicture(QStringLiteral("LastFigureCutInstrument"), int64_t(AValue), int64_t(FLastFigureCutInstrument));
    FLastFigureCutInstrument = AValue;
    RebuildEvent(TGR32_ChangeKey::LayerPictureLastFigureCutInstrument);
}

void TGR32_PictureLayer::SetFigureCutMaskSelectionFeather(int AValue)
{
    // Feather and figure-cut rectangle are neither recorded in history nor checked against locks.
    if (AValue == FFigureCutMaskSelectionFeather)
        return;
    FFigureCutMaskSelectionFeather = AValue;
    Rebuild();
}

void TGR32_PictureLayer::SetFigureCutRect(const TFloatRect& AValue)
{
    if (AValue == FFigureCutRect)
        return;
    FFigureCutRect = AValue;
    Rebuild();
}

// All three must hold: the shape's builder is a figure-cut shape, the feather is nonzero, and the
// figure-cut mask has a file name. The result picks the cut path in DoRebuildImage and forces
// ContureEnable to be saved as false.
bool TGR32_PictureLayer::FigureCutMaskInUse() const
{
    return dynamic_cast<const TGR32_FigureCutShape*>(Shape().Builder()) && FFigureCutMaskSelectionFeather != 0 &&
           !FFigureCutMask->Name().isEmpty();
}

void TGR32_PictureLayer::SetSubMoveMode(bool AValue)
{
    if (AValue == FSubMoveMode)
        return;
    FSubMoveMode = AValue;
    // Leaving sub-move mode frees the decoded photo, the panning copy, the frame's resources and
    // (only when it is named and enabled) the mask; the next render decodes again at slot-based
    // size.
    if (!AValue) {
        FPicture->Delete();
        FSubMovePicture->Delete();
        if (!FMask->Name().isEmpty() && FMaskEnable)
            FMask->Delete();
        FFrame->FreeResource();
    }
    Rebuild();
}

void TGR32_PictureLayer::SetSubMoveOffset(const TFloatPoint& AValue)
{
    // Not recorded here: a drag calls this for each step, and SaveSubMoveOffsetInHistory later
    // records the whole drag as one change against FOldSubMoveOffset.
    if (Lock() || RenderLocked() || AValue == FSubMoveOffset)
        return;
    FSubMoveOffset = AValue;
    RebuildEvent(TGR32_ChangeKey::LayerPictureSubMoveOffset);
    Rebuild();
}

// Records one step from FOldSubMoveOffset to the current offset. The baseline moves even when
// history is off, so the next drag is measured from here.
void TGR32_PictureLayer::SaveSubMoveOffsetInHistory()
{
    if (FSubMoveOffset == FOldSubMoveOffset)
        return;
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_PictureLayer::HistoryEventPicture>(this));
        change.SetValue(HistoryKey(QStringLiteral("SubMoveOffset.X")), FSubMoveOffset.X, FOldSubMoveOffset.X);
        change.SetValue(HistoryKey(QStringLiteral("SubMoveOffset.Y")), FSubMoveOffset.Y, FOldSubMoveOffset.Y);
        change.Commit();
    }
    FOldSubMoveOffset = FSubMoveOffset;
}

// --- deletion ------------------------------------------------------------------------------------------------------

void TGR32_PictureLayer::Delete()
{
    TGR32_ImageLayer::Delete();
    DeleteImages();
}

void TGR32_PictureLayer::DeleteImages()
{
    // Frees the pixels of the layer's bitmaps, including FImage and FBitmap held by the base
    // class; the frame is left as it is.
    FPicture->Delete();
    FImage->Delete();
    FBitmap->Delete();
    FMask->Delete();
    FSubMovePicture->Delete();
    FFigureCutMask->Delete();
}

// --- geometry ------------------------------------------------------------------------------------------------------

void TGR32_PictureLayer::UpdateCrop(TGR32_PictureLayerUpdateCrop AMode)
{
    // An empty or unreadable photo (either side 0 or less) leaves both crop and location alone.
    const QPoint size = PhotoSize();
    if (size.x() <= 0 || size.y() <= 0)
        return;
    // plucCropLocation reshapes the layer's location to fit the current crop window. Other modes
    // re-center a crop window that matches the slot's proportions.
    if (AMode == plucCropLocation) {
        SetLocation(CropLocationRect(QSize(size.x(), size.y()), FCropRect, Location()));
        return;
    }
    const TFloatRect location = GetAdjustedLocation();
    const TFloatRect crop =
        CenterCropRect(QSize(size.x(), size.y()), QSizeF(location.Width(), location.Height()), FCropRect);
    if (crop == FCropRect)
        return;
    if (InRebuild()) {
        // Following the slot while the layer renders is no user step (and may run on a loading thread).
        FCropRect = crop;
        RebuildEvent(TGR32_ChangeKey::LayerPictureCropRect);
    } else {
        // Outside a rebuild the new window goes through SetCropRect, with its lock tests and
        // history.
        SetCropRect(crop);
    }
}

QPoint TGR32_PictureLayer::PhotoSize()
{
    const QString& name = FPicture->Name();
    // The cached size is used only in sub-move mode, for the same file name and a positive size;
    // otherwise the size is read from the file again and the cache refreshed, so repeated
    // UpdateCrop calls during a pan do not reopen the file.
    if (FSubMoveMode && FCachedImageName == name && FCachedImageSize.x() > 0 && FCachedImageSize.y() > 0)
        return FCachedImageSize;
    FCachedImageSize = TGR32_Bitmap::LoadImageEnSize(name);
    FCachedImageName = name;
    return FCachedImageSize;
}

void TGR32_PictureLayer::LocationDefault(int& AX, int& AY)
{
    // Without a page a 500 x 500 page is assumed.
    const int pw = Page() ? Page()->Width() : 500, ph = Page() ? Page()->Height() : 500;
    const QPoint size = TGR32_Bitmap::LoadImageEnSize(FPicture->Name());
    int w = pw, h = ph;
    FitSize(w, h, pw, ph, size.x(), size.y(), 0);
    const float hw = float(w) / 2, hh = float(h) / 2;
    // The location is half the fitted size, centered on AX, AY: if FitSize gives 800 x 400, the
    // rectangle is 400 x 200.
    SetLocation({AX - hw / 2, AY - hh / 2, AX + hw / 2, AY + hh / 2});
    // Moves the next default position by a tenth of the page, for example 100 and 80 on a 1000 x
    // 800 page, so layers placed one after another do not stack exactly.
    AX += pw / 10;
    AY += ph / 10;
}

// --- files and tags ------------------------------------------------------------------------------------------------

bool TGR32_PictureLayer::BlankPaint() const
{
    // Blank painting is a page-wide paint flag, not a property of the layer.
    return Page() && (Page()->PaintToFlag() & pptfBlankImage);
}

QString TGR32_PictureLayer::PhotoFile() const
{
    if (BlankPaint())
        return TManagerFolder::Global().ResolveResourceName(KDrawBlank, mffBase);
    return FPicture->Name();
}

void TGR32_PictureLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_ImageLayer::GetUsesFile(AList);
    const int flags = FPicture->Flags();
    // The blank flag is set only while the file list is taken and then restored, so the list names
    // the placeholder while the layer keeps its photo.
    if (BlankPaint())
        FPicture->SetFlags(flags | TGR32_Bitmap::bfReplacedToBlank);
    FPicture->GetUsesFile(AList);
    FPicture->SetFlags(flags);
    FMask->GetUsesFile(AList);
    FFrame->GetUsesFile(AList);
    FFigureCutMask->GetUsesFile(AList);
}

void TGR32_PictureLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_ImageLayer::SaveSonTagsUnknown(AParent);
    // Tag names here must match those in LoadSonTagsUnknown. The crop window is written only
    // without auto crop, since auto crop recomputes it at render time; when it is missing, loading
    // keeps the current window.
    AParent->AddInt(QStringLiteral("Order"), int(FOrder));
    AParent->AddBool(QStringLiteral("AutoCrop"), FAutoCrop, TZelBoolForm::Integer);
    if (!FAutoCrop) {
        TZelSonTag* crop = AParent->CreateTag(QStringLiteral("CropRect"));
        crop->AddFloat(QStringLiteral("Left"), FCropRect.Left);
        crop->AddFloat(QStringLiteral("Top"), FCropRect.Top);
        crop->AddFloat(QStringLiteral("Right"), FCropRect.Right);
        crop->AddFloat(QStringLiteral("Bottom"), FCropRect.Bottom);
    }
    // A template keeps the blank placeholder in place of the user's photo.
    const int flags = FPicture->Flags();
    if (BlankPaint())
        FPicture->SetFlags(flags | TGR32_Bitmap::bfReplacedToBlank);
    FPicture->SaveSonTags(AParent->CreateTag(QStringLiteral("Picture")));
    FPicture->SetFlags(flags);
    AParent->AddBool(QStringLiteral("MaskEnable"), FMaskEnable, TZelBoolForm::Integer);
    FMask->SaveSonTags(AParent->CreateTag(QStringLiteral("Mask")));
    FFigureCutMask->SaveSonTags(AParent->CreateTag(QStringLiteral("FigureCutMask")));
    // The "F"-prefixed names are the stored tag names and are read back under the same spelling.
    AParent->AddInt(QStringLiteral("FFigureCutMaskSelectionFeather"), FFigureCutMaskSelectionFeather);
    AParent->AddFloat(QStringLiteral("FFigureCutRect.Left"), FFigureCutRect.Left);
    AParent->AddFloat(QStringLiteral("FFigureCutRect.Top"), FFigureCutRect.Top);
    AParent->AddFloat(QStringLiteral("FFigureCutRect.Right"), FFigureCutRect.Right);
    AParent->AddFloat(QStringLiteral("FFigureCutRect.Bottom"), FFigureCutRect.Bottom);
    AParent->AddInt(QStringLiteral("LastFigureCutInstrument"), FLastFigureCutInstrument);
    FFrame->SaveSonTags(AParent->CreateTag(QStringLiteral("Frame")));
    // Saved as false while the figure-cut mask is in use, because that render path does not draw
    // the contour.
    AParent->AddBool(QStringLiteral("ContureEnable"), FContureEnable && !FigureCutMaskInUse(), TZelBoolForm::Integer);
    TZelSonTag* size = AParent->CreateTag(QStringLiteral("ContureSize"));
    size->AddInt(QStringLiteral("Left"), FContureSize.Left);
    size->AddInt(QStringLiteral("Top"), FContureSize.Top);
    size->AddInt(QStringLiteral("Right"), FContureSize.Right);
    size->AddInt(QStringLiteral("Bottom"), FContureSize.Bottom);
    // Written with HexColor, for example "$FF00FF00", and read back with AsColor.
    AParent->AddString(QStringLiteral("ContureColor"), HexColor(FContureColor));
    AParent->AddInt(QStringLiteral("GroupId"), FGroupID);
    AParent->AddFloat(QStringLiteral("SubMoveOffset.X"), FSubMoveOffset.X);
    AParent->AddFloat(QStringLiteral("SubMoveOffset.Y"), FSubMoveOffset.Y);
}

void TGR32_PictureLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    // Most properties load through their Set* methods, so a locked layer or an unchanged value
    // skips them. The figure-cut fields, group id and pan offsets are written straight to their
    // fields, with no history and no rebuild. Names not handled here go to the base class.
    const QString& name = ATag->Name();
    // A parsed value that is NaN or infinite falls back to the given default; missing crop sides
    // default to 0, 0, 1, 1.
    const auto fraction = [](const QString& AText, float ADefault) {
        const double v = StrToFloatAnySepDef(AText, ADefault);
        return std::isfinite(v) ? float(v) : ADefault;
    };
    // Any stored order other than ploPictureFrameMask loads as ploPictureMaskFrame; missing
    // contour sides default to 3 each.
    if (name == QLatin1String("Order"))
        SetOrder(ATag->AsInt(0) == ploPictureFrameMask ? ploPictureFrameMask : ploPictureMaskFrame);
    else if (name == QLatin1String("AutoCrop"))
        SetAutoCrop(ATag->AsBool(true));
    else if (name == QLatin1String("CropRect"))
        SetCropRect({fraction(ATag->FindValue(QStringLiteral("Left")), 0),
                     fraction(ATag->FindValue(QStringLiteral("Top")), 0),
                     fraction(ATag->FindValue(QStringLiteral("Right")), 1),
                     fraction(ATag->FindValue(QStringLiteral("Bottom")), 1)});
    else if (name == QLatin1String("Picture"))
        FPicture->LoadSonTags(ATag);
    else if (name == QLatin1String("MaskEnable"))
        SetMaskEnable(ATag->AsBool(false));
    else if (name == QLatin1String("Mask"))
        FMask->LoadSonTags(ATag);
    else if (name == QLatin1String("FigureCutMask"))
        FFigureCutMask->LoadSonTags(ATag);
    else if (name == QLatin1String("FFigureCutMaskSelectionFeather"))
        FFigureCutMaskSelectionFeather = int(ATag->AsInt(0));
    else if (name == QLatin1String("FFigureCutRect.Left"))
        FFigureCutRect.Left = fraction(ATag->Value(), FFigureCutRect.Left);
    else if (name == QLatin1String("FFigureCutRect.Top"))
        FFigureCutRect.Top = fraction(ATag->Value(), FFigureCutRect.Top);
    else if (name == QLatin1String("FFigureCutRect.Right"))
        FFigureCutRect.Right = fraction(ATag->Value(), FFigureCutRect.Right);
    else if (name == QLatin1String("FFigureCutRect.Bottom"))
        FFigureCutRect.Bottom = fraction(ATag->Value(), FFigureCutRect.Bottom);
    else if (name == QLatin1String("LastFigureCutInstrument"))
        SetLastFigureCutInstrument(int(ATag->AsInt(0)));
    else if (name == QLatin1String("Frame"))
        FFrame->LoadSonTags(ATag);
    else if (name == QLatin1String("ContureEnable"))
        SetContureEnable(ATag->AsBool(false));
    else if (name == QLatin1String("ContureSize"))
        SetContureSize({int(StrToIntSonDef(ATag->FindValue(QStringLiteral("Left")), 3)),
                        int(StrToIntSonDef(ATag->FindValue(QStringLiteral("Top")), 3)),
                        int(StrToIntSonDef(ATag->FindValue(QStringLiteral("Right")), 3)),
                        int(StrToIntSonDef(ATag->FindValue(QStringLiteral("Bottom")), 3))});
    else if (name == QLatin1String("ContureColor"))
        SetContureColor(ATag->AsColor(FContureColor));
    else if (name == QLatin1String("GroupId"))
        FGroupID = int(ATag->AsInt(0));
    else if (name == QLatin1String("SubMoveOffset.X"))
        FSubMoveOffset.X = FOldSubMoveOffset.X = fraction(ATag->Value(), 0);
    else if (name == QLatin1String("SubMoveOffset.Y"))
        FSubMoveOffset.Y = FOldSubMoveOffset.Y = fraction(ATag->Value(), 0);
    else
        TGR32_ImageLayer::LoadSonTagsUnknown(ATag);
}

// --- rendering -----------------------------------------------------------------------------------------------------

void TGR32_PictureLayer::PrepareForThreadPaint(QPoint APageSize)
{
    // Queued only for a visible layer that needs a slow rebuild while the loader is active;
    // otherwise the painter rebuilds through DoRebuild.
    if (Visible() && NeedsRebuild() && !FastRebuild() && TThreadLoader::Instance().Active())
        TThreadLoader::Instance().AddWork(Page(), this, APageSize);
}

// Runs on the loading thread: the page size comes from the caller, and InRebuild stays set
// throughout, so callbacks are ignored and UpdateCrop writes the crop field without history.
void TGR32_PictureLayer::DoRebuildByThread(QPoint AScale)
{
    SetInRebuild(true);
    FRebuildPageSize = AScale;
    try {
        TGR32_ImageLayer::DoRebuild();
    } catch (...) {
        // Whatever was half done is redone by the layer's own thread.
        Rebuild();
        SetInRebuild(false);
        throw;
    }
    SetInRebuild(false);
}

void TGR32_PictureLayer::DoRebuild()
{
    // WaitFor returning true means the queued work finished the rebuild, so nothing is left to do
    // here.
    if (RebuildByThread.load()) {
        if (TThreadLoader::Instance().WaitFor(this))
            return;
        // The worker gave the rebuild back (and cleared the flag the painter had set).
        SetInRebuild(true);
    }
    // The render size comes from the page, or 500 x 500 without one.
    if (Page()) {
        const QSize size = Page()->GetSize();
        FRebuildPageSize = QPoint(size.width(), size.height());
    } else {
        FRebuildPageSize = QPoint(500, 500);
    }
    TGR32_ImageLayer::DoRebuild();
}

// Decodes into a temporary bitmap with the target's resampler, then copies only the pixels and the
// alpha flag into the target, so the target keeps its own name and flags.
void TGR32_PictureLayer::LoadPixels(TGR32_Bitmap& ATarget, const QString& AFile, QPoint AHint, QPoint ASize)
{
    TGR32_Bitmap loaded;
    loaded.ApplyResampler(ATarget);
    loaded.LoadImageEn(AFile, AHint, ASize, false, true);
    ATarget.SetImage(loaded.Image());
    ATarget.SetHasAlphaChannel(loaded.HasAlphaChannel());
}

void TGR32_PictureLayer::DoRebuildImage()
{
    TGR32_ImageLayer::DoRebuildImage();
    const bool output = PaintForOutput();
    // Output renders never take the panning path, even in sub-move mode.
    const bool panning = FSubMoveMode && !output;
    const bool blank = BlankPaint();
    const QPoint page = FRebuildPageSize;
    const TFloatRect location = GetAdjustedLocation();
    // Slot size is the rounded absolute location size: a width of -120.4 gives 120.
    const QPoint slot(std::abs(RoundInt(location.Width())), std::abs(RoundInt(location.Height())));

    // Recomputed before FCropRect is read; skipped for the blank placeholder, which sets its own
    // window below.
    if (FAutoCrop && !blank)
        UpdateCrop(plucCenterCrop);
    TFloatRect crop = FCropRect;
    TFloatPoint offset = FSubMoveOffset;
    // Cleared first, so a layer without a picture ends empty and returns before filters, mask,
    // frame and shadow.
    FImage->Delete();
    bool drawn = false;

    if (!FPicture->Name().isEmpty()) {
        const QString file = PhotoFile();
        if (blank) {
            // The placeholder fills the slot whatever the photo's crop was.
            const QPoint size = TGR32_Bitmap::LoadImageEnSize(file);
            crop = CenterCropRect(QSize(size.x(), size.y()), QSizeF(slot.x(), slot.y()), {0, 0, 1, 1});
            offset = {0, 0};
        }
        // While panning, the copy is decoded at page size and kept between renders; it is reloaded
        // only when the file, the page size or its emptiness changes. FPicture is not reloaded
        // while a drag is moving.
        if (panning) {
            if (FLoadedSubMoveFile != file || FSubMovePicture->Empty() || FLoadedSubMoveHint != page) {
                LoadPixels(*FSubMovePicture, file, page);
                FLoadedSubMoveFile = file;
                FLoadedSubMoveHint = page;
            }
            if (!FSubMoveModeMoving && (FLoadedPhotoFile != file || FPicture->Empty())) {
                LoadPixels(*FPicture, file, page);
                FLoadedPhotoFile = file;
                FLoadedPhotoHint = page;
            }
        } else {
            // Decoded just large enough for the crop window to cover the slot, never above the page's size: the
            // slot looks the same, and large photos decode at a fraction of their size.
            const double cw = std::max(1e-6, double(std::fabs(crop.Width())));
            const double ch = std::max(1e-6, double(std::fabs(crop.Height())));
            QPoint hint(int(std::ceil(slot.x() / cw)), int(std::ceil(slot.y() / ch)));
            if (page.x() > 0 && page.y() > 0)
                hint = QPoint(std::min(hint.x(), page.x()), std::min(hint.y(), page.y()));
            hint = QPoint(std::max(1, hint.x()), std::max(1, hint.y()));
            // A photo not kept loaded is read a few rows at a time straight into the slot where its file allows:
            // the same pixels, without the whole decoded photo in memory.
            if (FPicture->Empty()) {
                FPicture->ApplyResampler(*FImage);
                // The offset is divided by 100 before drawing, so 25 is passed as 0.25.
                drawn = FImage->DrawCropFromFile(file, hint, *FPicture, crop, slot, offset.X / 100, offset.Y / 100);
            }
            // A full decode happens only when streaming did not draw and the cached decode is
            // stale: another file, no pixels, or another hint.
            if (!drawn && (FLoadedPhotoFile != file || FPicture->Empty() || FLoadedPhotoHint != hint)) {
                LoadPixels(*FPicture, file, hint);
                FLoadedPhotoFile = file;
                FLoadedPhotoHint = hint;
            }
        }
        FPicture->SetOldName(FPicture->Name());
    }

    // When streaming succeeded, FImage already holds the crop and only needs its alpha channel;
    // otherwise the crop is drawn from the decoded photo.
    if (drawn) {
        FImage->CreateAlphaChannel();
    } else if (!FPicture->Empty()) {
        FPicture->ApplyResampler(*FImage);
        FImage->DrawCrop(*FPicture, crop, slot, offset.X / 100, offset.Y / 100);
        FImage->CreateAlphaChannel();
    }
    if (!FImage->Empty()) {
        if (FigureCutMaskInUse()) {
            const QString& name = FFigureCutMask->Name();
            // The figure-cut mask is decoded at page size and reloaded only when its name, its
            // emptiness or the page size changes.
            if (FLoadedFigureCutFile != name || FFigureCutMask->Empty() || FLoadedFigureCutHint != page) {
                LoadPixels(*FFigureCutMask, name, page);
                FLoadedFigureCutFile = name;
                FLoadedFigureCutHint = page;
            }
            PictureHandCutMask(*FImage, *FFigureCutMask, FFigureCutRect);
        } else {
            PictureShapeCut(*FImage, Shape(), FContureEnable, FContureSize.Left, FContureSize.Top, FContureSize.Right,
                            FContureSize.Bottom, FContureColor);
        }
    }
    // Outside panning the decoded photo is freed after every render; its emptiness then forces a
    // new decode or stream next time despite the cached names.
    if (!panning)
        FPicture->Delete();
    if (FImage->Empty())
        return;
    Filters().DoPaint(*FImage);
    // ploPictureMaskFrame masks first and frames the masked image; the other order frames first
    // and masks the frame as well.
    if (FOrder == ploPictureMaskFrame) {
        ApplyMask(page, slot);
        ApplyFrame(page, slot);
    } else {
        ApplyFrame(page, slot);
        ApplyMask(page, slot);
    }
    // The shadow is drawn last, over the filtered, masked and framed image.
    Shadow().Draw(*FImage, false);
}

void TGR32_PictureLayer::ApplyMask(QPoint APageSize, QPoint ASlotSize)
{
    (void)ASlotSize;
    // Skipped when masking is off, no mask file is named, or there is no image.
    if (!FMaskEnable || FMask->Name().isEmpty() || FImage->Empty())
        return;
    // The mask is stretched over the image as it is now (a frame drawn first may have changed its size).
    TGR32_Bitmap mask;
    mask.ApplyResampler(*FMask);
    // The mask is read from its file on every render, sized to FImage as it is at this point.
    mask.LoadImageEn(FMask->Name(), APageSize, QPoint(FImage->Width(), FImage->Height()), false, true);
    FImage->DrawMask(mask, false);
}

void TGR32_PictureLayer::ApplyFrame(QPoint APageSize, QPoint ASlotSize)
{
    (void)ASlotSize;
    if (!FFrame->Enable() || FImage->Empty())
        return;
    // A copy without history carries the loaded pictures, so that the layer's frame only keeps its names and a
    // loading thread never records or notifies anything.
    TGR32_FrameBitmap frame;
    frame.Assign(*FFrame);
    // Frame pictures are reloaded on every render at FImage's current size, so a mask applied
    // first does not change how the frame fits.
    frame.Reload(APageSize, QPoint(FImage->Width(), FImage->Height()));
    frame.Draw(*FImage);
}
