// The image work of photo slots and of the crop overlay: crop windows, slot fitting, outline cut and contour,
// hand-cut mask, crop shade.
#include "GR32_ZelPictureCut.h"

#include "ImageCompare.h"
#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TGR32_MultiShape.h"
#include "TGR32_ShapeBuilders.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const TFloatRect& AActual, const TFloatRect& AExpected, float ATolerance = 1e-5f)
{
    EXPECT_NEAR(AActual.Left, AExpected.Left, ATolerance);
    EXPECT_NEAR(AActual.Top, AExpected.Top, ATolerance);
    EXPECT_NEAR(AActual.Right, AExpected.Right, ATolerance);
    EXPECT_NEAR(AActual.Bottom, AExpected.Bottom, ATolerance);
}

// An opaque photo whose every pixel differs from its neighbours, so shifts and stretches show.
TBitmap32 Photo(int AW, int AH)
{
    TBitmap32 b(AW, AH);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x)
            b.SetPixel(x, y, Color32(uint8_t(x * 2), uint8_t(y * 2), uint8_t(255 - x - y)));
    return b;
}

std::unique_ptr<TPolygon32> Polygon(std::initializer_list<std::pair<double, double>> APoints)
{
    auto polygon = std::make_unique<TPolygon32>();
    for (const auto& [x, y] : APoints)
        polygon->AddFloat(x, y);
    return polygon;
}

constexpr TColor32 Conture = 0xFFF0D020;

} // namespace

TEST(PictureCut, NormalizeCropRectMovesTheWindowInsideKeepingItsSize)
{
    const struct {
        TFloatRect crop, expected;
    } cases[] = {
        {{-0.2f, 0, 0.8f, 1}, {0, 0, 1, 1}},
        {{0.1f, 0.2f, 0.6f, 0.7f}, {0.1f, 0.2f, 0.6f, 0.7f}}, // inside: untouched
        {{0.5f, 0.1f, 1.3f, 0.6f}, {0.2f, 0.1f, 1, 0.6f}},    // right beyond 1
        {{0.1f, -0.3f, 0.5f, 0.4f}, {0.1f, 0, 0.5f, 0.7f}},   // top below 0
        {{0, 0.5f, 1, 1.25f}, {0, 0.25f, 1, 1}},              // bottom beyond 1
        {{-0.1f, -0.1f, 1.2f, 0.5f}, {0, 0, 1, 0.6f}},        // wider than the photo: all of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crop.Left << "," << c.crop.Top << "," << c.crop.Right << ","
                                        << c.crop.Bottom);
        ExpectRect(NormalizeCropRect(c.crop), c.expected);
    }
}

