/*
 * Renders a clipart layer's image from a picture file, optionally cut by a mask file, then draws
 * the layer's soft shadow onto it. The picture and mask bitmaps report their changes through
 * BitmapChanged, which starts a rebuild unless one is already running. DoRebuildImage decodes the
 * picture at the layer's on-screen size, reusing a lent name-to-image cache when one is set. After
 * decoding it empties the picture's own pixels and keeps only its file name. The mask-enable flag
 * is undoable through HistoryEventClipart and is saved and loaded as a son tag next to the picture
 * and mask.
 */
#include "TGR32_ClipartLayer.h"

#include "GR32_Zel.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_SoftShadow.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

TGR32_ClipartLayer::TGR32_ClipartLayer(TGR32_LayerCollection* ACollection) : TGR32_ImageLayer(ACollection)
{
    FPicture = std::make_unique<TGR32_Bitmap>(FHistory);
    FMask = std::make_unique<TGR32_Bitmap>(FHistory);
    // Both callbacks lead to BitmapChanged, so a change to either the picture or the mask
    // re-renders the whole layer.
    FPicture->SetOnRebuild([this](TGR32_Bitmap*) { BitmapChanged(); });
    FMask->SetOnRebuild([this](TGR32_Bitmap*) { BitmapChanged(); });
}

TGR32_ClipartLayer::~TGR32_ClipartLayer()
{
    // The callbacks capture this, and the bitmaps are destroyed only after this body returns, so
    // the callbacks are cleared first to keep a late notification from reaching a half-destroyed
    // layer.
    FPicture->SetOnRebuild(nullptr);
    FMask->SetOnRebuild(nullptr);
}

void TGR32_ClipartLayer::DropImages()
{
    // Emptied only when they hold pixels: emptying announces a change, which a deletion or undo must not post.
    if (!FPicture->Empty())
        FPicture->Delete();
    if (!FMask->Empty())
        FMask->Delete();
}

void TGR32_ClipartLayer::BitmapChanged()
{
    // Bitmap changes made while the layer is already rebuilding are ignored, such as the picture
    // being emptied inside DoRebuildImage; otherwise a rebuild would start another from inside
    // itself.
    if (InRebuild())
        return;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::ClipartLayerBitmapRebuild);
}

void TGR32_ClipartLayer::HistoryEventClipart(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                             TGR32_HistoryNoteMode AMode)
{
    // Only undo and redo of notes aimed at this layer are handled; every other mode and target is
    // left to other handlers.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    bool value = false;
    // The value is applied through ChangeMaskEnable only when it differs, so replaying a note that
    // matches the current state causes no rebuild.
    if (ANote.GetValue(HistoryKey(QStringLiteral("MaskEnable")), value) && value != FMaskEnable)
        ChangeMaskEnable(value);
    Changed();
}

void TGR32_ClipartLayer::SetMaskEnable(bool AValue)
{
    // A locked or render-locked layer refuses the change, and setting the current value again is a
    // no-op.
    if (Lock() || RenderLocked() || AValue == FMaskEnable)
        return;
    ChangeMaskEnable(AValue);
}

void TGR32_ClipartLayer::ChangeMaskEnable(bool AValue)
{
    // The history change is committed before FMaskEnable is assigned, so the note stores the value
    // being replaced as the old one.
    if (FHistory && FHistory->Enable()) {
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_ClipartLayer::HistoryEventClipart>(this));
        change.SetValue(HistoryKey(QStringLiteral("MaskEnable")), AValue, FMaskEnable);
        change.Commit();
    }
    FMaskEnable = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerClipartMaskEnable);
}

void TGR32_ClipartLayer::LocationDefault(int& AX, int& AY)
{
    const int pw = Page() ? Page()->Width() : 500, ph = Page() ? Page()->Height() : 500;
    const QPoint size = TGR32_Bitmap::LoadImageEnSize(FPicture->Name());
    int w = pw, h = ph;
    // w and h start at the page size, and FitSize adjusts them from the picture's pixel size as
    // read from its file.
    FitSize(w, h, pw, ph, size.x(), size.y(), 0);
    // The layer takes a third of the fitted size, centred on (AX, AY). The point then moves by a
    // tenth of the page for the next call: on an 800x600 page it advances by 80 and 60.
    const float tw = float(w) / 3, th = float(h) / 3;
    SetLocation({AX - tw / 2, AY - th / 2, AX + tw / 2, AY + th / 2});
    AX += pw / 10;
    AY += ph / 10;
}

