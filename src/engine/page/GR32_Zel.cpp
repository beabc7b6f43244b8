/*
 * Converts lengths between pixels, millimetres, centimetres and inches by way of inches, and fits
 * a source size into a box in int or float form. Only the pixel side of a conversion and the int
 * fit round, both to nearest with halves to even.
 */
#include "GR32_Zel.h"

#include "ZelValues.h"

#include <algorithm>
#include <climits>

namespace {

constexpr double InchPerMm = 0.0393700787;
constexpr double InchPerCm = 0.393700787;
constexpr double MmPerInch = 25.4;
constexpr double CmPerInch = 2.54;

// round(AValue × AFactor) as an int: halves to even, saturating at the int range.
int RoundScaled(int AValue, float AFactor)
{
    // The product is taken in double; 5 × 0.5 = 2.5 rounds to 2 and 7 × 0.5 = 3.5 rounds to 4.
    const int64_t r = RoundHalfEven(double(AValue) * double(AFactor));
    return int(std::clamp<int64_t>(r, INT_MIN, INT_MAX));
}

} // namespace

float ConvertUnits(TGR32_PageFormatUnits AFrom, TGR32_PageFormatUnits ATo, float AValue, float ADpiFrom, float ADpiTo)
{
    double inches;
    switch (AFrom) {
    case pfuPx: inches = double(AValue) / double(ADpiFrom); break;
    case pfuMm: inches = double(AValue) * InchPerMm; break;
    case pfuCm: inches = double(AValue) * InchPerCm; break;
    // pfuInch and any other ordinal take the value as inches already.
    default: inches = AValue; break;
    }
    switch (ATo) {
    // 10 mm at 300 dpi: 0.393700787 inches × 300 = 118.11, rounded to 118 pixels.
    case pfuPx: return float(RoundHalfEven(inches * double(ADpiTo)));
    case pfuMm: return float(inches * MmPerInch);
    case pfuCm: return float(inches * CmPerInch);
    default: return float(inches);
    }
}

float ConvertUnits(TGR32_PageFormatUnits AFrom, TGR32_PageFormatUnits ATo, float AValue, float ADpi)
{
    return ConvertUnits(AFrom, ATo, AValue, ADpi, ADpi);
}

void FitSize(int& AW, int& AH, int AMaxW, int AMaxH, int ASrcW, int ASrcH, int AMode)
{
    AW = AMaxW;
    AH = AMaxH;
    if (AMaxW < 1 || AMaxH < 1 || ASrcW < 1 || ASrcH < 1)
        return;
    switch (AMode) {
    case 0:
        // Width 200 and height 100 in a 100 × 40 box: k = 0.5 gives 100 × 50, and 50 exceeds 40,
        // so k2 = 0.8 gives 80 × 40.
        if (ASrcW > ASrcH) {
            const float k = float(AMaxW) / float(ASrcW);
            AW = RoundScaled(ASrcW, k);
            AH = RoundScaled(ASrcH, k);
            if (AH > AMaxH) {
                const float k2 = float(AMaxH) / float(AH);
                AW = RoundScaled(AW, k2);
                AH = RoundScaled(AH, k2);
            }
        } else {
            const float k = float(AMaxH) / float(ASrcH);
            AW = RoundScaled(ASrcW, k);
            AH = RoundScaled(ASrcH, k);
            if (AW > AMaxW) {
                const float k2 = float(AMaxW) / float(AW);
                AW = RoundScaled(AW, k2);
                AH = RoundScaled(AH, k2);
            }
        }
        break;
    case 1: {
        // The factor follows the box's shape, not the source's: a 100 × 50 box and a 10 × 20
        // source give k = 10 and a result of 100 × 200.
        const float k = AMaxW > AMaxH ? float(AMaxW) / float(ASrcW) : float(AMaxH) / float(ASrcH);
        AW = RoundScaled(ASrcW, k);
        AH = RoundScaled(ASrcH, k);
        break;
    }
    default: break;
    }
}

void FitSizeF(float& AW, float& AH, int AMode, float AMaxW, float AMaxH, float ASrcW, float ASrcH)
{
    AW = AMaxW;
    AH = AMaxH;
    // Written as negated comparisons so that a NaN, for which every comparison is false, also
    // returns the box.
    if (!(AMaxW > 0) || !(AMaxH > 0) || !(ASrcW > 0) || !(ASrcH > 0))
        return;
    switch (AMode) {
    case 0:
        if (ASrcW > ASrcH) {
            const float k = AMaxW / ASrcW;
            AW = ASrcW * k;
            AH = ASrcH * k;
            if (AH > AMaxH) {
                const float k2 = AMaxH / AH;
                AW = AW * k2;
                AH = AH * k2;
            }
        } else {
            const float k = AMaxH / ASrcH;
            AW = ASrcW * k;
            AH = ASrcH * k;
            if (AW > AMaxW) {
                const float k2 = AMaxW / AW;
                AW = AW * k2;
                AH = AH * k2;
            }
        }
        break;
    case 1: {
        const float k = AMaxW > AMaxH ? AMaxW / ASrcW : AMaxH / ASrcH;
        AW = ASrcW * k;
        AH = ASrcH * k;
        break;
    }
    default: break;
    }
}
