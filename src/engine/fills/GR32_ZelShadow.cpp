#include "GR32_ZelShadow.h"

#include "GR32_Blend.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

// The blur.
//
// A shadow of radius R is blurred with a Gaussian of standard deviation s = R / 2 (R is about where the Gaussian
// has fallen to an eighth), approximated by three box filters applied one after the other along each axis. A box
// of odd width w = 2r + 1 has variance (w² - 1) / 12; three boxes add their variances, so three boxes of one width
// have s² = 3 (w² - 1) / 12, which gives the ideal width wi = sqrt(12 s² / 3 + 1). Widths must be odd to stay
// centred, so the boxes take the odd width wl at or below wi, or wu = wl + 2, and m of the three take wl where m
// makes the variances meet s² as closely as possible:
//     m (wl² - 1) / 12 + (3 - m) (wu² - 1) / 12 = s²   =>   m = (12 s² - 3 wl² - 12 wl - 9) / (-4 wl - 4).
// Each pass keeps a running sum of its window (add the value entering, subtract the one leaving), so a pass costs
// two additions and one multiplication per pixel whatever its width: the blur is linear in the number of pixels
// and independent of the radius. Rows are blurred one by one in place; columns with one running sum per column,
// walking the rows in order so that memory is read the way it lies.
//
// Three boxes spread a pixel over r1 + r2 + r3 pixels on each side and no further (about 3 s), and the blurred
// values keep the sum of the plane up to rounding of each pass to whole values.

