#pragma once

#include <cstdint>

// The engine's base unit: the units and orientation of page formats, and the conversions and size fitting that turn
// a page format (or any size in a unit of length) into pixels. Every page, layer-location and print-size conversion
// goes through ConvertUnits, every proportional fit through FitSize or FitSizeF, so the whole program rounds alike.

// Unit of a page's width and height; stored in files as its ordinal.
enum TGR32_PageFormatUnits : uint8_t {
    pfuPx = 0,   // pixels
    pfuMm = 1,   // millimetres
    pfuCm = 2,   // centimetres
    pfuInch = 3, // inches
};

// pfoPortrait exchanges the width and height of a page's effective size; stored in files as its ordinal.
enum TGR32_PageFormatOrientation : uint8_t {
    pfoLandscape = 0,
    pfoPortrait = 1,
};

// Whether an ordinal read from a file names a member of the enumeration.
constexpr bool IsPageFormatUnits(int64_t AOrdinal)
{
    return AOrdinal >= pfuPx && AOrdinal <= pfuInch;
}
constexpr bool IsPageFormatOrientation(int64_t AOrdinal)
{
    return AOrdinal >= pfoLandscape && AOrdinal <= pfoPortrait;
}

// AValue in AFrom units at ADpiFrom dots per inch, expressed in ATo units at ADpiTo. The value goes through inches:
// pixels are divided by ADpiFrom, millimetres multiplied by 0.0393700787, centimetres by 0.393700787; inches (and
// any ordinal outside the enumeration) stay. From inches, pixels are round(inches × ADpiTo), a whole number rounded
// to nearest with halves to even; millimetres are inches × 25.4, centimetres inches × 2.54, inches stay.
// The resolutions only matter on the pixel sides. A resolution of 0 is not guarded here: IEEE arithmetic gives an
// infinite or NaN inch value and NaN rounds to 0 pixels; callers that hold user data (TGR32_PageFormat) keep their
// resolutions positive and clamp what they allocate.
float ConvertUnits(TGR32_PageFormatUnits AFrom, TGR32_PageFormatUnits ATo, float AValue, float ADpiFrom, float ADpiTo);
// The same resolution on both sides.
float ConvertUnits(TGR32_PageFormatUnits AFrom, TGR32_PageFormatUnits ATo, float AValue, float ADpi);

// Fits a source size into a box of AMaxW × AMaxH. AW and AH start as the box and are returned so when any of the
// four sizes is below 1.
// - Mode 0, fit inside keeping the proportions: the longer source side (the height when the sides are equal) is
//   scaled to the box, and when the other side then exceeds the box, both are scaled down once more by it.
// - Mode 1, fill the longer side of the box (the height when the box is square): the result may exceed the box.
// - Any other mode returns the box.
// Scale factors are 32-bit floats and every multiplication is rounded to nearest with halves to even; results
// beyond the int range saturate.
void FitSize(int& AW, int& AH, int AMaxW, int AMaxH, int ASrcW, int ASrcH, int AMode);
// The same rules on floats without rounding. AW and AH start as the box and stay so when any size is not above 0
// (NaN included). Mode 0 scales again only when a side strictly exceeds the box.
void FitSizeF(float& AW, float& AH, int AMode, float AMaxW, float AMaxH, float ASrcW, float ASrcH);
