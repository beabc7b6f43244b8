/*
 * Tests TBitmap32 from its defaults through sizing, deep copies, conversion of images to straight
 * ARGB, flips and quarter turns, and the resize hook, then its draws: unscaled, stretched and
 * transformed copies must honour the source's draw mode, combine mode and master alpha, clip to
 * both bitmaps, and read the original pixels when source and destination are the same. Fixtures
 * come from MakeBitmap, and results are compared through PixelsOf, Dump and Hex from the support
 * header. Most cases start from a fresh bitmap or a copy, so one case's changes cannot reach the
 * next.
 */
#include "TBitmap32.h"

#include "Bitmap32TestSupport.h"
#include "GR32_Blend.h"
#include "GR32_Resamplers.h"
#include "TAffineTransformation.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Opaque colours that differ only in the blue byte, so a Dump of a misplaced pixel shows which
// source cell it came from.
constexpr TColor32 A = 0xFF0000A0, B = 0xFF0000B0, C = 0xFF0000C0, D = 0xFF0000D0, E = 0xFF0000E0, F = 0xFF0000F0;

TEST(Bitmap32Test, NewBitmapDefaults)
{
    const TBitmap32 bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_EQ(bitmap.DrawMode(), dmOpaque);
    EXPECT_EQ(bitmap.CombineMode(), cmBlend);
    EXPECT_EQ(bitmap.MasterAlpha(), 255);
    // Even an empty bitmap has a resampler: nearest sampling with pamSafe access.
    ASSERT_NE(bitmap.Resampler(), nullptr);
    EXPECT_EQ(bitmap.Resampler()->ClassName(), QStringLiteral("TNearestResampler"));
    EXPECT_EQ(bitmap.Resampler()->PixelAccessMode(), pamSafe);
}

TEST(Bitmap32Test, SetSizeFillsAndRefusesAbsurdSizes)
{
    TBitmap32 bitmap;
    // The fill colour keeps alpha 0x80 with its colour bytes unchanged, which shows storage is
    // straight, not premultiplied, ARGB32.
    ASSERT_TRUE(bitmap.SetSize(3, 2, 0x80112233));
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(PixelsOf(bitmap), std::vector<TColor32>(6, 0x80112233));

    // A negative width is accepted (true is returned) and simply yields an empty bitmap.
    EXPECT_TRUE(bitmap.SetSize(-4, 7));
    EXPECT_TRUE(bitmap.Empty());

    // Beyond 500 megapixels: refused before any allocation, and the bitmap is left empty.
    struct {
        // Every size here exceeds MaxPixelCount: 500,000,001 x 1 by one pixel, 25,000 x 20,001 is
        // 500,025,000, and INT_MAX x INT_MAX would overflow an int product.
        int W, H;
    } absurd[] = {{500'000'001, 1}, {25'000, 20'001}, {INT_MAX, INT_MAX}};
    for (const auto& size : absurd) {
        // Filled with real content first, so the check shows that a refused size clears what was
        // there rather than merely staying empty.
        ASSERT_TRUE(bitmap.SetSize(4, 4, A));
        EXPECT_FALSE(bitmap.SetSize(size.W, size.H)) << size.W << "x" << size.H;
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_EQ(bitmap.Width(), 0);
    }
    EXPECT_EQ(TBitmap32::MaxPixelCount, 500'000'000);
}

