#include "GR32_ZelPictureCut.h"

#include "GR32_Blend.h"
#include "GR32_Zel.h"
#include "TBitmap32.h"
#include "TGR32_MultiShape.h"
#include "TGR32_ShapeBuilders.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// The colours the outline mask is drawn in. The mask's edge pixels come out of anti-aliased painting, whose
// premultiplied-to-straight conversion may round a channel one step up or down depending on the code path the
// machine takes, so the two are told apart by the red byte alone: the fill marker has none, which stays exactly 0 at
// any coverage, while the contour marker's red is its full coverage, never 0 where the pixel is painted. Comparing
// the green byte with 0x7F instead turned the photo's anti-aliased rim into contour on some machines.
constexpr TColor32 FillMarker = 0xFF007F00;
constexpr TColor32 ContureMarker = 0xFFFF0000;
static_assert(RedComponent(FillMarker) == 0 && RedComponent(ContureMarker) != 0);

bool IsFillMarker(TColor32 AMaskPixel)
{
    return RedComponent(AMaskPixel) == 0;
}

// One side of the crop window moved back inside 0..1 keeping its length (or made 0..1 when it is longer).
void NormalizeSide(float& ALow, float& AHigh)
{
    const float size = AHigh - ALow;
    if (size > 1) {
        ALow = 0;
        AHigh = 1;
        return;
    }
    if (ALow < 0) {
        ALow = 0;
        AHigh = size;
    }
    if (AHigh > 1) {
        AHigh = 1;
        ALow = 1 - size;
    }
}

// The plain rectangle, whose contour is the border round the shrunk image and needs no mask.
bool IsPlainRectangle(const TGR32_Shape& AShape)
{
    const TGR32_ShapeBuilder* builder = AShape.Builder();
    if (!builder)
        return true;
    return typeid(*builder) == typeid(TGR32_RectangleShape) &&
           !static_cast<const TGR32_RectangleShape*>(builder)->Rounded();
}

} // namespace

TFloatRect NormalizeCropRect(const TFloatRect& ACrop)
{
    TFloatRect r = ACrop;
    NormalizeSide(r.Left, r.Right);
    NormalizeSide(r.Top, r.Bottom);
    return r;
}

TFloatRect CenterCropRect(QSize APhoto, QSizeF ASlot, const TFloatRect& AOld)
{
    if (APhoto.width() <= 0 || APhoto.height() <= 0)
        return AOld;
    const float pw = float(APhoto.width()), ph = float(APhoto.height());
    float w = 0, h = 0;
    // A slot without area leaves the box, the whole photo.
    FitSizeF(w, h, 0, pw, ph, float(std::fabs(ASlot.width())), float(std::fabs(ASlot.height())));
    const double fw = double(w) / pw, fh = double(h) / ph;
    const TFloatPoint c = AOld.Center();
    return NormalizeCropRect({float(c.X - fw / 2), float(c.Y - fh / 2), float(c.X + fw / 2), float(c.Y + fh / 2)});
}

TFloatRect CropLocationRect(QSize APhoto, const TFloatRect& ACrop, const TFloatRect& ALocation)
{
    const double vw = std::fabs(double(ACrop.Width())) * APhoto.width();
    const double vh = std::fabs(double(ACrop.Height())) * APhoto.height();
    const double lw = std::fabs(double(ALocation.Width())), lh = std::fabs(double(ALocation.Height()));
    if (!(vw > 0) || !(vh > 0) || !(lw > 0) || !(lh > 0))
        return ALocation;
    float w = 0, h = 0;
    FitSizeF(w, h, 0, float(lw), float(lh), float(vw), float(vh));
    // Half sizes carry the sign of each axis, so a mirrored location stays mirrored.
    const double hw = ALocation.Right >= ALocation.Left ? w / 2.0 : -w / 2.0;
    const double hh = ALocation.Bottom >= ALocation.Top ? h / 2.0 : -h / 2.0;
    const double cx = (double(ALocation.Left) + ALocation.Right) / 2;
    const double cy = (double(ALocation.Top) + ALocation.Bottom) / 2;
    return {float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh)};
}

