#include "GR32_ZelShadow.h"

#include "GR32_Blend.h"
#include "GR32_ResampleCore.h"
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

// The step a plane of APlaneW x APlaneH is blurred at (AStep 0: ShadowBlurStep), 1 when it is blurred whole.
int SilhouetteStep(int APlaneW, int APlaneH, double ARadius, int AStep)
{
    const int k = AStep > 0 ? AStep : ShadowBlurStep(ARadius);
    const int lowW = (APlaneW + k - 1) / k, lowH = (APlaneH + k - 1) / k;
    return k == 1 || lowW < 2 || lowH < 2 ? 1 : k;
}

// The silhouette blurred whole into APlane ((W + 2 AMargin) x (H + 2 AMargin) values, whatever they hold).
void FullSilhouette(const TBitmap32& ASource, int AMargin, double ARadius, uint8_t* APlane)
{
    const int w = ASource.Width(), h = ASource.Height();
    const int planeW = w + 2 * AMargin, planeH = h + 2 * AMargin;
    std::memset(APlane, 0, size_t(planeW) * size_t(planeH));
    for (int y = 0; y < h; ++y) {
        const TColor32* line = ASource.ScanLine(y);
        uint8_t* out = APlane + size_t(y + AMargin) * size_t(planeW) + size_t(AMargin);
        for (int x = 0; x < w; ++x)
            out[x] = AlphaComponent(line[x]);
    }
    BlurPlane(APlane, planeW, planeH, ARadius);
}

// The silhouette blurred shrunk by a step above 1, and stretched back one row of the plane at a time: only the
// shrunk plane is held, and a row comes out the same whenever it is asked for.
class TShrunkSilhouette
{
public:
    TShrunkSilhouette(const TBitmap32& ASource, int AMargin, double ARadius, int AStep);
    // Row AY of the plane (0 <= AY < plane height): its W + 2 AMargin values into AOut.
    void Row(int AY, uint8_t* AOut);

private:
    struct TTap {
        int I;
        float F;
    };
    int FPlaneW = 0, FLowW = 0;
    std::vector<uint8_t> FLow;
    std::vector<TTap> FTx, FTy;
    std::vector<float> FMixed;
};

TShrunkSilhouette::TShrunkSilhouette(const TBitmap32& ASource, int AMargin, double ARadius, int AStep)
    : FPlaneW(ASource.Width() + 2 * AMargin), FLowW((FPlaneW + AStep - 1) / AStep),
      FLow(size_t(FLowW) * size_t((ASource.Height() + 2 * AMargin + AStep - 1) / AStep))
{
    const int w = ASource.Width(), h = ASource.Height();
    const int planeW = FPlaneW, planeH = h + 2 * AMargin;
    const int k = AStep;
    const int lowW = FLowW, lowH = (planeH + k - 1) / k;

    // Averages of k x k blocks of the plane (beyond the picture it is 0), a row of blocks at a time.
    // A row's pixels are summed block by block in a register, rather than each added to its block's total in
    // memory, where every addition would wait for the one before.
    const uint64_t area = uint64_t(k) * uint64_t(k);
    std::vector<uint32_t> sums(static_cast<size_t>(lowW));
    uint8_t* low = FLow.data();
    for (int ly = 0; ly < lowH; ++ly) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y1 = std::min(h, (ly + 1) * k - AMargin);
        for (int y = std::max(0, ly * k - AMargin); y < y1; ++y) {
            const TColor32* line = ASource.ScanLine(y);
            int x = 0;
            for (int c = AMargin / k; x < w; ++c) {
                const int end = std::min(w, (c + 1) * k - AMargin);
                uint32_t sum = 0;
                for (; x < end; ++x)
                    sum += AlphaComponent(line[x]);
                sums[size_t(c)] += sum;
            }
        }
        uint8_t* out = low + size_t(ly) * size_t(lowW);
        for (int c = 0; c < lowW; ++c)
            out[c] = uint8_t((sums[size_t(c)] + area / 2) / area);
    }
    // The block averages and the linear stretch widen the blur by about k² / 12 and k² / 6 of variance; the shrunk
    // blur gives the rest.
    const double sigma = SigmaOfRadius(ARadius);
    const double lowSigma = std::sqrt(std::max(sigma * sigma - double(k) * k / 4, 1.0)) / k;
    BlurPlane(low, lowW, lowH, 2 * lowSigma);

    // Stretched back linearly between the blocks' centres.
    auto taps = [k](int ACount, int ALowCount) {
        std::vector<TTap> t(static_cast<size_t>(ACount));
        for (int i = 0; i < ACount; ++i) {
            const double u = std::clamp((i - (k - 1) / 2.0) / k, 0.0, double(ALowCount - 1));
            const int i0 = std::min(int(u), ALowCount - 2);
            t[size_t(i)] = {i0, float(u - i0)};
        }
        return t;
    };
    FTx = taps(planeW, lowW);
    FTy = taps(planeH, lowH);
    FMixed.resize(static_cast<size_t>(lowW));
}

