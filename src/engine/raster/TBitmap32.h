#pragma once

#include "GR32.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class TCustomResampler;
class TAffineTransformation;

// The 32-bit ARGB bitmap of the engine. Pixels live in a QImage of Format_ARGB32 (never another format), so they
// can be handed to QPainter and the image codecs without conversion.
//
// Drawing onto another bitmap honours this bitmap's draw mode, combine mode and master alpha, and goes through this
// bitmap's resampler whenever the size changes or a transformation is applied. A new bitmap is 0 x 0, draws with
// dmOpaque / cmBlend, master alpha 255, and a TNearestResampler with pamSafe (as the raster layer's default);
// engine classes derived from it change that as they need.
class TBitmap32
{
public:
    // The largest bitmap SetSize accepts, in pixels (about 2 GB of memory): larger sizes are refused outright.
    static constexpr qint64 MaxPixelCount = 500'000'000;

    TBitmap32();
    TBitmap32(int AWidth, int AHeight, TColor32 AFill = 0);
    TBitmap32(const TBitmap32& AOther);            // pixels and settings (a new resampler of the same kind)
    TBitmap32& operator=(const TBitmap32& AOther); // the same as Assign
    virtual ~TBitmap32();

    // Pixels and settings of the source (its resampler class, pixel access and kernel included).
    virtual void Assign(const TBitmap32& ASource);

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
    QRect BoundsRect() const { return QRect(0, 0, Width(), Height()); }

    // New size; the pixels become AFill (transparent black by default). Sizes below 0 count as 0. False (and an
    // empty bitmap, without trying to allocate) when AWidth x AHeight exceeds MaxPixelCount; false (and an empty
    // bitmap) when the memory could not be had.
    bool SetSize(int AWidth, int AHeight, TColor32 AFill = 0);
    // The same for callers that write every pixel straight after: the pixels are left as they are (kept ones when
    // the size does not change, anything in new memory), so that nothing is filled only to be overwritten.
    bool SetSizeForOverwrite(int AWidth, int AHeight);
    void Clear(TColor32 AColor = 0);
    // ARect (clipped to the bitmap) set to AColor, without blending.
    void FillRect(const QRect& ARect, TColor32 AColor);
    // Frees the pixels, keeping the settings.
    void Delete();

    TColor32* Bits();
    const TColor32* Bits() const;
    TColor32* ScanLine(int AY);
    const TColor32* ScanLine(int AY) const;
    TColor32 Pixel(int AX, int AY) const;            // no range check
    void SetPixel(int AX, int AY, TColor32 AColor);  // no range check
    TColor32 PixelS(int AX, int AY) const;           // 0 outside
    void SetPixelS(int AX, int AY, TColor32 AColor); // nothing outside

    // The pixels as an image (always Format_ARGB32). Callers that write through Image() keep its format.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }
    // Takes the image's pixels, converted to Format_ARGB32.
    void SetImage(const QImage& AImage);

    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode AValue) { FDrawMode = AValue; }
    TCombineMode CombineMode() const { return FCombineMode; }
    void SetCombineMode(TCombineMode AValue) { FCombineMode = AValue; }
    uint8_t MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(uint8_t AValue) { FMasterAlpha = AValue; }

    // The resampler used when this bitmap is the source of a stretched or transformed draw. Never null.
    TCustomResampler* Resampler() const { return FResampler.get(); }
    void SetResampler(std::unique_ptr<TCustomResampler> AResampler); // null restores the default

    // The clip rectangle of unscaled draws (Draw(AX, AY, ...)); an empty one means the whole bitmap. Pages paint
    // their layers into their own rectangle of a larger canvas through it.
    const QRect& ClipRect() const { return FClipRect; }
    void SetClipRect(const QRect& AValue) { FClipRect = AValue; }
    // Draws ASource (all of it, or ASrcRect of it) with its top-left corner at (AX, AY), without scaling, clipped
    // to ClipRect().
    void Draw(int AX, int AY, const TBitmap32& ASource);
    void Draw(int AX, int AY, const QRect& ASrcRect, const TBitmap32& ASource);
    // Draws ASrcRect of ASource stretched over ADstRect of this bitmap, through ASource's resampler; clipped to
    // this bitmap. ASrcRect may reach outside ASource: what shows there follows the resampler's pixel-access mode
    // (edge pixels repeated, tiles, or transparency). When both rectangles have the same size and ASrcRect lies
    // inside ASource, the pixels are drawn as they are. Empty or inverted rectangles draw nothing.
    void Draw(const QRect& ADstRect, const QRect& ASrcRect, const TBitmap32& ASource);
    // All of ASource stretched over ADstRect.
    void Draw(const QRect& ADstRect, const TBitmap32& ASource) { Draw(ADstRect, ASource.BoundsRect(), ASource); }
    // Draws ASource through an affine transformation (source coordinates to these), through ASource's resampler:
    // every pixel of this bitmap whose centre maps back inside ASource (with pamTransparentEdge, inside ASource
    // widened by the resampler's sample radius, so edges fade out) takes the sample at that point. Nothing is drawn
    // for a transformation that cannot be inverted.
    void Transform(const TBitmap32& ASource, const TAffineTransformation& ATransformation);

    // Whole-bitmap operations that keep every pixel.
    void FlipHorz();
    void FlipVert();
    // Quarter turns count clockwise on screen, as the frame drawing expects (Rotate90 takes the top edge to the
    // right, Rotate270 to the left); width and height exchange. Affine rotations, by contrast, take positive angles
    // counter-clockwise.
    void Rotate90();
    void Rotate180();
    void Rotate270();
    // Every pixel's alpha set to AAlpha.
    void ResetAlpha(uint8_t AAlpha = 0xFF);

    // The dash pattern of outlines drawn on this bitmap (selection frames): colours stepped through along a line,
    // StippleStep colours a pixel, starting at StippleCounter.
    const std::vector<TColor32>& Stipple() const { return FStipple; }
    void SetStipple(const std::vector<TColor32>& APattern) { FStipple = APattern; }
    float StippleCounter() const { return FStippleCounter; }
    void SetStippleCounter(float AValue) { FStippleCounter = AValue; }
    float StippleStep() const { return FStippleStep; }
    void SetStippleStep(float AValue) { FStippleStep = AValue; }

protected:
    // Called after the pixels changed size or were replaced (SetSize, Assign, SetImage, Delete, rotations).
    virtual void Resized() {}

private:
    // The pixels made AWidth x AHeight: kept when the bitmap owns pixels of that size, else new ones (AZeroed: all
    // 0, else not initialised); AMade says which. False when too large or when the memory could not be had.
    bool Reshape(int AWidth, int AHeight, bool AZeroed, bool& AMade);

    QImage FImage;
    TDrawMode FDrawMode = dmOpaque;
    TCombineMode FCombineMode = cmBlend;
    uint8_t FMasterAlpha = 0xFF;
    std::unique_ptr<TCustomResampler> FResampler;
    std::vector<TColor32> FStipple;
    float FStippleCounter = 0;
    float FStippleStep = 1;
    QRect FClipRect;
};
