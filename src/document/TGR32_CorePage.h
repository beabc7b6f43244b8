#pragma once

#include "GR32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TBitmap32;
class TGR32_Bitmap;
class TGR32_CoreLayer;
class TGR32_CoreProject;
class TGR32_DarknessFilter;
class TGR32_FrameBitmap;
class TGR32_GausianBlurFilter;
class TGR32_Gradient;
class TGR32_GrayScaleFilter;
class TGR32_History;
class TGR32_HistoryNote;
class TGR32_LayerCollection;
class TGR32_LightnessFilter;
class TGR32_PageCollection;
class TGR32_PageFormat;
class TZelSonTag;

enum TGR32_PageFillType { pftSolid = 0, pftGradient = 1, pftTexture = 2, pftPicture = 3, pftPictureFromFile = 4 };
enum TGR32_PageFillPictureType { pfptStretch = 0, pfptCenter = 1, pfptFit = 2 };
// Flags of a paint for output (a set: OR the bits).
enum TGR32_PagePaintToFlagBit { pptfBlankImage = 1, pptfNoPage = 2, pptfNoLayers = 4, pptDesigned = 8 };
using TGR32_PagePaintToFlag = int;

// Contour widths at the four sides, in pixels.
struct TGR32_ContureSize {
    int Left = 2;
    int Top = 2;
    int Right = 2;
    int Bottom = 2;
    friend bool operator==(const TGR32_ContureSize&, const TGR32_ContureSize&) = default;
};

// One page of a project: a page format, a background (solid colour, gradient, tiled texture or picture, with
// optional filters), an optional contour and frame, and a stack of layers. It renders its background into a cached
// bitmap lazily and paints itself with its layers on the project's canvas or, for output, into any bitmap.
//
// The page collection owns its pages. Delete() only flags a page; the history destroys it for good when the
// deletion becomes permanent or its creation is discarded.
class TGR32_CorePage : public TGR32_HistoryObject
{
public:
    // Most layers a page of a file may hold (a full collage page has a hundred); more is damaged or too large.
    static constexpr int MaxLayers = 2000;
    // Contour margins are per cent of the page's mean side.
    static constexpr int MaxContureMargin = 1000;

    // Joins the collection at its end and records ".Create".
    explicit TGR32_CorePage(TGR32_PageCollection* APages);
    TGR32_CorePage(const TGR32_CorePage&) = delete;
    TGR32_CorePage& operator=(const TGR32_CorePage&) = delete;
    ~TGR32_CorePage() override;
    QString ClassName() const override { return QStringLiteral("TGR32_CorePage"); }
    static bool IsPageClass(const QString& AClassName);

    TGR32_PageCollection* Pages() const { return FPages; }
    TGR32_CoreProject* Project() const;
    TGR32_History* History() const { return FHistory; }
    TGR32_LayerCollection& Layers() const { return *FLayers; }

    void Delete();
    bool Deleted() const { return FDeleted; }

    // Everything of another page (one history step): caption, background, format, layers, frame, contour.
    void Assign(const TGR32_CorePage* ASource);
    // The background of another page only; caption and layers stay.
    void Copy(const TGR32_CorePage* ASource);

    int Index() const;
    void SetIndex(int AValue);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    TGR32_PageFormat& PageFormat() const { return *FPageFormat; }
    TGR32_PageFillType FillType() const { return FFillType; }
    void SetFillType(TGR32_PageFillType AValue);
    TColor32 FillSolidColor() const { return FFillSolidColor; }
    void SetFillSolidColor(TColor32 AValue);
    TGR32_Gradient& FillGradient() const { return *FFillGradient; }
    TGR32_Bitmap& FillTexture() const { return *FFillTexture; }
    int FillTextureScale() const { return FFillTextureScale; }
    void SetFillTextureScale(int AValue);
    TGR32_Bitmap& FillPicture() const { return *FFillPicture; }
    TGR32_Bitmap& FillPictureFromFile() const { return *FFillPictureFromFile; }
    TGR32_PageFillPictureType FillPictureType() const { return FFillPictureType; }
    void SetFillPictureType(TGR32_PageFillPictureType AValue);
    TGR32_PageFillPictureType FillPictureFromFileType() const { return FFillPictureFromFileType; }
    void SetFillPictureFromFileType(TGR32_PageFillPictureType AValue);
    const QString& FillPictureCategory() const { return FFillPictureCategory; }
    void SetFillPictureCategory(const QString& AValue);
    const QString& FillTextureCategory() const { return FFillTextureCategory; }
    void SetFillTextureCategory(const QString& AValue);
    int FillPictureLightnessOrDarknessValue() const { return FFillPictureLightnessOrDarknessValue; }
    void SetFillPictureLightnessOrDarknessValue(int AValue);
    float FillPictureGaussianBlurValue() const;
    void SetFillPictureGaussianBlurValue(float AValue);
    bool FillPictureGrayScaleFilterValue() const;
    void SetFillPictureGrayScaleFilterValue(bool AValue);
    TGR32_FrameBitmap& Frame() const { return *FFrame; }
    bool ContureEnable() const { return FContureEnable; }
    void SetContureEnable(bool AValue);
    const TGR32_ContureSize& ContureSize() const { return FContureSize; }
    void SetContureSize(const TGR32_ContureSize& AValue);
    TColor32 ContureColor() const { return FContureColor; }
    void SetContureColor(TColor32 AValue);
    bool FrameAndContureDrawOnForeground() const { return FFrameAndContureDrawOnForeground; }
    void SetFrameAndContureDrawOnForeground(bool AValue);
    TGR32_LightnessFilter& FillPictureLightnessFilter() const { return *FFillPictureLightnessFilter; }
    TGR32_DarknessFilter& FillPictureDarknessFilter() const { return *FFillPictureDarknessFilter; }
    TGR32_GausianBlurFilter& FillPictureGaussianBlur() const { return *FFillPictureGaussianBlur; }
    TGR32_GrayScaleFilter& FillPictureGrayScaleFilter() const { return *FFillPictureGrayScaleFilter; }

