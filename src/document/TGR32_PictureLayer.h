#pragma once

#include "TGR32_CorePage.h"
#include "TGR32_ImageLayer.h"
#include "TThreadLoader.h"

#include <QSize>

class TGR32_BCSCorrectFilter;
class TGR32_FrameBitmap;

enum TGR32_PictureLayerOrder { ploPictureMaskFrame = 0, ploPictureFrameMask = 1 };
enum TGR32_PictureLayerUpdateCrop { plucCropLocation = 0, plucCenterCrop = 1 };

// The photo slot of a collage: a photo file cropped to the slot's proportions (or to a crop window the user set),
// optionally panned inside the slot, cut to the layer's outline shape with an optional contour (or to a hand-cut
// mask), filtered, masked and framed in either order, and shadowed.
//
// Photos are decoded only as large as the slot needs (never above the page's pixel size) and their pixels are
// dropped once the slot image is built, except while panning, when the full photo stays loaded so that drags are
// fast.
//
// While a page paints for output its picture layers may be rebuilt on the picture-loading pool
// (PrepareForThreadPaint / DoRebuildByThread); the layer's own thread then waits for that work in DoRebuild before
// it uses the cached bitmap. Everything a worker does goes through local bitmaps without history or notifications;
// its change keys go through the project's thread-safe RebuildEvent.
class TGR32_PictureLayer : public TGR32_ImageLayer, public TThreadLoaderClient
{
public:
    explicit TGR32_PictureLayer(TGR32_LayerCollection* ACollection);
    ~TGR32_PictureLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_PictureLayer"); }

    // The base deletion, then DeleteImages.
    void Delete() override;
    void Changed() override;
    // Frees the pixels of the photo, the image, the layer bitmap and the mask.
    void DeleteImages();

    TGR32_PictureLayerOrder Order() const { return FOrder; }
    void SetOrder(TGR32_PictureLayerOrder AValue);
    bool AutoCrop() const { return FAutoCrop; }
    void SetAutoCrop(bool AValue);
    const TFloatRect& CropRect() const { return FCropRect; }
    // Normalised first (moved back inside the photo keeping its size); the pan offset is set again afterwards.
    void SetCropRect(const TFloatRect& AValue);
    TGR32_Bitmap& Picture() const { return *FPicture; }
    bool MaskEnable() const { return FMaskEnable; }
    void SetMaskEnable(bool AValue);
    TGR32_Bitmap& Mask() const { return *FMask; }
    TGR32_FrameBitmap& Frame() const { return *FFrame; }
    bool ContureEnable() const { return FContureEnable; }
    void SetContureEnable(bool AValue);
    // Contour widths in hundredths of the photo's smaller side.
    const TGR32_ContureSize& ContureSize() const { return FContureSize; }
    void SetContureSize(const TGR32_ContureSize& AValue);
    TColor32 ContureColor() const { return FContureColor; }
    void SetContureColor(TColor32 AValue);
    // The brightness / contrast / saturation filter every photo slot has in its filter list (null when a loaded
    // filter list has none).
    TGR32_BCSCorrectFilter* BCSFilter() const;

    // Panning: the photo may be moved inside the slot (set by the transform tool).
    bool SubMoveMode() const { return FSubMoveMode; }
    void SetSubMoveMode(bool AValue);
    bool SubMoveModeMoving() const { return FSubMoveModeMoving; }
    void SetSubMoveModeMoving(bool AValue) { FSubMoveModeMoving = AValue; }
    // The full photo kept loaded while panning.
    TGR32_Bitmap& SubMovePicture() const { return *FSubMovePicture; }
    // Pan offset in percent of the photo.
    const TFloatPoint& SubMoveOffset() const { return FSubMoveOffset; }
    void SetSubMoveOffset(const TFloatPoint& AValue);
    const TFloatPoint& OldSubMoveOffset() const { return FOldSubMoveOffset; }
    // Records the pan since the last recorded step (".SubMoveOffset.X" / ".Y") and makes it the recorded one.
    void SaveSubMoveOffsetInHistory();
    void SubMoveSetZeroOffset() { SetSubMoveOffset({0, 0}); }
    QPoint CachedImageSize() const { return FCachedImageSize; }

    int GroupID() const { return FGroupID; }
    void SetGroupID(int AValue) { FGroupID = AValue; }

