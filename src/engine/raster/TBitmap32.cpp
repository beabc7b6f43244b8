#include "TBitmap32.h"
#include "ZelPixelMemory.h"

#include "GR32_Blend.h"
#include "GR32_Resamplers.h"
#include "TAffineTransformation.h"
#include "ZelParallel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TCustomResampler> DefaultResampler()
{
    return std::make_unique<TNearestResampler>();
}

// A rectangle as half-open 64-bit ranges, so that rectangles far outside the bitmaps cannot overflow.
struct TSpan2D {
    qint64 Left, Top, Right, Bottom;
    explicit TSpan2D(const QRect& ARect)
        : Left(ARect.left()), Top(ARect.top()), Right(qint64(ARect.right()) + 1), Bottom(qint64(ARect.bottom()) + 1)
    {
    }
    qint64 Width() const { return Right - Left; }
    qint64 Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

} // namespace

TBitmap32::TBitmap32() : FResampler(DefaultResampler()) {}

TBitmap32::TBitmap32(int AWidth, int AHeight, TColor32 AFill) : FResampler(DefaultResampler())
{
    SetSize(AWidth, AHeight, AFill);
}

TBitmap32::TBitmap32(const TBitmap32& AOther)
    : FImage(AOther.FImage), FDrawMode(AOther.FDrawMode), FCombineMode(AOther.FCombineMode),
      FMasterAlpha(AOther.FMasterAlpha), FResampler(AOther.FResampler->Clone())
{
}

TBitmap32& TBitmap32::operator=(const TBitmap32& AOther)
{
    if (this != &AOther)
        Assign(AOther);
    return *this;
}

TBitmap32::~TBitmap32() = default;

void TBitmap32::Assign(const TBitmap32& ASource)
{
    if (this == &ASource)
        return;
    FImage = ASource.FImage; // shared until one of the two is written
    FDrawMode = ASource.FDrawMode;
    FCombineMode = ASource.FCombineMode;
    FMasterAlpha = ASource.FMasterAlpha;
    FResampler = ASource.FResampler->Clone();
    Resized();
}

bool TBitmap32::Reshape(int AWidth, int AHeight, bool AZeroed, bool& AMade)
{
    AMade = false;
    const int w = std::max(AWidth, 0), h = std::max(AHeight, 0);
    if (qint64(w) * qint64(h) > MaxPixelCount) {
        FImage = QImage();
        Resized();
        return false;
    }
    bool ok = true;
    if (w == 0 || h == 0) {
        FImage = QImage();
    } else if (FImage.width() != w || FImage.height() != h || !FImage.isDetached()) {
        FImage = QImage(); // the old pixels go first, so the peak is one image, not two
        FImage = NewPixelImage(w, h, AZeroed);
        ok = !FImage.isNull();
        AMade = ok;
    }
    Resized();
    return ok;
}

bool TBitmap32::SetSize(int AWidth, int AHeight, TColor32 AFill)
{
    bool made = false;
    const bool ok = Reshape(AWidth, AHeight, AFill == 0, made);
    if (ok && !FImage.isNull() && !(made && AFill == 0))
        FImage.fill(uint(AFill));
    return ok;
}

bool TBitmap32::SetSizeForOverwrite(int AWidth, int AHeight)
{
    bool made = false;
    return Reshape(AWidth, AHeight, false, made);
}

void TBitmap32::Clear(TColor32 AColor)
{
    if (Empty())
        return;
    if (!FImage.isDetached())
        FImage = NewPixelImage(FImage.width(), FImage.height()); // no copy of pixels about to go
    FImage.fill(uint(AColor));
}

void TBitmap32::FillRect(const QRect& ARect, TColor32 AColor)
{
    const TSpan2D r(ARect);
    const qint64 left = std::max<qint64>(r.Left, 0), right = std::min<qint64>(r.Right, Width());
    const qint64 top = std::max<qint64>(r.Top, 0), bottom = std::min<qint64>(r.Bottom, Height());
    if (right <= left || bottom <= top)
        return;
    for (qint64 y = top; y < bottom; ++y) {
        TColor32* line = ScanLine(int(y));
        std::fill(line + left, line + right, AColor);
    }
}

void TBitmap32::Delete()
{
    FImage = QImage();
    Resized();
}

TColor32* TBitmap32::Bits()
{
    return Empty() ? nullptr : reinterpret_cast<TColor32*>(FImage.bits());
}

const TColor32* TBitmap32::Bits() const
{
    return Empty() ? nullptr : reinterpret_cast<const TColor32*>(FImage.constBits());
}

TColor32* TBitmap32::ScanLine(int AY)
{
    return reinterpret_cast<TColor32*>(FImage.scanLine(AY));
}

const TColor32* TBitmap32::ScanLine(int AY) const
{
    return reinterpret_cast<const TColor32*>(FImage.constScanLine(AY));
}

