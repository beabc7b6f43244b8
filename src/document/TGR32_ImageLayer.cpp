/*
 * Image layers keep a source image (FImage) and a placed copy (FBitmap) that follows their
 * location, flips and angle. DoRebuild runs the base step, then DoRebuildImage unless the rebuild
 * is fast. It falls back to a 128 × 128 square of FColor when FImage is empty, then places the
 * image; when painting for output it frees FImage afterwards. The flip setters refuse locked
 * layers and record undo steps through RecordImage, which HistoryEventImage replays. Flips are
 * saved and loaded as integer tags.
 */
#include "TGR32_ImageLayer.h"

#include "TAffineTransformation.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

TGR32_ImageLayer::TGR32_ImageLayer(TGR32_LayerCollection* ACollection) : TGR32_CoreLayer(ACollection)
{
    FImage = std::make_unique<TGR32_Bitmap>();
}

TGR32_ImageLayer::~TGR32_ImageLayer() = default;

void TGR32_ImageLayer::RecordImage(const QString& AProperty, const TGR32_HistoryValue& ANew,
                                   const TGR32_HistoryValue& AOld)
{
    // No step is recorded without a history or while it is off. The caller still changes the
    // value.
    if (!FHistory || !FHistory->Enable())
        return;
    // The step names this layer as its target and HistoryEventImage as its handler, which gets the
    // note on undo and redo.
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_ImageLayer::HistoryEventImage>(this));
    change.SetValue(HistoryKey(AProperty), ANew, AOld);
    change.Commit();
}

void TGR32_ImageLayer::HistoryEventImage(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                         TGR32_HistoryNoteMode AMode)
{
    // Notes for other objects, and modes other than undo and redo, are ignored.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    bool value = false;
    // Restored even on a locked layer: undo puts back what was recorded.
    if (ANote.GetValue(HistoryKey(QStringLiteral("FlipX")), value) && value != FFlipX)
        ChangeFlipX(value);
    if (ANote.GetValue(HistoryKey(QStringLiteral("FlipY")), value) && value != FFlipY)
        ChangeFlipY(value);
    Changed();
}

void TGR32_ImageLayer::SetFlipX(bool AValue)
{
    // Nothing happens on a locked or render-locked layer, or when the value is unchanged, so no
    // empty history step is made.
    if (Lock() || RenderLocked() || AValue == FFlipX)
        return;
    ChangeFlipX(AValue);
}

void TGR32_ImageLayer::ChangeFlipX(bool AValue)
{
    // Recorded before the field changes, so the note holds both the new and the old value.
    RecordImage(QStringLiteral("FlipX"), AValue, FFlipX);
    FFlipX = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerImageFlipX);
    Changed();
}

void TGR32_ImageLayer::SetFlipY(bool AValue)
{
    if (Lock() || RenderLocked() || AValue == FFlipY)
        return;
    ChangeFlipY(AValue);
}

void TGR32_ImageLayer::ChangeFlipY(bool AValue)
{
    RecordImage(QStringLiteral("FlipY"), AValue, FFlipY);
    FFlipY = AValue;
    Rebuild();
    RebuildEvent(TGR32_ChangeKey::LayerImageFlipY);
    Changed();
}

void TGR32_ImageLayer::SetColor(TColor32 AValue)
{
    if (AValue == FColor)
        return;
    // No history step and no RebuildEvent for colour. In this class the colour only fills the
    // fallback square made in DoRebuild.
    FColor = AValue;
    Rebuild();
}

void TGR32_ImageLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_CoreLayer::GetUsesFile(AList);
    FImage->GetUsesFile(AList);
}

void TGR32_ImageLayer::DoRebuildImage()
{
    // The page's current resampler settings, taken from the project (the page's own bitmap is re-rendered at the
    // same time as pictures load on other threads, so it is not read here).
    if (Project())
        Project()->ApplyResampler(*FImage);
}

void TGR32_ImageLayer::DoRebuild()
{
    TGR32_CoreLayer::DoRebuild();
    // A fast rebuild keeps the previous FImage and only places it again.
    if (!FastRebuild())
        DoRebuildImage();
    // An empty FImage, from a failed or zero-size render, becomes a 128 × 128 square of FColor
    // that PlaceImage stretches to the location.
    if (FImage->Empty())
        FImage->SetSize(128, 128, FColor);
    PlaceImage();
    // When painting for output, FImage is freed once placed. The next DoRebuildPlacement then
    // finds it empty and does a full rebuild.
    if (PaintForOutput())
        FImage->Delete();
}

