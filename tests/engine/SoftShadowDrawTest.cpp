// Drawing soft shadows: where the shadow falls, the blur, the enlarged picture and what becomes of the bitmap.
#include "GR32_ZelShadow.h"

#include "GR32_Blend.h"
#include "GR32_Resamplers.h"
#include "ImageCompare.h"
#include "TBitmap32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr TColor32 Opaque = 0xFF3366CC;

uint64_t Sum(const std::vector<uint8_t>& APlane)
{
    return std::accumulate(APlane.begin(), APlane.end(), uint64_t(0));
}

// A plane with a block of AValue in its middle.
std::vector<uint8_t> Block(int ASize, int ABlock, uint8_t AValue)
{
    std::vector<uint8_t> plane(size_t(ASize) * size_t(ASize), 0);
    const int from = (ASize - ABlock) / 2;
    for (int y = from; y < from + ABlock; ++y)
        for (int x = from; x < from + ABlock; ++x)
            plane[size_t(y) * size_t(ASize) + size_t(x)] = AValue;
    return plane;
}

} // namespace

// --- Where the shadow falls ---

TEST(SoftShadowGeometry, OffsetAndRadiusFromTheSettings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int W, H;
        float Length, Angle, Smooth;
        double G;
        int Dx, Dy;
        double Radius;
    };
    const Case cases[] = {
        {400, 300, 0.5f, -45, 2, 14, 5, 5, 2.8}, // the defaults: lower right
        {400, 300, 0.5f, 0, 2, 14, 0, 7, 2.8},   // angle 0 points down
        {400, 300, 0.5f, 90, 2, 14, -7, 0, 2.8}, // turning counter-clockwise on screen
        {400, 300, 0.5f, 180, 2, 14, 0, -7, 2.8},
        {400, 300, 1, 30, 0, 14, -7, 12, 0},
        {25, 25, 2.5f, 0, 1, 1, 0, 2, 0.1}, // 2.5 rounds to even
        {25, 25, 3.5f, 0, 1, 1, 0, 4, 0.1},
        {400, 300, nan, nan, nan, 14, 0, 0, 0},     // no numbers: no offset, no blur
        {400, 300, 1, 0, -3, 14, 0, 14, 0},         // a negative blur is none
        {400, 300, 1000, 0, 1000, 14, 0, 350, 175}, // held within half and a quarter of W + H
    };
    for (const Case& c : cases) {
        const TShadowGeometry g = ShadowGeometry(c.W, c.H, c.Length, c.Angle, c.Smooth);
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " L " << c.Length << " A " << c.Angle);
        EXPECT_DOUBLE_EQ(g.G, c.G);
        EXPECT_EQ(g.Dx, c.Dx);
        EXPECT_EQ(g.Dy, c.Dy);
        EXPECT_NEAR(g.Radius, c.Radius, 1e-6);
    }
}

// --- The blur ---

TEST(SoftShadowBlur, BoxWidthsMatchTheGaussian)
{
    EXPECT_EQ(ShadowBoxWidths(0), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(ShadowBoxWidths(-1), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(ShadowBoxWidths(1.4), (std::array<int, 3>{3, 3, 3}));
    EXPECT_EQ(ShadowBlurExtent(2.8), 3);
    for (const double sigma : {0.7, 1.0, 2.0, 3.3, 5.0, 14.0, 57.5, 300.0}) {
        SCOPED_TRACE(sigma);
        const std::array<int, 3> widths = ShadowBoxWidths(sigma);
        double variance = 0;
        for (const int w : widths) {
            EXPECT_EQ(w % 2, 1);
            variance += (double(w) * w - 1) / 12;
        }
        // The widths move in steps of two, so the variance can miss by half a step, (4 wl + 4) / 24.
        EXPECT_LE(std::abs(variance - sigma * sigma), (4.0 * widths[0] + 4) / 24 + 1e-9);
        EXPECT_LE(widths[2] - widths[0], 2);
    }
}

TEST(SoftShadowBlur, KeepsTheMassIsSymmetricAndStaysWithinItsExtent)
{
    for (const double radius : {2.8, 10.0, 31.0}) {
        SCOPED_TRACE(radius);
        const int extent = ShadowBlurExtent(radius);
        const int size = 41 + 2 * extent + 4;
        std::vector<uint8_t> plane = Block(size, 41, 230);
        const uint64_t before = Sum(plane);
        BlurShadowAlpha(plane, size, size, radius);
        EXPECT_NEAR(double(Sum(plane)), double(before), double(before) * 0.01);

        const int from = (size - 41) / 2;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t value = plane[size_t(y) * size_t(size) + size_t(x)];
                EXPECT_EQ(value, plane[size_t(y) * size_t(size) + size_t(size - 1 - x)]);
                EXPECT_EQ(value, plane[size_t(size - 1 - y) * size_t(size) + size_t(x)]);
                EXPECT_NEAR(value, plane[size_t(x) * size_t(size) + size_t(y)], 1);
                const bool far =
                    x < from - extent || x >= from + 41 + extent || y < from - extent || y >= from + 41 + extent;
                if (far) {
                    EXPECT_EQ(value, 0) << x << ", " << y;
                }
            }
        }
        // Falls off monotonically from the middle outwards, and is soft at the block's edge.
        const uint8_t* row = plane.data() + size_t(size / 2) * size_t(size);
        for (int x = size / 2; x + 1 < size; ++x)
            EXPECT_GE(row[x], row[x + 1]);
        EXPECT_GT(row[from], 0);
        EXPECT_LT(row[from], 230);
    }
}