TColor32 TBitmap32::Pixel(int AX, int AY) const
{
    return ScanLine(AY)[AX];
}

void TBitmap32::SetPixel(int AX, int AY, TColor32 AColor)
{
    ScanLine(AY)[AX] = AColor;
}

TColor32 TBitmap32::PixelS(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= Width() || AY >= Height())
        return 0;
    return Pixel(AX, AY);
}

void TBitmap32::SetPixelS(int AX, int AY, TColor32 AColor)
{
    if (AX < 0 || AY < 0 || AX >= Width() || AY >= Height())
        return;
    SetPixel(AX, AY, AColor);
}

void TBitmap32::SetImage(const QImage& AImage)
{
    if (AImage.isNull() || AImage.width() == 0 || AImage.height() == 0)
        FImage = QImage();
    else
        FImage = AImage.convertToFormat(QImage::Format_ARGB32);
    Resized();
}

void TBitmap32::SetResampler(std::unique_ptr<TCustomResampler> AResampler)
{
    FResampler = AResampler ? std::move(AResampler) : DefaultResampler();
}

void TBitmap32::Draw(int AX, int AY, const TBitmap32& ASource)
{
    Draw(AX, AY, ASource.BoundsRect(), ASource);
}

void TBitmap32::Draw(int AX, int AY, const QRect& ASrcRect, const TBitmap32& ASource)
{
    if (Empty() || ASource.Empty())
        return;
    if (ASource.FDrawMode == dmBlend && ASource.FMasterAlpha == 0)
        return;
    const TSpan2D requested(ASrcRect);
    if (requested.IsEmpty())
        return;
    // Destination = source + (dx, dy); clip the source to itself, then to where it lands in this bitmap.
    const qint64 dx = qint64(AX) - requested.Left, dy = qint64(AY) - requested.Top;
    const QRect clip = FClipRect.isEmpty() ? BoundsRect() : FClipRect.intersected(BoundsRect());
    if (clip.isEmpty())
        return;
    const qint64 clipLeft = clip.left(), clipTop = clip.top();
    const qint64 clipRight = qint64(clip.left()) + clip.width(), clipBottom = qint64(clip.top()) + clip.height();
    const qint64 left = std::max({requested.Left, qint64(0), clipLeft - dx});
    const qint64 right = std::min({requested.Right, qint64(ASource.Width()), clipRight - dx});
    const qint64 top = std::max({requested.Top, qint64(0), clipTop - dy});
    const qint64 bottom = std::min({requested.Bottom, qint64(ASource.Height()), clipBottom - dy});
    if (right <= left || bottom <= top)
        return;
    // Read through a second reference to the source pixels: when the source is this bitmap, the first write makes
    // this bitmap's pixels a copy and the reads still see the untouched original.
    const QImage pixels = ASource.FImage;
    const int count = int(right - left);
    for (qint64 y = top; y < bottom; ++y) {
        const TColor32* src = reinterpret_cast<const TColor32*>(pixels.constScanLine(int(y))) + left;
        TColor32* dst = ScanLine(int(y + dy)) + (left + dx);
        CombineLine(src, dst, count, ASource.FDrawMode, ASource.FCombineMode, ASource.FMasterAlpha);
    }
}

void TBitmap32::Draw(const QRect& ADstRect, const QRect& ASrcRect, const TBitmap32& ASource)
{
    if (Empty() || ASource.Empty())
        return;
    const TSpan2D dst(ADstRect), src(ASrcRect);
    if (dst.IsEmpty() || src.IsEmpty())
        return;
    // Same size and a window inside the source: nothing to resample, and nothing outside the source to read.
    if (dst.Width() == src.Width() && dst.Height() == src.Height() && src.Left >= 0 && src.Top >= 0 &&
        src.Right <= ASource.Width() && src.Bottom <= ASource.Height()) {
        Draw(ADstRect.left(), ADstRect.top(), ASrcRect, ASource);
        return;
    }
    ASource.FResampler->Resample(*this, ADstRect, ASource, ASrcRect);
}

