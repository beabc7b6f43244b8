#pragma once

#include "GR32.h"

#include <array>
#include <cstdint>
#include <vector>

class TBitmap32;

// Soft drop shadows of pictures: the picture's alpha silhouette in a colour, blurred, offset and laid behind it.
// DrawShadow is the shadow operation of the engine's bitmap; the other functions are its steps, open for tests and
// for callers that need the enlarged picture itself.

// Where a shadow falls for a W x H picture: g = (2W + 2H) / 100; the offset is (0, g * Length) turned by Angle
// degrees, (-g L sin(Angle), g L cos(Angle)), rounded to whole pixels (halves to even); the blur radius is
// g / 10 * Smooth. As a guard against absurd settings the offset is held within half of W + H on each axis and the
// radius within a quarter of W + H; values that are no numbers count as 0.
struct TShadowGeometry {
    double G = 0;
    int Dx = 0;
    int Dy = 0;
    double Radius = 0;
};
TShadowGeometry ShadowGeometry(int AWidth, int AHeight, float ALength, float AAngle, float ASmooth);

// The blur of a shadow radius is a Gaussian of standard deviation radius / 2, approximated by three box filters
// (see the .cpp). The widths of the three boxes, odd and at least 1, for a standard deviation.
std::array<int, 3> ShadowBoxWidths(double ASigma);
// How far the three boxes spread a single pixel on each side: the sum of their half-widths.
int ShadowBlurExtent(double ARadius);
// Blurs a plane of AWidth x AHeight alpha values (row after row) in place with the three boxes of ARadius, along
// rows and then along columns. Values beyond the plane count as 0, so a plane should leave ShadowBlurExtent(ARadius)
// pixels of room around what it blurs. Time is linear in the number of pixels whatever the radius.
void BlurShadowAlpha(std::vector<uint8_t>& APlane, int AWidth, int AHeight, double ARadius);

// The silhouette (alpha) of ASource blurred with ARadius, on a plane of (W + 2 AMargin) x (H + 2 AMargin) values
// with ASource's pixel (0, 0) at (AMargin, AMargin). With AStep 1 the plane is blurred at full size
// (BlurShadowAlpha); with a larger step it is blurred shrunk by that factor (averages of AStep x AStep blocks, with a
// radius that leaves out what the shrinking and the stretch back add) and stretched back linearly, which for a
// large radius looks the same and costs a fraction. AStep 0 takes ShadowBlurStep(ARadius).
std::vector<uint8_t> ShadowSilhouette(const TBitmap32& ASource, int AMargin, double ARadius, int AStep = 0);
// The step MakeShadowImage blurs at: 1 below a standard deviation of 8 pixels (where single pixels of the blur
// still show), else a sixth of the standard deviation and at least 2 (within 3 of 255 of the full-size blur).
int ShadowBlurStep(double ARadius);

// The picture with its shadow on a canvas grown so that both fit: the picture keeps its pixels at (AImageX, AImageY)
// of the result (both returned), the silhouette in AColor (its alpha scaled by AColor's alpha), blurred with
// ARadius, lies ADx, ADy off it and behind it; the canvas is transparent elsewhere. The picture is laid over the
// shadow with exact source-over on non-premultiplied colour. The result keeps the settings it had (resampler, draw
// mode); false (and the result untouched) when the canvas can't be had.
bool MakeShadowImage(const TBitmap32& ASource, TBitmap32& AResult, TColor32 AColor, int ADx, int ADy, double ARadius,
                     int* AImageX = nullptr, int* AImageY = nullptr);

// Gives ABitmap a soft shadow: nothing for an empty bitmap; otherwise the picture with its shadow (MakeShadowImage,
// with ShadowGeometry) replaces the bitmap's pixels.
// - Without ASaveProportions the result is stretched, opaquely, over the bitmap's unchanged W x H through a
//   resampler of the bitmap's kind.
// - With ASaveProportions the bitmap grows to keep its proportions around the unscaled result (rw x rh):
//   E = rw, F = round(E / u) with u = W / H; when F < rh then E = round(rh * u), F = rh; the bitmap becomes E x F,
//   transparent, and the result is copied opaquely with its top-left corner at ((E - rw) div 2, (F - rh) div 2).
// When the enlarged canvas can't be had the bitmap is left as it was.
void DrawShadow(TBitmap32& ABitmap, TColor32 AColor, float ALength, float AAngle, float ASmooth, bool ASaveProportions);