TEST(SoftShadowBlur, NoRadiusLeavesThePlane)
{
    std::vector<uint8_t> plane = Block(20, 6, 200);
    const std::vector<uint8_t> original = plane;
    BlurShadowAlpha(plane, 20, 20, 0);
    EXPECT_EQ(plane, original);
    BlurShadowAlpha(plane, 20, 20, 0.5); // too small to spread a pixel
    EXPECT_EQ(plane, original);
}

// --- The enlarged picture ---

TEST(SoftShadowImage, CanvasGrowsToHoldTheOffsetBlurredShadow)
{
    const TBitmap32 picture(400, 300, Opaque);
    struct Case {
        int Dx, Dy;
        int W, H, ImageX, ImageY;
        QPoint InShadow; // a canvas pixel of the shadow's full-strength inside, off the picture
    };
    const Case cases[] = {
        {5, 5, 408, 308, 0, 0, {401, 150}}, // the worked example: extent 3 beyond an offset of 5
        {-5, -5, 408, 308, 8, 8, {6, 150}}, // towards the upper left the picture moves in
        {0, 0, 406, 306, 3, 3, {-1, -1}},   // straight behind: a blurred rim only
        {2, -1, 406, 306, 1, 4, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << ", " << c.Dy);
        TBitmap32 result;
        int imageX = -1, imageY = -1;
        ASSERT_TRUE(MakeShadowImage(picture, result, 0xFF000000, c.Dx, c.Dy, 2.8, &imageX, &imageY));
        EXPECT_EQ(result.Width(), c.W);
        EXPECT_EQ(result.Height(), c.H);
        EXPECT_EQ(imageX, c.ImageX);
        EXPECT_EQ(imageY, c.ImageY);
        // The picture keeps its pixels.
        for (const QPoint p : {QPoint(0, 0), QPoint(399, 299), QPoint(200, 150)})
            EXPECT_EQ(result.Pixel(imageX + p.x(), imageY + p.y()), Opaque);
        if (c.InShadow.x() >= 0) {
            EXPECT_EQ(result.Pixel(c.InShadow.x(), c.InShadow.y()), 0xFF000000u);
        }
        // The corner diagonally away from the shadow is transparent.
        const int cornerX = c.Dx >= 0 ? 0 : c.W - 1;
        const int cornerY = c.Dy >= 0 ? c.H - 1 : 0;
        if (c.Dx != 0 && c.Dy != 0) {
            EXPECT_EQ(result.Pixel(cornerX, cornerY), 0u);
        }
    }
}