TEST(Bitmap32Test, CopiesShareNothingVisible)
{
    TBitmap32 original = MakeBitmap(2, 1, {A, B});
    auto kernel = std::make_unique<TKernelResampler>();
    kernel->SetKernel(std::make_unique<TLanczosKernel>());
    kernel->SetPixelAccessMode(pamWrap);
    original.SetResampler(std::move(kernel));
    original.SetDrawMode(dmBlend);
    original.SetCombineMode(cmMerge);
    original.SetMasterAlpha(77);

    TBitmap32 copy(original);
    TBitmap32 assigned;
    assigned = original;
    // Written after copying; neither the copy-constructed nor the assigned bitmap may see it, so
    // pixel data is not shared.
    original.SetPixel(0, 0, F);
    for (const TBitmap32* other : {&copy, &assigned}) {
        EXPECT_EQ(PixelsOf(*other), (std::vector<TColor32>{A, B}));
        EXPECT_EQ(other->DrawMode(), dmBlend);
        EXPECT_EQ(other->CombineMode(), cmMerge);
        EXPECT_EQ(other->MasterAlpha(), 77);
        // A different resampler object per copy, yet with the same class, access mode and kernel
        // class, so the resampler is duplicated rather than shared.
        ASSERT_NE(other->Resampler(), original.Resampler());
        EXPECT_EQ(other->Resampler()->ClassName(), QStringLiteral("TKernelResampler"));
        EXPECT_EQ(other->Resampler()->PixelAccessMode(), pamWrap);
        EXPECT_EQ(static_cast<TKernelResampler*>(other->Resampler())->Kernel()->ClassName(),
                  QStringLiteral("TLanczosKernel"));
    }
    // A null resampler puts back the default nearest one instead of leaving none.
    original.SetResampler(nullptr);
    EXPECT_EQ(original.Resampler()->ClassName(), QStringLiteral("TNearestResampler"));
}