TEST(PictureCut, CenterCropFitsTheSlotIntoThePhotoAroundTheOldCentre)
{
    // A wide slot on a tall photo: a full-width band of a third of the height, in the middle.
    ExpectRect(CenterCropRect(QSize(400, 600), QSizeF(200, 100), {0, 0, 1, 1}), {0, 1.f / 3, 1, 2.f / 3});
    // A tall slot on a wide photo, mirrored slot sizes counting as their size.
    ExpectRect(CenterCropRect(QSize(600, 300), QSizeF(-100, 150), {0, 0, 1, 1}), {1.f / 3, 0, 2.f / 3, 1});
    // The old window's centre is kept, then the window is moved back inside.
    ExpectRect(CenterCropRect(QSize(400, 600), QSizeF(200, 100), {0, 0.4f, 1, 0.6f}), {0, 1.f / 3, 1, 2.f / 3});
    ExpectRect(CenterCropRect(QSize(400, 600), QSizeF(200, 100), {0, 0, 1, 0.2f}), {0, 0, 1, 1.f / 3});
    // No photo size: nothing known to fit into.
    const TFloatRect old{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(CenterCropRect(QSize(0, 0), QSizeF(200, 100), old), old);
    // A slot without area shows the whole photo.
    ExpectRect(CenterCropRect(QSize(400, 600), QSizeF(0, 100), old), {0, 0, 1, 1});
}

TEST(PictureCut, CropLocationFitsTheVisiblePartIntoTheLocation)
{
    // Half of a 400 × 300 photo is 200 × 300 (2:3); inside 300 × 100 that is 66.67 × 100 about the centre (250, 150).
    const float hw = 100.f / 3;
    ExpectRect(CropLocationRect(QSize(400, 300), {0, 0, 0.5f, 1}, {100, 100, 400, 200}), {250 - hw, 100, 250 + hw, 200},
               1e-3f);
    // A mirrored location stays mirrored.
    ExpectRect(CropLocationRect(QSize(400, 300), {0, 0, 0.5f, 1}, {400, 200, 100, 100}), {250 + hw, 200, 250 - hw, 100},
               1e-3f);
    // A wide crop in a tall location: full width.
    ExpectRect(CropLocationRect(QSize(400, 300), {0, 0, 1, 0.5f}, {0, 0, 100, 300}), {0, 131.25f, 100, 168.75f}, 1e-3f);
    // Nothing to fit: the location stays.
    const TFloatRect location{10, 20, 30, 40};
    EXPECT_EQ(CropLocationRect(QSize(0, 0), {0, 0, 1, 1}, location), location);
    EXPECT_EQ(CropLocationRect(QSize(400, 300), {0.5f, 0, 0.5f, 1}, location), location);
}

TEST(PictureCut, RectangleContourIsABorderOfRoundedHundredthsOfTheSmallerSide)
{
    TGR32_History history;
    TGR32_MultiShape shape(&history);
    shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    const int stepsBefore = history.Count();
    const struct {
        int w, h, left, top, right, bottom;
        int insetL, insetT, insetR, insetB;
    } cases[] = {
        {150, 100, 3, 3, 3, 3, 3, 3, 3, 3}, // round(3 × 100 / 100)
        {130, 90, 3, 3, 3, 3, 3, 3, 3, 3},  // round(2.7)
        {300, 250, 3, 3, 3, 3, 8, 8, 8, 8}, // round(7.5), half to even
        {200, 100, 2, 0, 5, 1, 2, 0, 5, 1}, // each side its own width
        {120, 120, 3, 3, 3, 3, 4, 4, 4, 4}, // round(3.6)
        {100, 80, -2, 3, 3, 3, 0, 2, 2, 2}, // a negative width is no border
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " sizes " << c.left << "," << c.top << "," << c.right
                                        << "," << c.bottom);
        TBitmap32 image(c.w, c.h, 0xFF3060A0);
        PictureShapeCut(image, shape, true, c.left, c.top, c.right, c.bottom, Conture);
        const int midX = c.w / 2, midY = c.h / 2;
        EXPECT_EQ(image.Pixel(midX, midY), 0xFF3060A0u);
        // The first photo pixel and the last contour pixel on each side.
        EXPECT_EQ(image.Pixel(c.insetL, midY), 0xFF3060A0u);
        EXPECT_EQ(image.Pixel(c.w - 1 - c.insetR, midY), 0xFF3060A0u);
        EXPECT_EQ(image.Pixel(midX, c.insetT), 0xFF3060A0u);
        EXPECT_EQ(image.Pixel(midX, c.h - 1 - c.insetB), 0xFF3060A0u);
        if (c.insetL > 0) {
            EXPECT_EQ(image.Pixel(c.insetL - 1, midY), Conture);
        }
        if (c.insetR > 0) {
            EXPECT_EQ(image.Pixel(c.w - c.insetR, midY), Conture);
        }
        if (c.insetT > 0) {
            EXPECT_EQ(image.Pixel(midX, c.insetT - 1), Conture);
        }
        if (c.insetB > 0) {
            EXPECT_EQ(image.Pixel(midX, c.h - c.insetB), Conture);
        }
        EXPECT_EQ(image.Pixel(0, 0), c.insetL > 0 || c.insetT > 0 ? Conture : 0xFF3060A0u);
    }

    // The photo is shrunk into the border, not covered by it: its corner pixels move inwards.
    TBitmap32 photo = Photo(100, 100);
    TBitmap32 cut(photo);
    PictureShapeCut(cut, shape, true, 3, 3, 3, 3, Conture);
    EXPECT_EQ(cut.Pixel(3, 3), photo.Pixel(0, 0));
    EXPECT_EQ(cut.Pixel(96, 96), photo.Pixel(99, 99));

    // Borders that meet leave only the contour colour.
    TBitmap32 full(50, 40, 0xFF3060A0);
    PictureShapeCut(full, shape, true, 60, 60, 60, 60, Conture);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(full.Pixel(x, y), Conture) << x << "," << y;

    // Without the contour the rectangle leaves the photo whole.
    TBitmap32 plain = Photo(60, 40);
    PictureShapeCut(plain, shape, false, 3, 3, 3, 3, Conture);
    EXPECT_EQ(plain.Image(), Photo(60, 40).Image());

    // The layer's shape is only read: no history step, its colours unchanged.
    EXPECT_EQ(history.Count(), stepsBefore);
}