    TGR32_CoreLayer* ActiveLayer() const { return FActiveLayer; }
    void SetActiveLayer(TGR32_CoreLayer* AValue);
    // Photo names kept aside by a template change; the history step that set it owns it.
    const QStringList* ReservedPictureLayers() const { return FReservedPictureLayers; }
    void SetReservedPictureLayers(std::shared_ptr<QStringList> AValue);

    void Changing();
    void Changed();
    // Posts a change key on the project and marks the background for rebuild.
    void Rebuild(const QString& AKey);
    void RebuildLayers(bool ARepaint);
    TGR32_CoreLayer* GetRebuildLayers() const;
    void OnLayerChanged(TGR32_CoreLayer* ALayer);

    // The page's pixel size: the format's design size while the project designs, its full size otherwise.
    QSize GetSize() const;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Re-places the layers for the current pixel size (after a view fit or a format change).
    void ResizeLayers();
    // The inverse mapping (current pixel size to the stored one), without storing.
    void ResizeLayersFromPageformat();

    // The viewport the page's layers are painted with.
    void LayerViewport(TFloatPoint& AScale, TFloatPoint& AShift) const;
    const TFloatPoint& Scale() const { return FScale; }
    const TFloatPoint& Shift() const { return FShift; }
    const QRect& CachedRect() const { return FCachedRect; }
    void SetCachedRect(const QRect& AValue) { FCachedRect = AValue; }
    bool PaintToMode() const { return FPaintToMode; }
    TGR32_PagePaintToFlag PaintToFlag() const { return FPaintToFlag; }
    // True while the page is being painted on the page render thread: the user may not change it then.
    bool RenderLocked() const { return FRenderLocked.load(); }

    // Paints the page (background, layers, foreground pass) into ADest's rectangle ARect, on the canvas or for
    // output (see PaintTo). Returns false when painting failed.
    bool DoPaint(TBitmap32& ADest, const QRect& ARect);
    // Paints the page for output into ADestRect of ADest (at the format's full resolution unless pptDesigned).
    // False when the paint failed (the page and project are back to their state before in every case); then
    // PaintError says why.
    bool PaintTo(TBitmap32& ADest, const QRect& ADestRect, TGR32_PagePaintToFlag AFlag = 0);
    // Output at ASize painted a band of rows at a time, top to bottom, so that a large page never needs its whole
    // picture in memory: ABand(ATop) gives the bitmap to paint output rows ATop .. ATop + ABandRows - 1 into (the
    // output's width, ABandRows rows, the same bitmap size every time), or null to stop; ADone(ATop, ARows) takes
    // the band's first ARows rows (fewer in the last band), false to stop. The rows are those
    // PaintTo(…, QRect(QPoint(0, 0), ASize)) gives. A layer keeps its bitmap from the first band it reaches to the
    // last, so only the layers across a band hold pixels at a time. ABandRows must be even (layers move up by whole
    // bands). False when the paint failed (PaintError says why), was stopped or ABandRows is odd.
    using TBandAt = std::function<TBitmap32*(int ATop)>;
    using TBandDone = std::function<bool(int ATop, int ARows)>;
    bool PaintToBands(QSize ASize, int ABandRows, const TBandAt& ABand, const TBandDone& ADone);
    // While output is painted in bands: layers keep their bitmaps after drawing them.
    bool KeepsLayerBitmaps() const { return FBandRows > 0; }
    // Why the last DoPaint or PaintTo of this page failed: the exception's text, after the layer it came from
    // ("layer 3 \"Фото\" (TGR32_PictureLayer): ..."); empty after a paint that succeeded. Also written to the log.
    const QString& PaintError() const { return FPaintError; }
    // Frees the pixels the page and its layers keep for painting (background, layer bitmaps, loaded pictures); they
    // are made again by the next paint. Output of many pages calls it after each page, to hold one at a time.
    void FreePixels();
    void GetThumbnail(TBitmap32& AImage);
    void GetThumbnail(TBitmap32& AImage, QSize ASize);
    void GetThumbnail(TBitmap32& AImage, TGR32_PagePaintToFlag AFlag);
    bool GetThumbnail(TBitmap32& AImage, QSize ASize, TGR32_PagePaintToFlag AFlag);
    QSize GetThumbnailSize(TGR32_PagePaintToFlag AFlag);