    // The hand-cut mask (used when the outline builder is the hand-cut one and the feather is not 0).
    TGR32_Bitmap& FigureCutMask() const { return *FFigureCutMask; }
    int FigureCutMaskSelectionFeather() const { return FFigureCutMaskSelectionFeather; }
    void SetFigureCutMaskSelectionFeather(int AValue);
    const TFloatRect& FigureCutRect() const { return FFigureCutRect; }
    void SetFigureCutRect(const TFloatRect& AValue);
    int LastFigureCutInstrument() const { return FLastFigureCutInstrument; }
    // Allowed while locked.
    void SetLastFigureCutInstrument(int AValue);
    bool FigureCutMaskInUse() const;

    // plucCenterCrop: the crop window takes the slot's proportions around its old centre. plucCropLocation: the
    // location shrinks to the proportions of the photo's visible part around its centre.
    virtual void UpdateCrop(TGR32_PictureLayerUpdateCrop AMode);

    using TGR32_CoreLayer::LocationDefault;
    void LocationDefault(int& AX, int& AY) override;
    void GetUsesFile(TGR32_UsesFileList& AList) const override;

    void PrepareForThreadPaint(QPoint APageSize) override;
    bool NeedsThreadRebuild() const override { return RebuildCount() > 0; }
    void DoRebuildByThread(QPoint AScale) override;

    void HistoryEventPicture(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    void DropImages() override { DeleteImages(); }

protected:
    void DoRebuild() override;
    void DoRebuildImage() override;
    // The photo, its contour, filters, mask, frame and shadow are made upright; the turn is only their placement.
    bool ImageKeepsOnTurn() const override { return true; }
    bool PendingRebuild() const override { return RebuildByThread.load(); }
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;

    virtual void ChangeOrder(TGR32_PictureLayerOrder AValue);
    virtual void ChangeAutoCrop(bool AValue);
    virtual void ChangeCropRect(const TFloatRect& AValue);
    virtual void ChangeMaskEnable(bool AValue);
    virtual void ChangeContureEnable(bool AValue);
    virtual void ChangeContureSize(const TGR32_ContureSize& AValue);
    virtual void ChangeContureColor(TColor32 AValue);

private:
    void RecordPicture(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    // The photo's pixel size for the auto crop (cached while panning).
    QPoint PhotoSize();
    // The photo file for this paint: the photo, or the blank placeholder while a template is painted.
    QString PhotoFile() const;
    bool BlankPaint() const;
    // Decodes AFile with the size hint AHint into ATarget (through a bitmap of its own, so that neither history nor
    // notifications are touched and a placeholder keeps the target's name).
    static void LoadPixels(TGR32_Bitmap& ATarget, const QString& AFile, QPoint AHint, QPoint ASize = QPoint());
    void BitmapChanged(const QString& AKey);
    // Removes the neutral tone filter made at construction once another tone filter joined the list.
    void DropDefaultToneFilter();
    void ApplyMask(QPoint APageSize, QPoint ASlotSize);
    void ApplyFrame(QPoint APageSize, QPoint ASlotSize);

    TGR32_BCSCorrectFilter* FDefaultToneFilter = nullptr; // owned by the filter list while in it
    TGR32_PictureLayerOrder FOrder = ploPictureMaskFrame;
    bool FAutoCrop = true;
    TFloatRect FCropRect{0, 0, 1, 1};
    std::unique_ptr<TGR32_Bitmap> FPicture;
    bool FMaskEnable = false;
    std::unique_ptr<TGR32_Bitmap> FMask;
    std::unique_ptr<TGR32_FrameBitmap> FFrame;
    bool FContureEnable = false;
    TGR32_ContureSize FContureSize{3, 3, 3, 3};
    TColor32 FContureColor = 0xFFFFFFFF;
    bool FSubMoveMode = false;
    bool FSubMoveModeMoving = false;
    std::unique_ptr<TGR32_Bitmap> FSubMovePicture;
    int FGroupID = 0;
    QPoint FCachedImageSize;
    QString FCachedImageName;
    std::unique_ptr<TGR32_Bitmap> FFigureCutMask;
    int FFigureCutMaskSelectionFeather = 0;
    TFloatRect FFigureCutRect{0, 0, 1, 1};
    int FLastFigureCutInstrument = 0;
    TFloatPoint FSubMoveOffset{0, 0};
    TFloatPoint FOldSubMoveOffset{0, 0};

    // What the photo's pixels were decoded from, and with which size hint (a reload is due when either changes).
    QString FLoadedPhotoFile;
    QPoint FLoadedPhotoHint;
    // The same for the panning copy and the hand-cut mask.
    QString FLoadedSubMoveFile;
    QPoint FLoadedSubMoveHint;
    QString FLoadedFigureCutFile;
    QPoint FLoadedFigureCutHint;
    // The page's pixel size for the rebuild in progress (given to a worker by the pool).
    QPoint FRebuildPageSize;
};