void TShrunkSilhouette::Row(int AY, uint8_t* AOut)
{
    const uint8_t* r0 = FLow.data() + size_t(FTy[size_t(AY)].I) * size_t(FLowW);
    const uint8_t* r1 = r0 + FLowW;
    const float fy = FTy[size_t(AY)].F;
    float* mixed = FMixed.data();
    for (int i = 0; i < FLowW; ++i)
        mixed[i] = float(r0[i]) + (float(r1[i]) - float(r0[i])) * fy;
    for (int x = 0; x < FPlaneW; ++x) {
        const TTap t = FTx[size_t(x)];
        const float a = mixed[t.I], b = mixed[t.I + 1];
        AOut[x] = uint8_t(a + (b - a) * t.F + 0.5f);
    }
}

void SilhouetteInto(const TBitmap32& ASource, int AMargin, double ARadius, int AStep, uint8_t* APlane)
{
    const int planeW = ASource.Width() + 2 * AMargin, planeH = ASource.Height() + 2 * AMargin;
    const int k = SilhouetteStep(planeW, planeH, ARadius, AStep);
    if (k == 1) {
        FullSilhouette(ASource, AMargin, ARadius, APlane);
        return;
    }
    TShrunkSilhouette shrunk(ASource, AMargin, ARadius, k);
    for (int y = 0; y < planeH; ++y)
        shrunk.Row(y, APlane + size_t(y) * size_t(planeW));
}

// The canvas of MakeShadowImage made a row at a time, so that it can be stretched without being held whole: the
// picture (at ImageX(), ImageY()) over its shadow, transparent elsewhere.
class TShadowCanvas : public TResampleRows
{
public:
    TShadowCanvas() = default;
    TShadowCanvas(const TShadowCanvas&) = delete;
    TShadowCanvas& operator=(const TShadowCanvas&) = delete;
    ~TShadowCanvas() override { ShadowScratch.Trim(); }
    // Measures the canvas and blurs the silhouette; false when the canvas would be too large to address.
    bool Start(const TBitmap32& ASource, TColor32 AColor, int ADx, int ADy, double ARadius);
    int ImageX() const { return FImageX; }
    int ImageY() const { return FImageY; }
    // Row AY of the canvas: Width() pixels into AOut.
    void RowInto(int AY, TColor32* AOut);

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void ReadColumns(int, int) override {}
    const TColor32* Row(int AY) override
    {
        FRow.resize(size_t(FWidth));
        RowInto(AY, FRow.data());
        return FRow.data();
    }

private:
    const TBitmap32* FSource = nullptr;
    int FWidth = 0, FHeight = 0;
    int FImageX = 0, FImageY = 0;
    int FPlaneX = 0, FPlaneY = 0, FPlaneW = 0, FPlaneH = 0;
    TColor32 FRgb = 0;
    uint32_t FColorAlpha = 0;
    const uint8_t* FPlane = nullptr;            // the silhouette blurred whole, or
    std::unique_ptr<TShrunkSilhouette> FShrunk; // blurred shrunk
    std::vector<uint8_t> FPlaneRow;
    std::vector<TColor32> FRow;
};

bool TShadowCanvas::Start(const TBitmap32& ASource, TColor32 AColor, int ADx, int ADy, double ARadius)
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
    if (canvasW > INT32_MAX || canvasH > INT32_MAX)
        return false;
    FSource = &ASource;
    FWidth = int(canvasW);
    FHeight = int(canvasH);
    FImageX = int(-left);
    FImageY = int(-top);
    FRgb = AColor & 0x00FFFFFF;
    FColorAlpha = AlphaComponent(AColor);
    if (ASource.Empty())
        return true;
    // The blurred silhouette's rectangle, with room for the blur on every side.
    FPlaneW = w + 2 * e;
    FPlaneH = h + 2 * e;
    FPlaneX = FImageX + ADx - e;
    FPlaneY = FImageY + ADy - e;
    const int k = SilhouetteStep(FPlaneW, FPlaneH, ARadius, 0);
    if (k == 1) {
        uint8_t* plane = ShadowScratch.Get(size_t(FPlaneW) * size_t(FPlaneH));
        FullSilhouette(ASource, e, ARadius, plane);
        FPlane = plane;
    } else {
        FShrunk = std::make_unique<TShrunkSilhouette>(ASource, e, ARadius, k);
        FPlaneRow.resize(size_t(FPlaneW));
    }
    return true;
}