void TBitmap32::Transform(const TBitmap32& ASource, const TAffineTransformation& ATransformation)
{
    if (Empty() || ASource.Empty())
        return;
    if (&ASource == this) {
        const TBitmap32 copy(ASource);
        Transform(copy, ATransformation);
        return;
    }
    if (ASource.FDrawMode == dmBlend && ASource.FMasterAlpha == 0)
        return;
    bool invertible = false;
    const QTransform inverse = ATransformation.Matrix().inverted(&invertible);
    if (!invertible)
        return;
    const TCustomResampler& resampler = *ASource.FResampler;
    // The area sampled: the source, widened where transparent edges are to fade out.
    const double reach = resampler.PixelAccessMode() == pamTransparentEdge ? resampler.SampleRadius() : 0.0;
    const double lo = -reach, hiX = ASource.Width() + reach, hiY = ASource.Height() + reach;
    const QRectF bounds = ATransformation.TransformBounds(QRectF(lo, lo, hiX - lo, hiY - lo));
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.right()) || !std::isfinite(bounds.top()) ||
        !std::isfinite(bounds.bottom()))
        return;
    const int x0 = int(std::clamp(std::floor(bounds.left()), 0.0, double(Width())));
    const int x1 = int(std::clamp(std::ceil(bounds.right()), 0.0, double(Width())));
    const int y0 = int(std::clamp(std::floor(bounds.top()), 0.0, double(Height())));
    const int y1 = int(std::clamp(std::ceil(bounds.bottom()), 0.0, double(Height())));
    if (x1 <= x0 || y1 <= y0)
        return;

    // Destination pixel (x, y) samples the source at the inverse image of its centre; along a row that point moves
    // by (m11, m12) of the inverse per pixel. The pixels whose point lies in the area form one run per row (the
    // area is convex); that run is sampled in one call.
    const double du = inverse.m11(), dv = inverse.m12();
    const auto sourceAt = [&](int AX, double ACy, double& AU, double& AV) {
        const double cx = AX + 0.5;
        AU = inverse.m11() * cx + inverse.m21() * ACy + inverse.dx();
        AV = inverse.m12() * cx + inverse.m22() * ACy + inverse.dy();
    };
    const auto inside = [&](int AX, double ACy) {
        double u, v;
        sourceAt(AX, ACy, u, v);
        return u >= lo && u < hiX && v >= lo && v < hiY;
    };
    // Rows are independent, so bands of them run side by side; the pixels are detached once here and the bands
    // only write through plain pointers.
    TColor32* bits = Bits();
    const qsizetype stride = FImage.bytesPerLine() / qsizetype(sizeof(TColor32));
    ZelParallelFor(y1 - y0, int64_t(x1 - x0) * (y1 - y0) * 8, [&](int AFirst, int ALast) {
        std::vector<TColor32> line(static_cast<size_t>(x1 - x0));
        for (int y = y0 + AFirst; y <= y0 + ALast; ++y) {
            const double cy = y + 0.5;
            int first = x0;
            while (first < x1 && !inside(first, cy))
                ++first;
            if (first == x1)
                continue;
            int last = x1 - 1;
            while (last > first && !inside(last, cy))
                --last;
            const int count = last - first + 1;
            double u, v;
            sourceAt(first, cy, u, v);
            resampler.GetSampleLine(ASource, u, v, du, dv, count, line.data());
            CombineLine(line.data(), bits + stride * y + first, count, ASource.FDrawMode, ASource.FCombineMode,
                        ASource.FMasterAlpha);
        }
    });
}

void TBitmap32::FlipHorz()
{
    for (int y = 0; y < Height(); ++y) {
        TColor32* line = ScanLine(y);
        std::reverse(line, line + Width());
    }
}

void TBitmap32::FlipVert()
{
    const int w = Width();
    for (int top = 0, bottom = Height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(ScanLine(top), ScanLine(top) + w, ScanLine(bottom));
}

void TBitmap32::Rotate90()
{
    if (Empty())
        return;
    // Clockwise: the old pixel (x, y) lands at (H - 1 - y, x).
    const int w = Width(), h = Height();
    QImage turned = NewPixelImage(h, w);
    if (turned.isNull())
        return;
    TColor32* dst = reinterpret_cast<TColor32*>(turned.bits()); // rows of h pixels, no padding in this format
    for (int y = 0; y < h; ++y) {
        const TColor32* src = std::as_const(*this).ScanLine(y);
        const int nx = h - 1 - y;
        for (int x = 0; x < w; ++x)
            dst[size_t(x) * size_t(h) + size_t(nx)] = src[x];
    }
    FImage = std::move(turned);
    Resized();
}

void TBitmap32::Rotate180()
{
    if (Empty())
        return;
    FlipVert();
    FlipHorz();
    Resized();
}

void TBitmap32::Rotate270()
{
    if (Empty())
        return;
    // Counter-clockwise: the old pixel (x, y) lands at (y, W - 1 - x).
    const int w = Width(), h = Height();
    QImage turned = NewPixelImage(h, w);
    if (turned.isNull())
        return;
    TColor32* dst = reinterpret_cast<TColor32*>(turned.bits());
    for (int y = 0; y < h; ++y) {
        const TColor32* src = std::as_const(*this).ScanLine(y);
        for (int x = 0; x < w; ++x)
            dst[size_t(w - 1 - x) * size_t(h) + size_t(y)] = src[x];
    }
    FImage = std::move(turned);
    Resized();
}

void TBitmap32::ResetAlpha(uint8_t AAlpha)
{
    const TColor32 alpha = TColor32(AAlpha) << 24;
    for (int y = 0; y < Height(); ++y) {
        TColor32* line = ScanLine(y);
        for (int x = 0; x < Width(); ++x)
            line[x] = (line[x] & 0x00FFFFFFu) | alpha;
    }
}