namespace {

constexpr int BoxCount = 3;

double SigmaOfRadius(double ARadius)
{
    return ARadius > 0 ? ARadius / 2 : 0;
}

// One box pass of half-width AHalf over a line of ACount values, from AIn to AOut (two different lines). Widths are
// odd, so a mean never lies exactly halfway between two values and adding a half rounds it to the nearest.
void BoxPassLine(const uint8_t* AIn, uint8_t* AOut, int ACount, int AHalf, float AScale)
{
    uint32_t sum = 0;
    for (int k = 0; k <= AHalf && k < ACount; ++k)
        sum += AIn[k];
    for (int x = 0; x < ACount; ++x) {
        AOut[x] = uint8_t(float(sum) * AScale + 0.5f);
        if (x + AHalf + 1 < ACount)
            sum += AIn[x + AHalf + 1];
        if (x - AHalf >= 0)
            sum -= AIn[x - AHalf];
    }
}

// One box pass along the columns of a plane, from AIn to AOut, with one running sum per column.
void BoxPassColumns(const uint8_t* AIn, uint8_t* AOut, int AWidth, int AHeight, int AHalf, float AScale,
                    std::vector<uint32_t>& ASums)
{
    const size_t width = size_t(AWidth);
    ASums.assign(width, 0);
    uint32_t* sums = ASums.data();
    for (int k = 0; k <= AHalf && k < AHeight; ++k) {
        const uint8_t* row = AIn + size_t(k) * width;
        for (size_t x = 0; x < width; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < AHeight; ++y) {
        uint8_t* out = AOut + size_t(y) * width;
        for (size_t x = 0; x < width; ++x)
            out[x] = uint8_t(float(sums[x]) * AScale + 0.5f);
        if (y + AHalf + 1 < AHeight) {
            const uint8_t* entering = AIn + size_t(y + AHalf + 1) * width;
            for (size_t x = 0; x < width; ++x)
                sums[x] += entering[x];
        }
        if (y - AHalf >= 0) {
            const uint8_t* leaving = AIn + size_t(y - AHalf) * width;
            for (size_t x = 0; x < width; ++x)
                sums[x] -= leaving[x];
        }
    }
}

} // namespace

TShadowGeometry ShadowGeometry(int AWidth, int AHeight, float ALength, float AAngle, float ASmooth)
{
    TShadowGeometry geometry;
    const double perimeter = 2.0 * std::max(AWidth, 0) + 2.0 * std::max(AHeight, 0);
    geometry.G = perimeter / 100;
    const double length = std::isfinite(ALength) ? geometry.G * ALength : 0;
    const double angle = std::isfinite(AAngle) ? double(AAngle) * std::numbers::pi / 180 : 0;
    const double maxOffset = perimeter / 4;
    geometry.Dx = int(RoundHalfEven(std::clamp(-length * std::sin(angle), -maxOffset, maxOffset)));
    geometry.Dy = int(RoundHalfEven(std::clamp(length * std::cos(angle), -maxOffset, maxOffset)));
    const double radius = geometry.G / 10 * ASmooth;
    geometry.Radius = radius > 0 ? std::min(radius, perimeter / 8) : 0; // NaN too
    return geometry;
}

std::array<int, 3> ShadowBoxWidths(double ASigma)
{
    std::array<int, 3> widths{1, 1, 1};
    if (!(ASigma > 0))
        return widths;
    ASigma = std::min(ASigma, 1e6); // far beyond any picture; keeps the widths within int
    const double variance = ASigma * ASigma;
    const double ideal = std::sqrt(12 * variance / BoxCount + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const double m = (12 * variance - BoxCount * double(lower) * lower - 4.0 * BoxCount * lower - 3.0 * BoxCount) /
                     (-4.0 * lower - 4);
    const int narrow = int(std::clamp<int64_t>(RoundHalfEven(m), 0, BoxCount));
    for (int i = 0; i < BoxCount; ++i)
        widths[size_t(i)] = i < narrow ? lower : lower + 2;
    return widths;
}

int ShadowBlurExtent(double ARadius)
{
    int extent = 0;
    for (const int width : ShadowBoxWidths(SigmaOfRadius(ARadius)))
        extent += (width - 1) / 2;
    return extent;
}

namespace {

void BlurPlane(uint8_t* APlane, int AWidth, int AHeight, double ARadius)
{
    const std::array<int, 3> widths = ShadowBoxWidths(SigmaOfRadius(ARadius));
    if (widths == std::array<int, 3>{1, 1, 1})
        return;
    // Rows: each row goes through the three boxes in a small buffer that stays in the cache.
    const size_t width = static_cast<size_t>(AWidth);
    std::vector<uint8_t> a(width);
    std::vector<uint8_t> b(width);
    for (int y = 0; y < AHeight; ++y) {
        uint8_t* row = APlane + size_t(y) * width;
        BoxPassLine(row, a.data(), AWidth, (widths[0] - 1) / 2, 1.0f / float(widths[0]));
        BoxPassLine(a.data(), b.data(), AWidth, (widths[1] - 1) / 2, 1.0f / float(widths[1]));
        BoxPassLine(b.data(), row, AWidth, (widths[2] - 1) / 2, 1.0f / float(widths[2]));
    }
    // Columns: the three passes go back and forth between the plane and a second one.
    const size_t size = width * size_t(AHeight);
    std::vector<uint8_t> other(size);
    std::vector<uint32_t> sums;
    uint8_t* from = APlane;
    uint8_t* to = other.data();
    for (const int width : widths) {
        BoxPassColumns(from, to, AWidth, AHeight, (width - 1) / 2, 1.0f / float(width), sums);
        std::swap(from, to);
    }
    if (from != APlane)
        std::copy(other.begin(), other.end(), APlane);
}

// The plane of a thread's last shadow, kept for the next one: a page painted for output makes a shadow for layer
// after layer, and a fresh plane for each would be cleared and faulted in page by page every time. A plane above
// KeepBytes is given back once its shadow is made.
class TShadowScratch
{
public:
    static constexpr size_t KeepBytes = size_t(8) << 20;

    uint8_t* Get(size_t ASize)
    {
        if (ASize > FSize) {
            FData.reset();
            FData.reset(new uint8_t[ASize]);
            FSize = ASize;
        }
        return FData.get();
    }
    void Trim()
    {
        if (FSize > KeepBytes) {
            FData.reset();
            FSize = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> FData;
    size_t FSize = 0;
};

thread_local TShadowScratch ShadowScratch;

// ShadowSilhouette into APlane, which holds (W + 2 AMargin) x (H + 2 AMargin) values whatever they are.
void SilhouetteInto(const TBitmap32& ASource, int AMargin, double ARadius, int AStep, uint8_t* APlane);

} // namespace

void BlurShadowAlpha(std::vector<uint8_t>& APlane, int AWidth, int AHeight, double ARadius)
{
    if (AWidth <= 0 || AHeight <= 0 || APlane.size() < size_t(AWidth) * size_t(AHeight))
        return;
    BlurPlane(APlane.data(), AWidth, AHeight, ARadius);
}

int ShadowBlurStep(double ARadius)
{
    const double sigma = SigmaOfRadius(ARadius);
    return sigma >= 8 ? std::max(2, int(std::min(sigma / 6, 1e6))) : 1;
}

std::vector<uint8_t> ShadowSilhouette(const TBitmap32& ASource, int AMargin, double ARadius, int AStep)
{
    std::vector<uint8_t> plane(size_t(ASource.Width() + 2 * AMargin) * size_t(ASource.Height() + 2 * AMargin));
    SilhouetteInto(ASource, AMargin, ARadius, AStep, plane.data());
    return plane;
}

namespace {

void SilhouetteInto(const TBitmap32& ASource, int AMargin, double ARadius, int AStep, uint8_t* APlane)
{
    const int w = ASource.Width(), h = ASource.Height();
    const int planeW = w + 2 * AMargin, planeH = h + 2 * AMargin;
    const int k = AStep > 0 ? AStep : ShadowBlurStep(ARadius);
    const int lowW = (planeW + k - 1) / k, lowH = (planeH + k - 1) / k;
    if (k == 1 || lowW < 2 || lowH < 2) {
        std::memset(APlane, 0, size_t(planeW) * size_t(planeH));
        for (int y = 0; y < h; ++y) {
            const TColor32* line = ASource.ScanLine(y);
            uint8_t* out = APlane + size_t(y + AMargin) * size_t(planeW) + size_t(AMargin);
            for (int x = 0; x < w; ++x)
                out[x] = AlphaComponent(line[x]);
        }
        BlurPlane(APlane, planeW, planeH, ARadius);
        return;
    }

    // Averages of k x k blocks of the plane (beyond the picture it is 0).
    // A row's pixels are summed block by block in a register, rather than each added to its block's total in
    // memory, where every addition would wait for the one before.
    std::vector<uint32_t> sums(size_t(lowW) * size_t(lowH), 0);
    for (int y = 0; y < h; ++y) {
        const TColor32* line = ASource.ScanLine(y);
        uint32_t* row = sums.data() + size_t((y + AMargin) / k) * size_t(lowW);
        int x = 0;
        for (int c = AMargin / k; x < w; ++c) {
            const int end = std::min(w, (c + 1) * k - AMargin);
            uint32_t sum = 0;
            for (; x < end; ++x)
                sum += AlphaComponent(line[x]);
            row[c] += sum;
        }
    }
    const uint64_t area = uint64_t(k) * uint64_t(k);
    std::vector<uint8_t> low(sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
        low[i] = uint8_t((sums[i] + area / 2) / area);
    // The block averages and the linear stretch widen the blur by about k² / 12 and k² / 6 of variance; the shrunk
    // blur gives the rest.
    const double sigma = SigmaOfRadius(ARadius);
    const double lowSigma = std::sqrt(std::max(sigma * sigma - double(k) * k / 4, 1.0)) / k;
    BlurPlane(low.data(), lowW, lowH, 2 * lowSigma);

    // Stretched back linearly between the blocks' centres.
    struct TTap {
        int I;
        float F;
    };
    auto taps = [k](int ACount, int ALowCount) {
        std::vector<TTap> t(static_cast<size_t>(ACount));
        for (int i = 0; i < ACount; ++i) {
            const double u = std::clamp((i - (k - 1) / 2.0) / k, 0.0, double(ALowCount - 1));
            const int i0 = std::min(int(u), ALowCount - 2);
            t[size_t(i)] = {i0, float(u - i0)};
        }
        return t;
    };
    const std::vector<TTap> tx = taps(planeW, lowW), ty = taps(planeH, lowH);
    // Every value of the plane is written here.
    std::vector<float> mixed(static_cast<size_t>(lowW));
    for (int y = 0; y < planeH; ++y) {
        const uint8_t* r0 = low.data() + size_t(ty[size_t(y)].I) * size_t(lowW);
        const uint8_t* r1 = r0 + lowW;
        const float fy = ty[size_t(y)].F;
        for (int i = 0; i < lowW; ++i)
            mixed[size_t(i)] = float(r0[i]) + (float(r1[i]) - float(r0[i])) * fy;
        uint8_t* out = APlane + size_t(y) * size_t(planeW);
        for (int x = 0; x < planeW; ++x) {
            const TTap t = tx[size_t(x)];
            const float a = mixed[size_t(t.I)], b = mixed[size_t(t.I) + 1];
            out[x] = uint8_t(a + (b - a) * t.F + 0.5f);
        }
    }
}

} // namespace

bool MakeShadowImage(const TBitmap32& ASource, TBitmap32& AResult, TColor32 AColor, int ADx, int ADy, double ARadius,
                     int* AImageX, int* AImageY)
{
    const int w = ASource.Width();
    const int h = ASource.Height();
    const int e = ShadowBlurExtent(ARadius);
    // The canvas spans the picture (0, 0, w, h) and the blurred shadow (ADx - e, ADy - e, ADx + w + e, ADy + h + e).
    const int64_t left = std::min<int64_t>(0, int64_t(ADx) - e);
    const int64_t top = std::min<int64_t>(0, int64_t(ADy) - e);
    const int64_t right = std::max<int64_t>(w, int64_t(ADx) + w + e);
    const int64_t bottom = std::max<int64_t>(h, int64_t(ADy) + h + e);
    const int64_t canvasW = right - left;
    const int64_t canvasH = bottom - top;
    if (canvasW > INT32_MAX || canvasH > INT32_MAX || !AResult.SetSizeForOverwrite(int(canvasW), int(canvasH)))
        return false;
    const int imageX = int(-left);
    const int imageY = int(-top);
    if (AImageX)
        *AImageX = imageX;
    if (AImageY)
        *AImageY = imageY;
    // The blurred shadow's rectangle is written whole below; only the rest of the canvas starts transparent.
    const int planeW = w + 2 * e;
    const int planeH = h + 2 * e;
    const int planeX = imageX + ADx - e;
    const int planeY = imageY + ADy - e;
    if (ASource.Empty()) {
        AResult.Clear(0);
        return true;
    }
    const int cw = AResult.Width(), ch = AResult.Height();
    AResult.FillRect(QRect(0, 0, cw, planeY), 0);
    AResult.FillRect(QRect(0, planeY + planeH, cw, ch - planeY - planeH), 0);
    AResult.FillRect(QRect(0, planeY, planeX, planeH), 0);
    AResult.FillRect(QRect(planeX + planeW, planeY, cw - planeX - planeW, planeH), 0);

    // The silhouette with room for the blur on every side.
    uint8_t* plane = ShadowScratch.Get(size_t(planeW) * size_t(planeH));
    SilhouetteInto(ASource, e, ARadius, 0, plane);

    // The shadow in its colour, then the picture over it (exact source-over, as the shadow is itself transparent).
    const TColor32 rgb = AColor & 0x00FFFFFF;
    const uint32_t colorAlpha = AlphaComponent(AColor);
    for (int y = 0; y < planeH; ++y) {
        TColor32* out = AResult.ScanLine(planeY + y) + planeX;
        const uint8_t* in = plane + size_t(y) * size_t(planeW);
        for (int x = 0; x < planeW; ++x) {
            const uint32_t alpha = (in[x] * colorAlpha + 127) / 255;
            out[x] = alpha ? (alpha << 24 | rgb) : 0;
        }
    }
    ShadowScratch.Trim();
    for (int y = 0; y < h; ++y) {
        const TColor32* in = ASource.ScanLine(y);
        TColor32* out = AResult.ScanLine(imageY + y) + imageX;
        MergeLine(in, out, w);
    }
    return true;
}

void DrawShadow(TBitmap32& ABitmap, TColor32 AColor, float ALength, float AAngle, float ASmooth, bool ASaveProportions)
{
    if (ABitmap.Empty())
        return;
    const int w = ABitmap.Width();
    const int h = ABitmap.Height();
    const TShadowGeometry geometry = ShadowGeometry(w, h, ALength, AAngle, ASmooth);
    TBitmap32 result;
    result.SetResampler(ABitmap.Resampler()->Clone());
    result.SetDrawMode(dmOpaque);
    if (!MakeShadowImage(ABitmap, result, AColor, geometry.Dx, geometry.Dy, geometry.Radius))
        return;
    const int rw = result.Width();
    const int rh = result.Height();
    if (!ASaveProportions) {
        // Drawn opaque over the whole bitmap, the result replaces every pixel (a clip rectangle would keep some).
        if (ABitmap.ClipRect().isEmpty())
            ABitmap.SetSizeForOverwrite(w, h);
        else
            ABitmap.Clear(0);
        ABitmap.Draw(ABitmap.BoundsRect(), result.BoundsRect(), result);
        return;
    }
    const double u = double(w) / double(h);
    int64_t e = rw;
    int64_t f = RoundHalfEven(double(e) / u);
    if (f < rh) {
        e = RoundHalfEven(double(rh) * u);
        f = rh;
    }
    if (e > INT32_MAX || f > INT32_MAX || !ABitmap.SetSize(int(e), int(f), 0))
        return;
    ABitmap.Draw(int((e - rw) / 2), int((f - rh) / 2), result);
}