void TShadowCanvas::RowInto(int AY, TColor32* AOut)
{
    const int py = AY - FPlaneY;
    if ((!FPlane && !FShrunk) || py < 0 || py >= FPlaneH) {
        std::fill(AOut, AOut + FWidth, TColor32(0));
    } else {
        std::fill(AOut, AOut + FPlaneX, TColor32(0));
        std::fill(AOut + FPlaneX + FPlaneW, AOut + FWidth, TColor32(0));
        if (FShrunk)
            FShrunk->Row(py, FPlaneRow.data());
        const uint8_t* in = FShrunk ? FPlaneRow.data() : FPlane + size_t(py) * size_t(FPlaneW);
        // The shadow in its colour.
        TColor32* out = AOut + FPlaneX;
        for (int x = 0; x < FPlaneW; ++x) {
            const uint32_t alpha = (in[x] * FColorAlpha + 127) / 255;
            out[x] = alpha ? (alpha << 24 | FRgb) : 0;
        }
    }
    // The picture over it (exact source-over, as the shadow is itself transparent).
    const int iy = AY - FImageY;
    if (FSource && iy >= 0 && iy < FSource->Height())
        MergeLine(FSource->ScanLine(iy), AOut + FImageX, FSource->Width());
}

} // namespace

namespace {

// The whole canvas into AResult; false (and AResult untouched) when it can't be had.
bool MakeWholeCanvas(TShadowCanvas& ACanvas, TBitmap32& AResult)
{
    if (!AResult.SetSizeForOverwrite(ACanvas.Width(), ACanvas.Height()))
        return false;
    for (int y = 0; y < ACanvas.Height(); ++y)
        ACanvas.RowInto(y, AResult.ScanLine(y));
    return true;
}

} // namespace

bool MakeShadowImage(const TBitmap32& ASource, TBitmap32& AResult, TColor32 AColor, int ADx, int ADy, double ARadius,
                     int* AImageX, int* AImageY)
{
    TShadowCanvas canvas;
    if (!canvas.Start(ASource, AColor, ADx, ADy, ARadius) || !MakeWholeCanvas(canvas, AResult))
        return false;
    if (AImageX)
        *AImageX = canvas.ImageX();
    if (AImageY)
        *AImageY = canvas.ImageY();
    return true;
}

void DrawShadow(TBitmap32& ABitmap, TColor32 AColor, float ALength, float AAngle, float ASmooth, bool ASaveProportions)
{
    if (ABitmap.Empty())
        return;
    const int w = ABitmap.Width();
    const int h = ABitmap.Height();
    const TShadowGeometry geometry = ShadowGeometry(w, h, ALength, AAngle, ASmooth);
    // The canvas reads the bitmap's rows, so the bitmap changes only once the canvas is used up.
    TShadowCanvas canvas;
    if (!canvas.Start(ABitmap, AColor, geometry.Dx, geometry.Dy, geometry.Radius))
        return;
    if (!ASaveProportions && ABitmap.ClipRect().isEmpty() && (canvas.Width() != w || canvas.Height() != h)) {
        // Stretched over a new bitmap as its rows are made, the canvas is never held whole; the new pixels then
        // replace the bitmap's. A resampler that cannot read rows draws nothing and says so: the whole canvas is
        // made for it below (as it is for a canvas of the bitmap's own size, which is copied, not stretched).
        TBitmap32 stretched;
        if (!stretched.SetSizeForOverwrite(w, h))
            return;
        if (ABitmap.Resampler()->Resample(stretched, stretched.BoundsRect(), canvas, TResampleDraw{},
                                          QRect(0, 0, canvas.Width(), canvas.Height()))) {
            ABitmap.SetImage(stretched.Image());
            return;
        }
    }
    TBitmap32 result;
    result.SetResampler(ABitmap.Resampler()->Clone());
    result.SetDrawMode(dmOpaque);
    if (!MakeWholeCanvas(canvas, result))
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