void TGR32_ClipartLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_ImageLayer::GetUsesFile(AList);
    FPicture->GetUsesFile(AList);
    FMask->GetUsesFile(AList);
}

void TGR32_ClipartLayer::DoRebuildImage()
{
    TGR32_ImageLayer::DoRebuildImage();
    // Without a page, the picture is decoded against a 500x500 page.
    QPoint page(500, 500);
    if (Page()) {
        const QSize size = Page()->GetSize();
        page = QPoint(size.width(), size.height());
    }
    const TFloatRect location = GetAdjustedLocation();
    // The slot is the on-screen size after the viewport mapping, rounded half-even and made
    // positive. A mirrored location, such as a width of -120.4, still gives a 120-pixel slot.
    const QPoint slot(std::abs(int(RoundHalfEven(location.Width()))), std::abs(int(RoundHalfEven(location.Height()))));
    // The previous image is dropped first, so a layer whose picture name is empty ends with an
    // empty image and skips the mask and shadow.
    FImage->Delete();
    const QString& name = FPicture->Name();
    if (!name.isEmpty()) {
        // Loaded through a bitmap of its own: a missing file's placeholder must not rename the clipart.
        const auto load = [&] {
            TGR32_Bitmap loaded;
            loaded.ApplyResampler(*FPicture);
            loaded.LoadImageEn(name, page, slot, false, true);
            return loaded.Image();
        };
        QImage pixels;
        // With a lent cache, each file name is decoded once and stored; later layers or rebuilds
        // that use the same name copy the stored image.
        if (CachedImageList) {
            const auto found = CachedImageList->constFind(name);
            if (found != CachedImageList->constEnd()) {
                pixels = *found;
            } else {
                pixels = load();
                CachedImageList->insert(name, pixels);
            }
        } else {
            pixels = load();
        }
        FImage->SetImage(pixels);
        FImage->CreateAlphaChannel();
        // Once the pixels are in FImage, the picture's own pixels are released; its name stays and
        // is decoded again on the next rebuild.
        FPicture->Delete();
    }
    // A picture that produced no pixels ends the rebuild here, so no mask or shadow is applied.
    if (FImage->Empty())
        return;
    if (FMaskEnable && !FMask->Name().isEmpty()) {
        TGR32_Bitmap mask;
        mask.ApplyResampler(*FMask);
        // The mask is decoded at the image's exact size, so DrawMask works on matching pixel
        // grids.
        mask.LoadImageEn(FMask->Name(), page, QPoint(FImage->Width(), FImage->Height()), false, true);
        FImage->DrawMask(mask, false);
    }
    // The shadow comes last, so it follows the outline left after masking.
    Shadow().Draw(*FImage, false);
}

void TGR32_ClipartLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    // Picture, MaskEnable and Mask are this class's tags; any other name falls through to the
    // image layer's loader.
    if (name == QLatin1String("Picture"))
        FPicture->LoadSonTags(ATag);
    else if (name == QLatin1String("MaskEnable"))
        SetMaskEnable(ATag->AsBool(true));
    else if (name == QLatin1String("Mask"))
        FMask->LoadSonTags(ATag);
    else
        TGR32_ImageLayer::LoadSonTagsUnknown(ATag);
}

void TGR32_ClipartLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    // The base tags are written first, then the picture, the mask flag as an integer, and the
    // mask, matching the names LoadSonTagsUnknown expects.
    TGR32_ImageLayer::SaveSonTagsUnknown(AParent);
    FPicture->SaveSonTags(AParent->CreateTag(QStringLiteral("Picture")));
    AParent->AddBool(QStringLiteral("MaskEnable"), FMaskEnable, TZelBoolForm::Integer);
    FMask->SaveSonTags(AParent->CreateTag(QStringLiteral("Mask")));
}