TEST(SoftShadowImage, ShadowColourAlphaAndThePictureOverIt)
{
    // A half-transparent picture over a half-transparent red shadow, offset far enough to show both alone. The
    // silhouette's alpha (128) is scaled by the colour's (128): 64.
    const TBitmap32 picture(100, 100, 0x80FFFFFF);
    TBitmap32 result;
    ASSERT_TRUE(MakeShadowImage(picture, result, 0x80FF0000, 20, 0, 0));
    ASSERT_EQ(result.Width(), 120);
    EXPECT_EQ(result.Pixel(110, 50), 0x40FF0000u);                     // shadow alone
    EXPECT_EQ(result.Pixel(10, 50), 0x80FFFFFFu);                      // picture alone
    EXPECT_EQ(result.Pixel(50, 50), MergeReg(0x80FFFFFF, 0x40FF0000)); // picture over shadow

    // A shadow colour of alpha 0 shows nothing but the picture.
    ASSERT_TRUE(MakeShadowImage(picture, result, 0x00FF0000, 20, 0, 5));
    EXPECT_EQ(result.Pixel(110, 50), 0u);
}

// --- The bitmap ---

TEST(SoftShadowDraw, WithoutProportionsTheSizeIsKept)
{
    TBitmap32 bitmap(400, 300, Opaque);
    DrawShadow(bitmap, 0xFF000000, 0.5f, -45, 2, false);
    EXPECT_EQ(bitmap.Width(), 400);
    EXPECT_EQ(bitmap.Height(), 300);
    EXPECT_EQ(bitmap.Pixel(0, 0), Opaque);
    // The result, 408 x 308, is squeezed in: the shadow shows along the right and bottom edges.
    EXPECT_NE(bitmap.Pixel(399, 150), Opaque);
    EXPECT_EQ(bitmap.Pixel(399, 150) & 0x00FFFFFF, 0u);
    bool solidShadow = false;
    for (int x = 385; x < 400; ++x)
        solidShadow = solidShadow || bitmap.Pixel(x, 150) == 0xFF000000;
    EXPECT_TRUE(solidShadow);

    TBitmap32 empty;
    DrawShadow(empty, 0xFF000000, 0.5f, -45, 2, false);
    DrawShadow(empty, 0xFF000000, 0.5f, -45, 2, true);
    EXPECT_TRUE(empty.Empty());
}

TEST(SoftShadowDraw, WithProportionsTheBitmapGrowsAroundTheResult)
{
    struct Case {
        int W, H;
        int NewW, NewH, L, P;
    };
    const Case cases[] = {
        {400, 300, 411, 308, 1, 0}, // result 408 x 308: F = round(408 / (4/3)) = 306 < 308, so E = round(410.67)
        {300, 400, 308, 411, 0, 1}, // result 308 x 408: F = round(410.67) = 411
        {100, 100, 101, 101, 0, 0}, // offset (1, 1), no blur
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        TBitmap32 bitmap(c.W, c.H, Opaque);
        DrawShadow(bitmap, 0xFF000000, 0.5f, -45, 2, true);
        EXPECT_EQ(bitmap.Width(), c.NewW);
        EXPECT_EQ(bitmap.Height(), c.NewH);
        // Unscaled: the picture's corners land exactly at (L, P) and (L + W - 1, P + H - 1).
        EXPECT_EQ(bitmap.Pixel(c.L, c.P), Opaque);
        EXPECT_EQ(bitmap.Pixel(c.L + c.W - 1, c.P + c.H - 1), Opaque);
        if (c.L > 0) {
            EXPECT_EQ(bitmap.Pixel(c.L - 1, c.P), 0u);
        }
        if (c.P > 0) {
            EXPECT_EQ(bitmap.Pixel(c.L, c.P - 1), 0u);
        }
    }
}