void TGR32_ImageLayer::DoRebuildPlacement()
{
    // After output the image is freed.
    if (!ImageKeepsOnTurn() || FImage->Empty() || PaintForOutput()) {
        DoRebuild();
        return;
    }
    // FImage is kept: only the base step and a new placement run, without rendering the source
    // again.
    TGR32_CoreLayer::DoRebuild();
    PlaceImage();
}

void TGR32_ImageLayer::PlaceImage()
{
    // w and h are never zero here, because DoRebuild fills an empty FImage and DoRebuildPlacement
    // sends an empty one to DoRebuild.
    const double w = FImage->Width(), h = FImage->Height();
    const TFloatRect location = GetAdjustedLocation();
    const double lw = location.Width(), lh = location.Height();
    // A mirrored location and a flip each turn the axis over; both together cancel.
    const double sx = std::fabs(lw) / w * (((lw < 0) != FFlipX) ? -1 : 1);
    const double sy = std::fabs(lh) / h * (((lh < 0) != FFlipY) ? -1 : 1);
    // Built about the image centre: centre it, scale and mirror, turn by Angle(), then shift by
    // half the scaled size. The bounding box of the result gives the bitmap size.
    TAffineTransformation t;
    t.Translate(-w / 2, -h / 2);
    t.Scale(sx, sy);
    t.Rotate(Angle());
    t.Translate(w / 2 * std::fabs(sx), h / 2 * std::fabs(sy));
    const QRectF bounds = t.TransformBounds(QRectF(0, 0, w, h));
    // For example, a 200 × 100 image, a 400 × 200 location and angle 0 give sx 2, sy 2 and bounds
    // 400 × 200.
    const int bw = int(RoundHalfEven(bounds.width())), bh = int(RoundHalfEven(bounds.height()));
    // If SetSize fails or gives an empty bitmap, placement stops here.
    if (!FBitmap->SetSize(bw, bh, 0x00808080) || FBitmap->Empty())
        return;
    FBitmap->CreateAlphaChannel();
    const float angle = Angle();
    // Only exactly 0 or 360 takes the shortcut; every other angle goes through Transform.
    if (angle == 0 || angle == 360) {
        // Upright: no sampling through the transformation. At the image's own size (the usual case: images are
        // rendered for the slot) the pixels are copied as they are, which is what sampling the identity map gives;
        // otherwise they are stretched through the image's resampler. Mirroring turns the result over.
        if (bw == int(w) && bh == int(h))
            FBitmap->Image() = FImage->Image().copy();
        else
            FBitmap->Draw(FBitmap->BoundsRect(), FImage->BoundsRect(), *FImage);
        // sx and sy carry the combined sign of location mirroring and flip, so only a net mirror
        // turns the bitmap over.
        if (sx < 0)
            FBitmap->FlipHorz();
        if (sy < 0)
            FBitmap->FlipVert();
        return;
    }
    // Shifted by the bounds' top-left corner so the turned image starts at (0, 0) in FBitmap,
    // which is sized to those bounds.
    t.Translate(-bounds.left(), -bounds.top());
    FBitmap->Transform(*FImage, t);
}

void TGR32_ImageLayer::LocationDefaultSquare(int& AX, int& AY)
{
    // Without a page, 500 × 500 is used: half = 1000 / 14 = 71 (integer division), giving a
    // 142-pixel square, and the next default point moves 50 right and 50 down.
    const int w = Page() ? Page()->Width() : 500, h = Page() ? Page()->Height() : 500;
    const float half = float((w + h) / 14);
    SetLocation({AX - half, AY - half, AX + half, AY + half});
    AX += w / 10;
    AY += h / 10;
}

bool TGR32_ImageLayer::PrepareVectorImage()
{
    const TFloatRect r = GetAdjustedLocation();
    const int w = int(std::lround(std::fabs(r.Width()))), h = int(std::lround(std::fabs(r.Height())));
    // Sizes are the rounded absolute location sizes, so a mirrored location still draws. When the
    // image is deleted, DoRebuild falls back to the colour square.
    if (w <= 0 || h <= 0 || !FImage->SetSize(w, h, 0)) {
        FImage->Delete();
        return false;
    }
    return true;
}

void TGR32_ImageLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    // Read straight into the fields, with no history step and no rebuild; false is the default.
    if (name == QLatin1String("FlipX"))
        FFlipX = ATag->AsBool(false);
    else if (name == QLatin1String("FlipY"))
        FFlipY = ATag->AsBool(false);
    else
        TGR32_CoreLayer::LoadSonTagsUnknown(ATag);
}

void TGR32_ImageLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_CoreLayer::SaveSonTagsUnknown(AParent);
    // Written after the base class's tags.
    AParent->AddBool(QStringLiteral("FlipX"), FFlipX, TZelBoolForm::Integer);
    AParent->AddBool(QStringLiteral("FlipY"), FFlipY, TZelBoolForm::Integer);
}