TEST(Bitmap32Test, SetImageConvertsToStraightArgb)
{
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixel(0, 0, 0x33110000); // alpha 51, red 17 premultiplied: 85 straight
    QImage rgb(1, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, 0xFF102030);
    TBitmap32 bitmap;
    bitmap.SetImage(premultiplied);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(Hex(bitmap.Pixel(0, 0)), Hex(0x33550000u));
    // RGB888 has no alpha, so the pixel comes out fully opaque with its colour bytes unchanged.
    bitmap.SetImage(rgb);
    EXPECT_EQ(Hex(bitmap.Pixel(0, 0)), Hex(0xFF102030u));
    // A null QImage empties the bitmap.
    bitmap.SetImage(QImage());
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap32Test, FlipsAndQuarterTurns)
{
    // A B C
    // D E F
    const TBitmap32 original = MakeBitmap(3, 2, {A, B, C, D, E, F});
    // Each case names an in-place operation, the width and height it leaves, and the expected
    // pixels in row-major order.
    struct TCase {
        const char* What;
        std::function<void(TBitmap32&)> Apply;
        int W, H;
        std::vector<TColor32> Expected;
    } cases[] = {
        {"FlipHorz", [](TBitmap32& b) { b.FlipHorz(); }, 3, 2, {C, B, A, F, E, D}},
        {"FlipVert", [](TBitmap32& b) { b.FlipVert(); }, 3, 2, {D, E, F, A, B, C}},
        // Clockwise: the top edge A B C becomes the right column.
        {"Rotate90", [](TBitmap32& b) { b.Rotate90(); }, 2, 3, {D, A, E, B, F, C}},
        {"Rotate180", [](TBitmap32& b) { b.Rotate180(); }, 3, 2, {F, E, D, C, B, A}},
        // Counter-clockwise: the top edge becomes the left column, read upwards.
        {"Rotate270", [](TBitmap32& b) { b.Rotate270(); }, 2, 3, {C, F, B, E, A, D}},
        {"Rotate90 twice", [](TBitmap32& b) { b.Rotate90(), b.Rotate90(); }, 3, 2, {F, E, D, C, B, A}},
        {"Rotate90 then Rotate270", [](TBitmap32& b) { b.Rotate90(), b.Rotate270(); }, 3, 2, {A, B, C, D, E, F}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy per case, so the operations do not pile up.
        TBitmap32 bitmap(original);
        c.Apply(bitmap);
        EXPECT_EQ(bitmap.Width(), c.W);
        EXPECT_EQ(bitmap.Height(), c.H);
        EXPECT_EQ(PixelsOf(bitmap), c.Expected) << Dump(bitmap);
    }
    // The shared original is untouched by all of that.
    EXPECT_EQ(PixelsOf(original), (std::vector<TColor32>{A, B, C, D, E, F}));
}

TEST(Bitmap32Test, ResizedHookAndResetAlpha)
{
    // Counts calls to the Resized hook to show which operations raise it.
    struct TCounting : TBitmap32 {
        int Calls = 0;
        void Resized() override { ++Calls; }
    } bitmap;
    bitmap.SetSize(2, 3, 0x12345678);
    bitmap.Rotate90();
    bitmap.Assign(MakeBitmap(1, 1, {A}));
    bitmap.Delete();
    // One call each from SetSize, Rotate90 (turning 2x3 into 3x2), Assign and Delete.
    EXPECT_EQ(bitmap.Calls, 4);

    TBitmap32 plain(2, 1, 0x12345678);
    // Without an argument alpha becomes 0xFF; the colour bytes 0x345678 stay as they were.
    plain.ResetAlpha();
    EXPECT_EQ(PixelsOf(plain), std::vector<TColor32>(2, 0xFF345678));
    plain.ResetAlpha(0x40);
    EXPECT_EQ(PixelsOf(plain), std::vector<TColor32>(2, 0x40345678));
}

// The source's settings decide how its pixels land, for unscaled, stretched and transformed draws alike.
TEST(Bitmap32Test, DrawsHonourTheSourceSettings)
{
    // A half-transparent destination, so the combine modes are tested where destination alpha is
    // below 255.
    constexpr TColor32 background = 0x800000FF;
    // Fully transparent, half transparent and opaque red.
    const TColor32 pixels[] = {0x00FF0000, 0x80FF0000, 0xFFFF0000};
    struct TCase {
        TDrawMode Draw;
        TCombineMode Combine;
        uint8_t Master;
    } cases[] = {{dmOpaque, cmBlend, 255}, {dmOpaque, cmMerge, 0},  {dmBlend, cmBlend, 255},
                 {dmBlend, cmMerge, 255},  {dmBlend, cmMerge, 128}, {dmBlend, cmBlend, 0}};
    // The unscaled draw covers only pixel (0,0); the stretched draw and the scale-by-2 transform
    // each cover all four pixels.
    const std::function<void(TBitmap32&, const TBitmap32&)> draws[] = {
        [](TBitmap32& d, const TBitmap32& s) { d.Draw(0, 0, s); },
        [](TBitmap32& d, const TBitmap32& s) { d.Draw(QRect(0, 0, 2, 2), s); }, // stretched 1x1 -> 2x2
        [](TBitmap32& d, const TBitmap32& s) {
            TAffineTransformation t;
            t.Scale(2, 2);
            d.Transform(s, t);
        },
    };
    for (const TCase& c : cases)
        for (const TColor32 pixel : pixels)
            for (size_t how = 0; how < std::size(draws); ++how) {
                SCOPED_TRACE(testing::Message() << "draw " << c.Draw << " combine " << c.Combine << " master "
                                                << int(c.Master) << " pixel " << Hex(pixel) << " way " << how);
                TBitmap32 source = MakeBitmap(1, 1, {pixel});
                source.SetDrawMode(c.Draw);
                source.SetCombineMode(c.Combine);
                source.SetMasterAlpha(c.Master);
                TBitmap32 dest(2, 2, background);
                draws[how](dest, source);
                // In dmOpaque the pixel is copied as is, even with master alpha 0; otherwise the
                // expected value comes from the GR32_Blend routines, so every draw path must agree
                // with them.
                const TColor32 expected = c.Draw == dmOpaque     ? pixel
                                          : c.Combine == cmMerge ? MergeRegEx(pixel, background, c.Master)
                                                                 : BlendRegEx(pixel, background, c.Master);
                EXPECT_EQ(Hex(dest.Pixel(0, 0)), Hex(expected));
                // Only the unscaled draw leaves the far pixel as background.
                EXPECT_EQ(Hex(dest.Pixel(1, 1)), Hex(how == 0 ? background : expected));
            }
}

// Draws whose rectangles lie partly or wholly outside either bitmap write exactly the visible part and nothing
// else (the sanitizer build checks that no memory outside is touched).
TEST(Bitmap32Test, DrawsClipToTheDestination)
{
    const TBitmap32 source = MakeBitmap(2, 2, {A, B, C, D});
    constexpr TColor32 o = 0xFF000000; // the untouched background
    struct TCase {
        const char* What;
        std::function<void(TBitmap32&)> Draw;
        std::vector<TColor32> Expected; // 3 x 3
    } cases[] = {
        {"unscaled, inside", [&](TBitmap32& d) { d.Draw(1, 1, source); }, {o, o, o, o, A, B, o, C, D}},
        {"unscaled, over the top-left corner",
         [&](TBitmap32& d) { d.Draw(-1, -1, source); },
         {D, o, o, o, o, o, o, o, o}},
        {"unscaled, over the bottom-right corner",
         [&](TBitmap32& d) { d.Draw(2, 2, source); },
         {o, o, o, o, o, o, o, o, A}},
        {"unscaled, source window partly outside the source",
         [&](TBitmap32& d) { d.Draw(0, 0, QRect(-1, -1, 3, 3), source); },
         {o, o, o, o, A, B, o, C, D}},
        {"unscaled, far away", [&](TBitmap32& d) { d.Draw(INT_MAX - 1, INT_MIN, source); },
         std::vector<TColor32>(9, o)},
        {"unscaled, window far away", [&](TBitmap32& d) { d.Draw(0, 0, QRect(INT_MAX - 20, INT_MIN, 10, 10), source); },
         std::vector<TColor32>(9, o)},
        {"stretched, over the left edge",
         [&](TBitmap32& d) { d.Draw(QRect(-2, 0, 4, 4), source); },
         {B, B, o, B, B, o, D, D, o}},
        {"stretched, over the bottom edge",
         [&](TBitmap32& d) { d.Draw(QRect(0, 1, 4, 4), source); },
         {o, o, o, A, A, B, A, A, B}},
        {"stretched, wholly outside", [&](TBitmap32& d) { d.Draw(QRect(3, 0, 4, 4), source); },
         std::vector<TColor32>(9, o)},
        {"stretched, huge rectangle",
         [&](TBitmap32& d) { d.Draw(QRect(INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX), source); },
         {D, D, D, D, D, D, D, D, D}},
        {"stretched, inverted rectangle", [&](TBitmap32& d) { d.Draw(QRect(QPoint(2, 2), QPoint(0, 0)), source); },
         std::vector<TColor32>(9, o)},
        {"filtered, from an absurdly wide source window (refused, not allocated)",
         [&](TBitmap32& d) {
             TBitmap32 filtered(source);
             filtered.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TLinearResampler")));
             d.Draw(QRect(0, 0, 3, 3), QRect(0, 0, INT_MAX, 2), filtered);
         },
         std::vector<TColor32>(9, o)},
        {"filtered, into a huge rectangle",
         [&](TBitmap32& d) {
             TBitmap32 filtered(source);
             filtered.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TLinearResampler")));
             // The rectangle is 2 high at y 1, so rows 1 and 2 take the source's A/B and C/D rows;
             // 0xA8 is the mean of 0xA0 and 0xB0, and 0xC8 of 0xC0 and 0xD0.
             d.Draw(QRect(INT_MIN / 2, 1, INT_MAX, 2), filtered);
         },
         // The visible columns sit halfway along the rectangle, between the source's two columns.
         {o, o, o, 0xFF0000A8, 0xFF0000A8, 0xFF0000A8, 0xFF0000C8, 0xFF0000C8, 0xFF0000C8}},
        {"transformed, half off the right",
         [&](TBitmap32& d) {
             // Worked: scaled by 2 and moved by (2,-1), the source covers x 2..5 and y -1..2, so
             // only column 2 is visible, A on row 0 and C on rows 1 and 2.
             TAffineTransformation t;
             t.Scale(2, 2);
             t.Translate(2, -1);
             d.Transform(source, t);
         },
         {o, o, A, o, o, C, o, o, C}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from an opaque black 3x3.
        TBitmap32 dest(3, 3, o);
        c.Draw(dest);
        EXPECT_EQ(PixelsOf(dest), c.Expected) << Dump(dest);
    }
}

// Every resampler clips the same way: only the visible part of the destination rectangle changes, and what it shows
// there does not depend on how much of the rectangle is visible.
TEST(Bitmap32Test, StretchedDrawsClipAlikeForEveryResampler)
{
    // Every channel, alpha included, varies with x and y, so a shifted or wrongly sampled pixel
    // changes the result.
    TBitmap32 source(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source.SetPixel(x, y, Color32(uint8_t(x * 50), uint8_t(y * 60), 128, uint8_t(120 + x * 20 + y * 10)));
    // Rectangles that cross the top-left, the bottom-right and the left edge of the 8x8
    // destination, and one wholly inside it.
    const QRect placements[] = {QRect(-3, -2, 9, 7), QRect(4, 5, 11, 9), QRect(-7, 3, 8, 3), QRect(1, 1, 2, 2)};
    for (const QString& name : TCustomResampler::RegisteredResamplers())
        for (const QRect& placement : placements) {
            SCOPED_TRACE(testing::Message() << name.toStdString() << " at " << placement.x() << "," << placement.y()
                                            << " " << placement.width() << "x" << placement.height());
            auto resampler = TCustomResampler::CreateByName(name);
            // Kernel resamplers are given a cubic kernel so they filter across neighbours.
            if (auto* kernel = dynamic_cast<TKernelResampler*>(resampler.get()))
                kernel->SetKernel(std::make_unique<TCubicKernel>());
            source.SetResampler(std::move(resampler));
            TBitmap32 dest(8, 8, 0xFF000000);
            dest.Draw(placement, source.BoundsRect(), source);
            // The whole rectangle drawn into a bitmap big enough to hold it.
            TBitmap32 whole(placement.width(), placement.height(), 0xFF000000);
            // The reference: the same rectangle drawn whole at the origin, with nothing clipped.
            whole.Draw(QRect(0, 0, placement.width(), placement.height()), source.BoundsRect(), source);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const QPoint p(x, y);
                    // Outside the rectangle the destination must stay black; inside, each pixel
                    // must equal the reference pixel offset by the rectangle's origin.
                    const TColor32 expected =
                        placement.contains(p) ? whole.Pixel(x - placement.x(), y - placement.y()) : 0xFF000000;
                    ASSERT_EQ(Hex(dest.Pixel(x, y)), Hex(expected)) << "at " << x << "," << y;
                }
        }
}

TEST(Bitmap32Test, DrawingOntoItselfReadsTheOriginal)
{
    TBitmap32 bitmap = MakeBitmap(3, 1, {A, B, C});
    // Worked: A B C drawn at x 1 onto itself gives A A B, because cell 2 takes the original B, not
    // the A just written into cell 1.
    bitmap.Draw(1, 0, bitmap);
    EXPECT_BITMAP_EQ(bitmap, 3, 1, {A, A, B});

    TBitmap32 stretched = MakeBitmap(2, 1, {A, B});
    // The source window is the single pixel A, stretched over both cells.
    stretched.Draw(QRect(0, 0, 2, 1), QRect(0, 0, 1, 1), stretched);
    EXPECT_BITMAP_EQ(stretched, 2, 1, {A, A});
}

TEST(Bitmap32Test, FillRectClips)
{
    TBitmap32 bitmap(3, 2, A);
    // The rectangle spans x -5..1 and y 1..9, so only columns 0 and 1 of row 1 are filled.
    bitmap.FillRect(QRect(-5, 1, 7, 9), B);
    EXPECT_BITMAP_EQ(bitmap, 3, 2, {A, A, A, B, B, A});
}

} // namespace
