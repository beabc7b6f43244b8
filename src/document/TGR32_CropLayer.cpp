/*
 * Paints the crop overlay: the layer's adjusted location is rounded to whole pixels, normalised,
 * and passed to PaintCropShade as the rectangle to leave unshaded.
 */
#include "TGR32_CropLayer.h"

#include "GR32_ZelPictureCut.h"
#include "TBitmap32.h"
#include "ZelValues.h"

#include <algorithm>

void TGR32_CropLayer::Paint(TBitmap32& ABuffer)
{
    if (!Visible())
        return;
    const TFloatRect location = GetAdjustedLocation();
    // min and max first, so a mirrored location still gives a positive size. For example, Left 300
    // and Right 100 give left 100 and width 200.
    const int left = int(RoundHalfEven(std::min(location.Left, location.Right)));
    const int top = int(RoundHalfEven(std::min(location.Top, location.Bottom)));
    const int right = int(RoundHalfEven(std::max(location.Left, location.Right)));
    const int bottom = int(RoundHalfEven(std::max(location.Top, location.Bottom)));
    PaintCropShade(ABuffer, QRect(left, top, right - left, bottom - top));
}
