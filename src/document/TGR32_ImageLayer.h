#pragma once

#include "TGR32_CoreLayer.h"

#include <memory>

// A layer that shows a picture: a source image (FImage, made by DoRebuildImage) placed into the cached bitmap
// scaled to the layer's size on the canvas, mirrored and turned by the layer's angle. Without a source image it
// shows a 128 × 128 square of Color() stretched to its location.
class TGR32_ImageLayer : public TGR32_CoreLayer
{
public:
    explicit TGR32_ImageLayer(TGR32_LayerCollection* ACollection);
    ~TGR32_ImageLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_ImageLayer"); }

    bool FlipX() const { return FFlipX; }
    void SetFlipX(bool AValue);
    bool FlipY() const { return FFlipY; }
    void SetFlipY(bool AValue);
    // The content before placement.
    TGR32_Bitmap& Image() const { return *FImage; }
    TColor32 Color() const { return FColor; }
    void SetColor(TColor32 AValue);

    void GetUsesFile(TGR32_UsesFileList& AList) const override;

    // The undo handler of ".FlipX" and ".FlipY".
    void HistoryEventImage(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    // The base step, the source image (unless fast rebuild), then the placement into the cached bitmap.
    void DoRebuild() override;
    // Fills FImage; the base only gives it the page bitmap's resampler.
    virtual void DoRebuildImage();
    // Places the kept FImage again after a turn when the class's FImage does not depend on the angle (see
    // ImageKeepsOnTurn); rebuilds it all otherwise.
    void DoRebuildPlacement() override;
    virtual bool ImageKeepsOnTurn() const { return false; }
    virtual void ChangeFlipX(bool AValue);
    virtual void ChangeFlipY(bool AValue);
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    // For vector layers (shape, curve): a square of half-side (page width + page height) div 14 centred on
    // (AX, AY), after which AX and AY move on by a tenth of the page.
    void LocationDefaultSquare(int& AX, int& AY);
    // For vector layers: FImage sized to the layer's size on the canvas and cleared to transparent; false (and no
    // image) when that size is empty.
    bool PrepareVectorImage();
    // Records one value of this class's own step (no step while the history is off or running).
    void RecordImage(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);

    std::unique_ptr<TGR32_Bitmap> FImage;

private:
    // FImage placed into FBitmap: scaled to the location on the canvas, mirrored, turned.
    void PlaceImage();

    bool FFlipX = false;
    bool FFlipY = false;
    TColor32 FColor = 0xFF7F7F7F;
};