    TGR32_Bitmap& PreviewBitmap() const { return *FPreviewBitmap; }
    TGR32_Bitmap& BackgroundBitmap() const { return *FBitmap; }
    bool PagePreviewNeeded = true;

    void GetUsesFile(TGR32_UsesFileList& AList) const;
    // Reads the first page of a template archive into this page (one history step). False when nothing was read.
    bool LoadFromTemplate(const QString& AFileName, const TGR32_PageFormat* ASourcePageFormat);

    void LoadSonTags(TZelSonTag* AParent, const TGR32_PageFormat* ASourcePageFormat = nullptr);
    void SaveSonTags(TZelSonTag* AParent) const;

    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    friend class TPageRenderThread;
    class TOutputPaintScope;
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld) override;
    bool CanChange() const;
    void RenderBackground();
    void PaintLayers(TBitmap32& ADest, const QRect& ARect);
    bool DoPaintBands(QSize ASize, const TBandAt& ABand, const TBandDone& ADone);
    // The contour and frame kept for painting over the layers, drawn into ARect of ADest.
    void DrawForeground(TBitmap32& ADest, const QRect& ARect);
    // After a paint: the loading pool lets the page go (dropping what is left after a failure or a stop); after
    // output, the page's pixels are freed.
    void EndPaint(bool AOk);
    // Keeps the reason of a failed paint (with the layer being painted, if any) and writes it to the log.
    void NotePaintError(const QString& AWhat);
    // NotePaintError of the exception being handled; called only inside a catch block.
    void NoteCaughtError();
    // For output: every layer that can rebuild on the loading pool is queued there, so that photos load while the
    // page paints (stops at a stop request).
    void QueueLayerLoads();
    void ApplyBackgroundFilters(TBitmap32& ABitmap) const;
    void ApplyLightnessOrDarkness(int AValue);

    TGR32_History* FHistory = nullptr;
    TGR32_PageCollection* FPages;
    bool FDeleted = false;
    QString FCaption;
    std::unique_ptr<TGR32_PageFormat> FPageFormat;
    int FWidth = 0;
    int FHeight = 0;
    TFloatPoint FScale{1, 1};
    TFloatPoint FShift{0, 0};
    QString FFillPictureCategory;
    QString FFillTextureCategory;
    TGR32_PageFillType FFillType = pftSolid;
    TColor32 FFillSolidColor = 0xFFFFFFFF;
    std::unique_ptr<TGR32_Gradient> FFillGradient;
    std::unique_ptr<TGR32_Bitmap> FFillTexture;
    int FFillTextureScale = 15;
    std::unique_ptr<TGR32_Bitmap> FFillPicture;
    std::unique_ptr<TGR32_Bitmap> FFillPictureFromFile;
    TGR32_PageFillPictureType FFillPictureType = pfptStretch;
    TGR32_PageFillPictureType FFillPictureFromFileType = pfptStretch;
    std::unique_ptr<TGR32_LightnessFilter> FFillPictureLightnessFilter;
    std::unique_ptr<TGR32_DarknessFilter> FFillPictureDarknessFilter;
    std::unique_ptr<TGR32_GausianBlurFilter> FFillPictureGaussianBlur;
    std::unique_ptr<TGR32_GrayScaleFilter> FFillPictureGrayScaleFilter;
    int FFillPictureLightnessOrDarknessValue = 0;
    std::unique_ptr<TGR32_FrameBitmap> FFrame;
    bool FContureEnable = false;
    TGR32_ContureSize FContureSize;
    TColor32 FContureColor = 0xFFFFFFFF;
    bool FFrameAndContureDrawOnForeground = true;
    std::unique_ptr<TGR32_Bitmap> FPreviewBitmap;
    std::unique_ptr<TGR32_Bitmap> FBitmap;
    std::unique_ptr<TGR32_Bitmap> FBitmapPostFrameConture;
    TGR32_CoreLayer* FActiveLayer = nullptr;
    std::unique_ptr<TGR32_LayerCollection> FLayers;
    bool FPaintToMode = false;
    TGR32_PagePaintToFlag FPaintToFlag = 0;
    int FRebuildCount = 1;
    QRect FCachedRect;
    QStringList* FReservedPictureLayers = nullptr;
    std::atomic<bool> FRenderLocked{false};
    // The layer being painted (index in FLayers), -1 outside the layer pass; names the layer in PaintError.
    int FPaintingLayer = -1;
    QString FPaintError;
    // The rows of a band while PaintToBands runs, 0 otherwise.
    int FBandRows = 0;
};
