#pragma once

#include "GR32.h"
#include "ZelGeometry.h"

#include <QRect>
#include <QSize>
#include <QSizeF>

class TBitmap32;
class TGR32_MultiShape;

// The image work of a photo slot (TGR32_PictureLayer) and of the crop overlay (TGR32_CropLayer), as free functions
// on plain values so that the layers only gather their fields and call them.
//
// Crop rectangles are fractions 0..1 of the photo's width and height; locations are page or canvas coordinates
// and may be mirrored (Left > Right or Top > Bottom).

// The crop window moved back inside the photo, keeping its width and height: a left or top below 0 moves it to 0,
// a right or bottom above 1 moves it back to end at 1. A side longer than 1 cannot keep its length and lie inside,
// so it becomes 0..1. (-0.2, 0, 0.8, 1) gives (0, 0, 1, 1).
TFloatRect NormalizeCropRect(const TFloatRect& ACrop);

// Auto crop: the largest window with the slot's proportions that fits inside the photo (FitSizeF mode 0), as
// fractions of the photo, centred where AOld's centre is, then normalised. APhoto is the photo's pixel size; an
// empty photo leaves AOld as it is. A slot without area gives the whole photo. ASlot's signs are ignored.
TFloatRect CenterCropRect(QSize APhoto, QSizeF ASlot, const TFloatRect& AOld);

// The slot fitted to its crop: the largest rectangle with the proportions of the photo's visible part (ACrop ×
// APhoto) that fits inside ALocation, with ALocation's centre and mirroring. ALocation is returned as it is when
// the photo or its visible part has no area.
TFloatRect CropLocationRect(QSize APhoto, const TFloatRect& ACrop, const TFloatRect& ALocation);

// The hand-cut mask on a slot image: the part AFigureCutRect of AMask (fractions of its size, rounded to pixels)
// stretched over the whole image through AMask's resampler; every image pixel keeps its colour and takes the
// smaller of its own alpha and the mask's. An empty image, an empty mask or a cut rectangle without pixels leaves
// the image as it is.
void PictureHandCutMask(TBitmap32& AImage, const TBitmap32& AMask, const TFloatRect& AFigureCutRect);

// The outline cut and contour of a slot image (w × h):
// 1. With the contour on, unit = min(w, h) / (k / 2), k = 130 for the hand-cut builder and 200 for the others, and
//    each side is inset by round(size × unit) pixels (halves to even; sizes below 0 count as 0). The image is
//    shrunk into the inner rectangle; the border around it takes the contour colour for the plain rectangle builder
//    (which ends the work: the border is its whole contour) and is transparent for the others.
// 2. A mask of the image's size is drawn from a copy of AShape (AShape itself is left alone: its setters record
//    history): inside in the fill marker $FF007F00, the contour band in the contour marker $FFFF0000, with the
//    contour switch from AContureEnable and the contour length (left + top + right + bottom) / 4 / 2.8. The hand-cut
//    builder fits its polygons into the inner rectangle; the others are built on the whole mask.
// 3. Per pixel, m the mask and p the image: m = 0 makes p transparent; inside (m's green byte is the fill marker's)
//    p keeps its colour with alpha min(alpha m, alpha p), and where m is not opaque and the contour is on, that
//    pixel is laid over the contour colour (source-over, MergeReg; over an opaque contour each colour channel
//    becomes contour × (1 − a/255) + p × a/255 and the pixel stays opaque); in the contour band (m's blue byte is the
//    contour marker's) p becomes the contour colour with m's alpha.
// The plain rectangle builder is TGR32_RectangleShape itself without rounded corners; its derived builders and a
// rounded rectangle are cut by their outline like any other shape. A shape without a builder is cut as the
// rectangle it is created with. An empty image is left alone.
void PictureShapeCut(TBitmap32& AImage, const TGR32_MultiShape& AShape, bool AContureEnable, int ALeft, int ATop,
                     int ARight, int ABottom, TColor32 AContureColor);

// The crop overlay: everything of ABuffer outside ARect darkened by half (opaque black drawn with master alpha 127
// over it), ARect itself untouched.
void PaintCropShade(TBitmap32& ABuffer, const QRect& ARect);