void PictureHandCutMask(TBitmap32& AImage, const TBitmap32& AMask, const TFloatRect& AFigureCutRect)
{
    // Guard: with nothing to cut by (a mask that did not load, or a window without pixels) the photo stays whole
    // rather than vanishing.
    if (AImage.Empty() || AMask.Empty())
        return;
    const int l = int(RoundHalfEven(double(AFigureCutRect.Left) * AMask.Width()));
    const int t = int(RoundHalfEven(double(AFigureCutRect.Top) * AMask.Height()));
    const int r = int(RoundHalfEven(double(AFigureCutRect.Right) * AMask.Width()));
    const int b = int(RoundHalfEven(double(AFigureCutRect.Bottom) * AMask.Height()));
    if (r <= l || b <= t)
        return;
    const int w = AImage.Width(), h = AImage.Height();
    TBitmap32 stretched(w, h, 0);
    stretched.Draw(stretched.BoundsRect(), QRect(QPoint(l, t), QSize(r - l, b - t)), AMask);
    for (int y = 0; y < h; ++y) {
        TColor32* p = AImage.ScanLine(y);
        const TColor32* m = stretched.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t a = std::min(m[x] >> 24, p[x] >> 24);
            p[x] = (p[x] & 0x00FFFFFF) | a << 24;
        }
    }
}

void PictureShapeCut(TBitmap32& AImage, const TGR32_MultiShape& AShape, bool AContureEnable, int ALeft, int ATop,
                     int ARight, int ABottom, TColor32 AContureColor)
{
    if (AImage.Empty())
        return;
    const int w = AImage.Width(), h = AImage.Height();
    // Guard: a negative width would push the image out over its own edges; it counts as no contour on that side.
    ALeft = std::max(ALeft, 0);
    ATop = std::max(ATop, 0);
    ARight = std::max(ARight, 0);
    ABottom = std::max(ABottom, 0);
    const bool plainRectangle = IsPlainRectangle(AShape);

    // 1. The image shrunk into the rectangle inside the contour.
    QRect inner = AImage.BoundsRect();
    if (AContureEnable) {
        const double k = AShape.IsFigureCut() ? 130 : 200;
        const double unit = std::min(w, h) / (k / 2);
        auto inset = [unit](int ASize) { return int(RoundHalfEven(ASize * unit)); };
        inner = QRect(QPoint(inset(ALeft), inset(ATop)), QPoint(w - 1 - inset(ARight), h - 1 - inset(ABottom)));
        TBitmap32 source(AImage);
        source.SetDrawMode(dmOpaque);
        AImage.Clear(plainRectangle ? AContureColor : 0);
        // Contour widths that meet leave no room for the image.
        if (inner.isValid())
            AImage.Draw(inner, source.BoundsRect(), source);
        if (plainRectangle)
            return;
    }

    // 2. The outline mask, from a copy of the layer's shape with the markers as its colours.
    TGR32_MultiShape shape(nullptr);
    shape.Assign(&AShape);
    if (!shape.Builder())
        shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    // The markers must come out as they are: a gradient or texture fill would paint over them.
    shape.SetFillMode(sfmSolid);
    shape.SetFillSolid(FillMarker);
    shape.SetContureColor(ContureMarker);
    shape.SetContureEnable(AContureEnable);
    shape.SetContureLength(float((ALeft + ATop + ARight + ABottom) / 4.0 / 2.8));
    TBitmap32 mask(w, h, 0);
    if (shape.IsFigureCut()) {
        shape.BuildForShapeMask_PolySels(inner);
        shape.DrawForShapeMask_PolySels(mask);
    } else {
        shape.Build({0, 0, float(w), float(h)});
        shape.DrawForFigureCut(mask, nullptr);
    }

    // 3. The image cut by the mask and its contour band painted.
    const TColor32 contureRgb = AContureColor & 0x00FFFFFF;
    for (int y = 0; y < h; ++y) {
        TColor32* p = AImage.ScanLine(y);
        const TColor32* m = mask.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const TColor32 mv = m[x];
            if (mv == 0) {
                p[x] &= 0x00FFFFFF;
            } else if (IsFillMarker(mv)) {
                const uint32_t ma = mv >> 24;
                const uint32_t a = std::min(ma, p[x] >> 24);
                TColor32 v = (p[x] & 0x00FFFFFF) | a << 24;
                // The seam between the photo and the contour band: the partly covered photo pixel laid over the
                // contour colour (source-over), so that an opaque contour leaves no see-through ring there.
                if (ma != 255 && AContureEnable)
                    v = MergeReg(v, AContureColor);
                p[x] = v;
            } else {
                p[x] = (mv & 0xFF000000) | contureRgb;
            }
        }
    }
}

void PaintCropShade(TBitmap32& ABuffer, const QRect& ARect)
{
    if (ABuffer.Empty())
        return;
    TBitmap32 shade(ABuffer.Width(), ABuffer.Height(), 0xFF000000);
    shade.FillRect(ARect.normalized(), 0);
    shade.SetDrawMode(dmBlend);
    shade.SetMasterAlpha(127);
    ABuffer.Draw(0, 0, shade);
}