// The shadow's canvas is stretched over the bitmap as its rows are made; the pixels must be those of the canvas made
// whole and then drawn, for blurs made at full size and shrunk, offsets either way, and every resampler (one that
// cannot read rows included).
TEST(SoftShadowDraw, RowsGiveThePixelsOfTheWholeCanvas)
{
    // A photo-like picture with a see-through band and a fully transparent corner.
    TBitmap32 picture(97, 71, 0);
    for (int y = 0; y < 71; ++y)
        for (int x = 0; x < 97; ++x) {
            const uint32_t a = x + y < 12 ? 0 : (y >= 30 && y < 40 ? 0x60 : 0xFF);
            picture.SetPixel(x, y,
                             a << 24 | uint32_t((x * 7 + y * 3) & 0xFF) << 16 | uint32_t((x * y) & 0xFF) << 8 |
                                 uint32_t((255 - x * 2) & 0xFF));
        }
    std::vector<std::pair<const char*, std::unique_ptr<TCustomResampler>>> resamplers;
    auto cubic = std::make_unique<TKernelResampler>();
    cubic->SetKernel(std::make_unique<TCubicKernel>());
    resamplers.emplace_back("cubic", std::move(cubic));
    resamplers.emplace_back("linear", std::make_unique<TLinearResampler>());
    resamplers.emplace_back("draft", std::make_unique<TDraftResampler>());
    resamplers.emplace_back("nearest", std::make_unique<TNearestResampler>());
    struct Case {
        float Length, Angle, Smooth;
    };
    // Smooth 2 blurs at full size, 80 shrunk; angles put the shadow on every side.
    const Case cases[] = {{0.5f, -45, 2}, {1, 135, 80}, {2, 60, 80}, {0, 0, 0.5f}};
    for (const auto& [name, resampler] : resamplers)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << name << ", length " << c.Length << ", angle " << c.Angle << ", smooth " << c.Smooth);
            const TShadowGeometry g = ShadowGeometry(picture.Width(), picture.Height(), c.Length, c.Angle, c.Smooth);
            EXPECT_EQ(ShadowBlurStep(g.Radius) > 1, c.Smooth > 40);
            TBitmap32 whole;
            whole.SetResampler(resampler->Clone());
            whole.SetDrawMode(dmOpaque);
            ASSERT_TRUE(MakeShadowImage(picture, whole, 0xC0102040, g.Dx, g.Dy, g.Radius));
            TBitmap32 expected(picture.Width(), picture.Height());
            expected.Draw(expected.BoundsRect(), whole.BoundsRect(), whole);

            TBitmap32 bitmap(picture);
            bitmap.SetResampler(resampler->Clone());
            DrawShadow(bitmap, 0xC0102040, c.Length, c.Angle, c.Smooth, false);
            EXPECT_TRUE(bitmap.Image() == expected.Image());
        }
}

TEST(SoftShadowDraw, Golden)
{
    // An orange card with a half-transparent band, the shadow cast down and to the right.
    TBitmap32 bitmap(60, 40, 0);
    for (int y = 6; y < 30; ++y)
        for (int x = 8; x < 46; ++x)
            bitmap.SetPixel(x, y, y >= 14 && y < 20 ? 0x80F0A030 : 0xFFF0A030);
    DrawShadow(bitmap, 0xFF202060, 3, -45, 20, true);
    EXPECT_TRUE(ImageMatchesGolden(bitmap.Image(), "shadow/card", 1));
}

// Large blurs are made shrunk and stretched back: the result must stay within a step or two of the blur at full
// size, for straight and round edges, thin and wide pictures, and down to the radius where the shrinking starts.
TEST(SoftShadowBlur, ShrunkBlurStaysCloseToTheFullSizeOne)
{
    TBitmap32 card(300, 200, 0xFF000000);
    TBitmap32 disc(161, 161, 0);
    for (int y = 0; y < 161; ++y)
        for (int x = 0; x < 161; ++x)
            if ((x - 80) * (x - 80) + (y - 80) * (y - 80) <= 80 * 80)
                disc.SetPixel(x, y, 0xC0FFFFFF);
    TBitmap32 bar(400, 9, 0xFF000000);
    for (const TBitmap32* picture : {&card, &disc, &bar}) {
        for (const double radius : {16.0, 25.0, 70.0}) {
            SCOPED_TRACE(testing::Message() << picture->Width() << "x" << picture->Height() << ", radius " << radius);
            ASSERT_GT(ShadowBlurStep(radius), 1);
            const int margin = ShadowBlurExtent(radius);
            const std::vector<uint8_t> full = ShadowSilhouette(*picture, margin, radius, 1);
            const std::vector<uint8_t> shrunk = ShadowSilhouette(*picture, margin, radius);
            ASSERT_EQ(shrunk.size(), full.size());
            int worst = 0;
            for (size_t i = 0; i < full.size(); ++i)
                worst = std::max(worst, std::abs(int(full[i]) - int(shrunk[i])));
            EXPECT_LE(worst, 3);
        }
    }
    EXPECT_EQ(ShadowBlurStep(15.9), 1) << "small radii keep the full-size blur";
}