TEST(PictureCut, ShapesCutThePhotoWithAContourBand)
{
    TGR32_History history;
    TGR32_MultiShape star(&history);
    star.CreateBuilder(QStringLiteral("TGR32_StarShape"));
    TGR32_MultiShape oval(&history);
    oval.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    TGR32_MultiShape figure(&history);
    figure.CreateBuilder(QStringLiteral("TGR32_FigureCutShape"));
    TGR32_MultiShape::TPolygonList polygons;
    polygons.push_back(Polygon({{0, 0}, {0, 40}, {20, 60}, {50, 40}, {60, 0}, {30, 15}}));
    figure.ReplacePolygons(std::move(polygons));
    const int stepsBefore = history.Count();

    const struct {
        const TGR32_MultiShape* shape;
        const char* golden;
    } cases[] = {
        {&star, "document/PictureCutStar"},
        {&oval, "document/PictureCutOval"},
        {&figure, "document/PictureCutFigure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        TBitmap32 image = Photo(120, 96);
        PictureShapeCut(image, *c.shape, true, 3, 3, 3, 3, Conture);
        EXPECT_TRUE(ImageMatchesGolden(image.Image(), QString::fromLatin1(c.golden)));
        EXPECT_EQ(AlphaComponent(image.Pixel(0, 95)), 0) << "a corner outside the shape";
    }

    // The oval: the centre keeps the (shrunk) photo, the edge of the oval is contour, the corners are cut away.
    TBitmap32 image = Photo(120, 96);
    PictureShapeCut(image, oval, true, 3, 3, 3, 3, Conture);
    EXPECT_EQ(AlphaComponent(image.Pixel(60, 48)), 255);
    EXPECT_EQ(image.Pixel(60, 48) & 0x00FFFFFF, Photo(120, 96).Pixel(60, 48) & 0x00FFFFFF);
    EXPECT_EQ(image.Pixel(1, 48), Conture);
    EXPECT_EQ(image.Pixel(60, 94), Conture);
    // No see-through seam where the photo meets an opaque contour band: opaque from the band to the centre.
    for (int x = 1; x <= 60; ++x)
        EXPECT_EQ(AlphaComponent(image.Pixel(x, 48)), 255) << x;
    EXPECT_EQ(AlphaComponent(image.Pixel(0, 0)), 0);

    // Without the contour the oval cuts the whole photo with no band.
    TBitmap32 plain = Photo(120, 96);
    PictureShapeCut(plain, oval, false, 3, 3, 3, 3, Conture);
    EXPECT_EQ(plain.Pixel(1, 48), Photo(120, 96).Pixel(1, 48));
    EXPECT_EQ(AlphaComponent(plain.Pixel(0, 0)), 0);

    EXPECT_EQ(history.Count(), stepsBefore);
    EXPECT_EQ(oval.FillSolid(), TGR32_MultiShape().FillSolid());
    EXPECT_EQ(oval.ContureColor(), TGR32_MultiShape().ContureColor());
}

TEST(PictureCut, HandCutMaskTakesTheSmallerAlpha)
{
    TBitmap32 image(4, 2, 0xFF102030);
    image.SetPixel(1, 0, 0x64405060); // alpha 100
    TBitmap32 mask(8, 2, 0);
    const uint8_t alphas[2][4] = {{200, 50, 255, 0}, {255, 255, 10, 128}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            mask.SetPixel(4 + x, y, Color32(1, 2, 3, alphas[y][x]));
    // The right half of the mask covers the image.
    PictureHandCutMask(image, mask, {0.5f, 0, 1, 1});
    EXPECT_EQ(image.Pixel(0, 0), 0xC8102030u);
    EXPECT_EQ(image.Pixel(1, 0), 0x32405060u);
    EXPECT_EQ(image.Pixel(1, 1), 0xFF102030u);
    EXPECT_EQ(image.Pixel(1, 0) & 0x00FFFFFF, 0x405060u);
    EXPECT_EQ(image.Pixel(3, 0), 0x00102030u);
    EXPECT_EQ(image.Pixel(2, 1), 0x0A102030u);
    EXPECT_EQ(image.Pixel(3, 1), 0x80102030u);

    // A small window stretched over a larger image.
    TBitmap32 big(40, 20, 0xFF102030);
    PictureHandCutMask(big, mask, {0.5f, 0, 0.625f, 0.5f}); // mask pixel (4, 0) alone
    EXPECT_EQ(big.Pixel(0, 0), 0xC8102030u);
    EXPECT_EQ(big.Pixel(39, 19), 0xC8102030u);

    // Nothing to cut by: the photo stays whole.
    TBitmap32 whole(4, 2, 0xFF102030);
    PictureHandCutMask(whole, TBitmap32(), {0, 0, 1, 1});
    PictureHandCutMask(whole, mask, {0.5f, 0, 0.5f, 1});
    EXPECT_EQ(whole.Image(), TBitmap32(4, 2, 0xFF102030).Image());
}

TEST(PictureCut, CropShadeDarkensOutsideTheRectangleByHalf)
{
    TBitmap32 buffer(10, 8, 0xFFFFFFFF);
    buffer.SetPixel(0, 0, 0xFF8040C8);
    const QRect rect(2, 2, 4, 3);
    PaintCropShade(buffer, rect);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x == 0 && y == 0)
                continue;
            ASSERT_EQ(buffer.Pixel(x, y), rect.contains(x, y) ? 0xFFFFFFFFu : 0xFF808080u) << x << "," << y;
        }
    EXPECT_EQ(buffer.Pixel(0, 0), 0xFF402064u); // each channel × 128 / 255
}

TEST(PictureCut, EmptyImagesAreLeftAlone)
{
    TGR32_MultiShape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    TBitmap32 empty;
    PictureShapeCut(empty, shape, true, 3, 3, 3, 3, Conture);
    PictureShapeCut(empty, shape, false, 3, 3, 3, 3, Conture);
    PictureHandCutMask(empty, TBitmap32(4, 4, 0xFFFFFFFF), {0, 0, 1, 1});
    PaintCropShade(empty, QRect(0, 0, 2, 2));
    EXPECT_TRUE(empty.Empty());
}
