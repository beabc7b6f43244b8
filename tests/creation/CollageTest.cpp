/*
 * Tests the collage generators and the code around them: grid layouts, mask and text-mask layouts,
 * photo proxies, grid templates, applying a preview collage to a user page, the wizard's
 * remembered settings and the shipped data files. Each test builds a TPreview page, runs a
 * generator into its project, and then reads back the picture layers' locations, photo names and
 * angles in layer order. ApplyCollage then moves a finished preview onto a page that has history,
 * where one undo must remove one collage. Random layouts take a seed, so two runs with the same
 * seed can be compared exactly.
 */
#include "DocumentFixture.h"
#include "GR32_ZelCollage.h"
#include "GR32_ZelCollageApply.h"
#include "GR32_ZelCollageTemplate.h"
#include "GR32_ZelCollageTextMask.h"
#include "TCollageMask.h"
#include "TCollagePhotoProxies.h"
#include "TCollageRandom.h"
#include "TCollageWizardSettings.h"
#include "TestFiles.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_SoftShadow.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A preview project: one pixel page, history off (a preview is never undone).
struct TPreview : TDocument {
    // Not designed: the page's pixels are its format's own, so that the expected rectangles are in format pixels.
    explicit TPreview(int AW = 400, int AH = 300) : TDocument(AW, AH)
    {
        Project.History().SetEnable(false);
        Project.SetDesigned(false);
        Page->ResizeLayers();
    }

    // Returns the picture layers in page order, skipping other layer kinds and layers flagged
    // Deleted. Tests index into this list by position, so the generators' placement order (for
    // example, the central photo first) is what they check.
    std::vector<TGR32_PictureLayer*> Pictures() const
    {
        std::vector<TGR32_PictureLayer*> result;
        for (int i = 0; i < Page->Layers().Count(); ++i)
            if (auto* p = dynamic_cast<TGR32_PictureLayer*>(Page->Layers().Items(i)); p && !p->Deleted())
                result.push_back(p);
        return result;
    }
};

// All four edges are checked with a 1e-3 tolerance, because positions come from float fractions of
// the page, such as the 124.5 row height below.
void ExpectRect(const TFloatRect& AActual, double AL, double AT, double AR, double AB)
{
    EXPECT_NEAR(AActual.Left, AL, 1e-3);
    EXPECT_NEAR(AActual.Top, AT, 1e-3);
    EXPECT_NEAR(AActual.Right, AR, 1e-3);
    EXPECT_NEAR(AActual.Bottom, AB, 1e-3);
}

// A solid ARGB32 image, used both as a photo file saved to disk and as a mask source, where only
// its colour and size matter.
QImage Filled(int AW, int AH, QRgb AColor)
{
    QImage image(AW, AH, QImage::Format_ARGB32);
    image.fill(AColor);
    return image;
}

// Square cells whose side is ASize as a fraction of the area. CollageMaskCells turns 0.06 into 17
// cells per side.
TGR32_CollageMaskGenerate MaskSettings(float ASize)
{
    TGR32_CollageMaskGenerate mask;
    mask.Layer.Size = {ASize, ASize};
    return mask;
}

} // namespace

TEST(CollageGrid, CellsFollowMarginsAndGaps)
{
    TPreview view(400, 300);
    TGR32_CollageGridGenerate grid;
    grid.Page.Margin = {0.1f, 0.1f, 0.05f, 0.05f};
    // Offsets are fractions of the page size, not of the usable area: 0.025 × 400 = 10 and 0.02 ×
    // 300 = 6.
    grid.Layer.Offset = {0.025f, 0.02f};
    grid.Layer.Count = {3, 2};
    EXPECT_EQ(GenerateCollageGrid(view.Project, {}, grid, {}), 6);
    const auto layers = view.Pictures();
    ASSERT_EQ(layers.size(), 6u);
    // L = 40, T = 30, UW = 400 - 60 = 340, UH = 300 - 45 = 255, ox = 10, oy = 6,
    // CW = (340 - 10) / 3 = 110, CH = (255 - 6) / 2 = 124.5; rows outside, columns inside.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const double left = c * 110.0 + 40 + 10, top = r * 124.5 + 30 + 6;
            // Layers come row by row, at index r * 3 + c. For example, r = 1, c = 2 gives left 2 ×
            // 110 + 50 = 270, top 124.5 + 36 = 160.5, right 370 and bottom 279.
            ExpectRect(layers[size_t(r * 3 + c)]->Location(), left, top, left + 110 - 10, top + 124.5 - 6);
        }
}

TEST(CollageGrid, CentralPhotoNeedsOneCountOfFour)
{
    struct TCase {
        QPoint Count;
        bool Enable;
        bool CenterUsed;
    };
    // A 3 x 3 grid with the centre enabled still places no central photo, and 5 x 5 with it
    // disabled places none; the other two shapes do.
    for (const TCase& c : {TCase{{3, 5}, true, true}, TCase{{3, 3}, true, false}, TCase{{5, 3}, true, true},
                           TCase{{5, 5}, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.Count.x() << "x" << c.Count.y() << " enable " << c.Enable);
        TGR32_CollageGridGenerate grid;
        grid.Layer.Count = c.Count;
        grid.Layer.Center = {c.Enable, {0.3f, 0.3f}};
        EXPECT_EQ(CollageGridCenterUsed(grid), c.CenterUsed);
        TPreview view(400, 400);
        const int made = GenerateCollageGrid(view.Project, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, grid, {});
        const auto layers = view.Pictures();
        ASSERT_EQ(int(layers.size()), made);
        if (c.CenterUsed) {
            // The central photo comes first, gets photo 0, and takes the place of the cells it covers.
            ExpectRect(layers[0]->Location(), 200 - 60, 200 - 60, 200 + 60, 200 + 60);
            EXPECT_EQ(layers[0]->Picture().Name(), QStringLiteral("a.jpg"));
            // At most Count cells plus one photo minus at least one cell: the covered cells are
            // dropped, so the total never exceeds the plain cell count.
            EXPECT_LT(made, c.Count.x() * c.Count.y() + 1);
        } else {
            EXPECT_EQ(made, c.Count.x() * c.Count.y());
        }
    }
}

TEST(CollageGrid, CellTouchingTheCentralPhotoStaysEmpty)
{
    // 4 x 4 cells of 100 on a 400 page; a central photo of exactly the middle 2 x 2 cells touches every other cell
    // along an edge or at a corner, and the overlap test is inclusive: only the central photo is placed.
    TPreview view(400, 400);
    TGR32_CollageGridGenerate grid;
    grid.Layer.Count = {4, 4};
    grid.Layer.Center = {true, {0.5f, 0.5f}};
    // 0.5 × 400 gives a square from 100 to 300, exactly the middle four cells; with inclusive
    // overlap the twelve border cells count as covered too.
    EXPECT_EQ(GenerateCollageGrid(view.Project, {}, grid, {}), 1);
    // A slightly smaller photo frees the ring of twelve cells.
    TPreview smaller(400, 400);
    // 0.49 × 400 = 196, spanning 102 to 298, so the border cells ending at 100 or starting at 300
    // no longer touch it.
    grid.Layer.Center.Size = {0.49f, 0.49f};
    EXPECT_EQ(GenerateCollageGrid(smaller.Project, {}, grid, {}), 1 + 12);
    // Index 1 is the first grid cell after the central photo (top left), and index 12 is the last
    // (bottom right).
    ExpectRect(smaller.Pictures()[1]->Location(), 0, 0, 100, 100);
    ExpectRect(smaller.Pictures()[12]->Location(), 300, 300, 400, 400);
}

TEST(CollageGrid, PhotosRepeatInListOrderAndNoPhotosMakeEmptyFrames)
{
    const QStringList photos{QStringLiteral("p0.jpg"), QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")};
    TPreview view;
    TGR32_CollageGridGenerate grid;
    grid.Layer.Count = {3, 3};
    ASSERT_EQ(GenerateCollageGrid(view.Project, photos, grid, {}), 9);
    QStringList names;
    for (auto* layer : view.Pictures())
        names << layer->Picture().Name();
    // Photos are assigned cyclically: cell i gets photos[i % 3].
    EXPECT_EQ(names, photos + photos + photos);
    // 7 % 3 = 1 gives p1.jpg; with an empty list the name is an empty string instead of a division
    // by zero.
    EXPECT_EQ(CollageFileAt(7, photos), QStringLiteral("p1.jpg"));
    EXPECT_EQ(CollageFileAt(7, {}), QString());

    TPreview empty;
    // Without photos, all nine frames are still made, each with an empty picture name.
    ASSERT_EQ(GenerateCollageGrid(empty.Project, {}, grid, {}), 9);
    for (auto* layer : empty.Pictures())
        EXPECT_TRUE(layer->Picture().Name().isEmpty());
}

TEST(CollageGrid, CountsOutsideTheRangeAreClampedAndNoPageMakesNothing)
{
    struct TCase {
        QPoint Count;
        int Layers;
    };
    // The expected counts show each axis clamped to 1 through 20: {0, 0} becomes 1 x 1, {0, 3}
    // becomes 1 x 3, {1e9, 2} becomes 20 x 2 = 40, and {-5, 1e9} becomes 1 x 20.
    for (const TCase& c : {TCase{{0, 0}, 1}, TCase{{0, 3}, 3}, TCase{{1000000000, 2}, 40},
                           TCase{{-5, 1000000000}, 20}}) {
        TPreview view;
        TGR32_CollageGridGenerate grid;
        grid.Layer.Count = c.Count;
        EXPECT_EQ(GenerateCollageGrid(view.Project, {}, grid, {}), c.Layers) << c.Count.x() << "x" << c.Count.y();
        for (auto* layer : view.Pictures())
            EXPECT_TRUE(std::isfinite(layer->Location().Width()) && layer->Location().Width() > 0);
    }
    // A default project has no page, so both generators return 0 instead of placing anything.
    TGR32_CoreProject noPage;
    EXPECT_EQ(GenerateCollageGrid(noPage, {}, {}, {}), 0);
    EXPECT_EQ(GenerateCollageMask(noPage, {}, MaskSettings(0.1f), {}), 0);
}

TEST(CollageGrid, DefaultCentralSizeLeavesOneRingOfCells)
{
    TPreview view(400, 300);
    TGR32_CollageGridGenerate grid;
    grid.Layer.Count = {5, 4};
    DefaultCollageCenterSize(view.Project, grid);
    // c' = 400 / 5 = 80: (400 - 160) / 400; vertically 300 / 4 = 75: (300 - 150) / 300.
    EXPECT_NEAR(grid.Layer.Center.Size.X, 0.6, 1e-6);
    EXPECT_NEAR(grid.Layer.Center.Size.Y, 0.5, 1e-6);
    // For a 3 x 8 grid the call leaves the size already set untouched.
    grid.Layer.Count = {3, 8};
    grid.Layer.Center.Size = {0.1f, 0.1f};
    DefaultCollageCenterSize(view.Project, grid);
    EXPECT_EQ(grid.Layer.Center.Size, (TFloatPoint{0.1f, 0.1f}));
}

TEST(CollageGrid, FittingPutsPhotosInCellsOfTheirShape)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png")), tall = dir.filePath(QStringLiteral("tall.png"));
    ASSERT_TRUE(Filled(90, 30, 0xFF808080).save(wide));
    ASSERT_TRUE(Filled(30, 90, 0xFF808080).save(tall));
    // A 4 x 4 grid with a tall central photo: in list order the central photo gets the wide one.
    TGR32_CollageGridGenerate grid;
    grid.Layer.Count = {4, 4};
    grid.Layer.Center = {true, {0.2f, 0.6f}};
    TPreview plain(400, 400), fitted(400, 400);
    // Without fitting, list order hands the first photo, the wide one, to the tall central cell.
    GenerateCollageGrid(plain.Project, {wide, tall}, grid, {});
    EXPECT_EQ(plain.Pictures()[0]->Picture().Name(), wide);
    // The trailing {true} turns fitting on, so the tall central cell takes the tall photo.
    const int made = GenerateCollageGrid(fitted.Project, {wide, tall}, grid, {}, {true});
    ASSERT_EQ(made, int(fitted.Pictures().size()));
    EXPECT_EQ(fitted.Pictures()[0]->Picture().Name(), tall);
    // The same photos are used as often as without fitting.
    QStringList a, b;
    for (auto* l : plain.Pictures())
        a << l->Picture().Name();
    for (auto* l : fitted.Pictures())
        b << l->Picture().Name();
    // Sorting compares the name lists as multisets: fitting changes which cell a photo lands in,
    // not how often each photo is used.
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
}

TEST(CollageGrid, ShuffleMovesPlacesNotPhotos)
{
    TPreview view;
    TGR32_CollageGridGenerate grid;
    grid.Layer.Count = {4, 3};
    const QStringList photos{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    GenerateCollageGrid(view.Project, photos, grid, {});
    std::vector<TFloatRect> before;
    for (auto* layer : view.Pictures())
        before.push_back(layer->Location());
    // The seeded generator makes the shuffle repeatable, so the moved count below is stable.
    TCollageRandom random(3);
    ShuffleCollageLayers(*view.Page, random);
    std::vector<TFloatRect> after;
    int moved = 0;
    const auto layers = view.Pictures();
    for (size_t i = 0; i < layers.size(); ++i) {
        after.push_back(layers[i]->Location());
        moved += !(after.back() == before[i]);
        // Layer order and photo names are kept; only the locations are permuted.
        EXPECT_EQ(layers[i]->Picture().Name(), photos[int(i) % 3]);
    }
    // With seed 3, more than half of the twelve cells change place.
    EXPECT_GT(moved, 6);
    // The same places, each once.
    const auto key = [](const TFloatRect& r) { return std::make_pair(r.Left, r.Top); };
    std::vector<std::pair<float, float>> a, b;
    for (size_t i = 0; i < before.size(); ++i) {
        a.push_back(key(before[i]));
        b.push_back(key(after[i]));
    }
    // Sorting both key lists and comparing them proves the shuffle is a permutation of the
    // original places.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST(CollageMask, CellCountsRoundHalvesToEven)
{
    struct TCase {
        float Size;
        int Cells;
    };
    // The expected counts match 1 / Size rounded: 0.15 gives 6.67, so 7; 0.06 gives 16.67, so 17;
    // 0.4 gives 2.5, so 2 (half to even). 0.001 caps at 50, and zero, negative, NaN and infinite
    // sizes give 0.
    for (const TCase& c : {TCase{0.15f, 7}, TCase{0.06f, 17}, TCase{0.02f, 50}, TCase{0.4f, 2}, TCase{0.001f, 50},
                           TCase{0, 0}, TCase{-0.1f, 0}, TCase{NAN, 0}, TCase{INFINITY, 0}}) {
        EXPECT_EQ(CollageMaskCells(MaskSettings(c.Size)), QPoint(c.Cells, c.Cells)) << c.Size;
    }
}

TEST(CollageMask, DarkMeansInsideByTheLuminanceRule)
{
    struct TCase {
        QRgb Color;
        bool Inside;
    };
    // (R × 61 + G × 174 + B × 21) >> 8 < 127.
    for (const TCase& c : {TCase{0xFF000000, true}, TCase{0xFFFFFFFF, false}, TCase{0xFF7E7E7E, true},
                           TCase{0xFF7F7F7F, false}, TCase{0xFFFF0000, true}, TCase{0xFF00FF00, false},
                           TCase{0xFF0000FF, true}, TCase{0xFFFF00FF, true}, TCase{0x00000000, true}}) {
        TCollageMask mask;
        // The 4 x 4 image is stretched over a 10 x 10 area, and point (3, 3) samples it.
        mask.SetImage(Filled(4, 4, c.Color), QSize(10, 10));
        EXPECT_EQ(mask.Inside(3, 3), c.Inside) << std::hex << c.Color;
    }
    // Points are clamped to the area; an empty mask has no inside.
    TCollageMask mask;
    QImage half = Filled(2, 1, 0xFFFFFFFF);
    half.setPixel(0, 0, 0xFF000000);
    // The left pixel is black and the right one white, stretched over 100 x 50, so x below 50 is
    // inside.
    mask.SetImage(half, QSize(100, 50));
    // -1e9 clamps to x = 0, the black half.
    EXPECT_TRUE(CollageMaskPointInside(mask, -1e9, 0, 100, 50));
    EXPECT_TRUE(CollageMaskPointInside(mask, 49, 25, 100, 50));
    EXPECT_FALSE(CollageMaskPointInside(mask, 51, 25, 100, 50));
    // 1e12 clamps to the right edge, the white half; NaN is never inside.
    EXPECT_FALSE(CollageMaskPointInside(mask, 1e12, 25, 100, 50));
    EXPECT_FALSE(CollageMaskPointInside(mask, NAN, 25, 100, 50));
    EXPECT_FALSE(CollageMaskPointInside(TCollageMask(), 0, 0, 100, 50));
}

TEST(CollageMask, WhiteMakesNothingBlackFillsEveryCellHalfFillsHalf)
{
    QTemporaryDir dir;
    struct TCase {
        const char* Name;
        QImage Image;
        int Layers;
    };
    QImage left = Filled(200, 100, 0xFFFFFFFF);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            left.setPixel(x, y, 0xFF000000);
    // 0.06 gives 17 x 17 cells. A single black pixel stretched over the area fills them all, and
    // the left-half image fills 8 of the 17 columns.
    for (const TCase& c : {TCase{"white.png", Filled(50, 50, 0xFFFFFFFF), 0},
                           TCase{"black.png", Filled(50, 50, 0xFF000000), 17 * 17},
                           TCase{"one.png", Filled(1, 1, 0xFF000000), 17 * 17},
                           TCase{"left.png", left, 8 * 17}}) {
        const QString file = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(c.Image.save(file));
        TPreview view(400, 300);
        TGR32_CollageMaskGenerate mask = MaskSettings(0.06f);
        mask.Name = file;
        // Mask names the image file to read; Seed fixes the random part so the count repeats.
        EXPECT_EQ(GenerateCollageMask(view.Project, {}, mask, {}, {.Seed = 1}), c.Layers) << c.Name;
    }
    // The cell rectangles: column c and row r of Size × the usable area.
    TPreview view(400, 300);
    TCollageMask black;
    black.SetImage(Filled(1, 1, 0xFF000000), QSize(400, 300));
    TGR32_CollageMaskGenerate mask = MaskSettings(0.25f);
    // 0.25 gives 4 x 4 cells of 100 x 75 on the 400 x 300 page, all inside the black mask.
    ASSERT_EQ(GenerateCollageMask(view.Project, {}, mask, {}, {.Seed = 1, .Mask = &black}), 16);
    // Columns are the outer loop.
    ExpectRect(view.Pictures()[1]->Location(), 0, 75, 100, 150);
    // Index 1 is column 0, row 1, and index 4 is column 1, row 0.
    ExpectRect(view.Pictures()[4]->Location(), 100, 0, 200, 75);
    // 50 x 50 black cells are more than a page may hold (a file with more is refused when opened): the layout stops
    // at the page's limit.
    TPreview full(400, 300);
    // 0.02 asks for 50 x 50 = 2500 cells; the result is capped at MaxLayers.
    EXPECT_EQ(GenerateCollageMask(full.Project, {}, MaskSettings(0.02f), {}, {.Seed = 1, .Mask = &black}),
              TGR32_CorePage::MaxLayers);
    // A mask that cannot be read places nothing.
    mask.Name = dir.filePath(QStringLiteral("missing.png"));
    TPreview missing;
    EXPECT_EQ(GenerateCollageMask(missing.Project, {}, mask, {}), 0);
}

TEST(CollageMask, RandomAnglesStayInTheirRangeAndRepeatWithASeed)
{
    TCollageMask black;
    black.SetImage(Filled(1, 1, 0xFF000000), QSize(400, 300));
    TGR32_CollageMaskGenerate mask = MaskSettings(0.1f);
    mask.Layer.Random.Enable = true;
    // With the third component 0, every layer keeps exactly the middle value 10, even with 99 in
    // the first.
    mask.Layer.Random.Angle = {99, 10, 0};
    TPreview still;
    // 0.1 gives 10 x 10 = 100 cells, all inside the black mask.
    ASSERT_EQ(GenerateCollageMask(still.Project, {}, mask, {}, {.Mask = &black}), 100);
    for (auto* layer : still.Pictures())
        EXPECT_FLOAT_EQ(layer->Angle(), 10);

    // Base angle 20 and noise 30, with random offsets on as well.
    mask.Layer.Random.Angle = {0, 20, 30};
    mask.Layer.Random.Offset = {0.05f, 0.05f};
    const auto angles = [&](uint64_t ASeed) {
        TPreview view;
        GenerateCollageMask(view.Project, {}, mask, {}, {.Seed = ASeed, .Mask = &black});
        std::vector<float> result;
        for (auto* layer : view.Pictures())
            result.push_back(layer->Angle());
        return result;
    };
    // The same seed must reproduce every angle, and a different seed must change at least one.
    const std::vector<float> a = angles(7), b = angles(7), c = angles(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::set<float> distinct;
    for (float angle : a) {
        // Add ± Random(Trunc(Noise)), 0 … 29; a layer may keep angles as 0 … 360.
        const float turn = std::fmod(angle - 20 + 720, 360.0f);
        EXPECT_TRUE(turn < 30 || turn > 360 - 30) << angle;
        distinct.insert(angle);
    }
    // Seeded once per layout: photos placed at once still differ.
    EXPECT_GT(distinct.size(), 10u);

    TCollageRandom random(1);
    // Random returns 0 for zero and negative bounds instead of failing.
    for (int n : {0, -1, -1000000000})
        EXPECT_EQ(random.Random(n), 0);
    for (int i = 0; i < 100; ++i) {
        // For a positive bound, values fall in 0 through n - 1.
        const int v = random.Random(3);
        EXPECT_TRUE(v >= 0 && v < 3);
    }
}

TEST(CollageMask, TextMaskDrawsTheWordInBlack)
{
    struct TCase {
        QString Text;
        bool Fits;
    };
    // 297 x 210 with true gives 1000 x 707 (1000 × 210 / 297 ≈ 707.07). 210 x 297 with false gives
    // 1414 x 1000 (1000 × 297 / 210 ≈ 1414.3). A zero side gives an empty size.
    const QSize canvas = CollageMaskCanvasSize(297, 210, true);
    EXPECT_EQ(canvas, QSize(1000, 707));
    EXPECT_EQ(CollageMaskCanvasSize(210, 297, false), QSize(1414, 1000));
    EXPECT_EQ(CollageMaskCanvasSize(0, 297, true), QSize());
    // Each case, including empty text and 500 characters, is expected to draw some dark pixels and
    // none on the canvas border.
    for (const TCase& c : {TCase{QStringLiteral("LOVE"), true}, TCase{QString(), true},
                           TCase{QString(500, QLatin1Char('W')), true}}) {
        TCollageTextMask text;
        text.Text = c.Text;
        const QImage image = DrawCollageTextMask(text, canvas);
        ASSERT_EQ(image.size(), canvas);
        int dark = 0;
        bool edge = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (TCollageMask::Luminance(image.pixel(x, y)) < 127) {
                    ++dark;
                    edge = edge || x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
                }
        EXPECT_GT(dark, 0) << c.Text.size();
        EXPECT_FALSE(edge) << "the word is cut at the canvas edge: " << c.Text.size();
    }
    // A text collage: photos only where the letters are.
    TCollageTextMask text;
    text.Text = QStringLiteral("I");
    TCollageMask mask;
    mask.SetImage(DrawCollageTextMask(text, QSize(400, 300)), QSize(400, 300));
    TPreview view(400, 300);
    const int made = GenerateCollageMask(view.Project, {}, MaskSettings(0.05f), {}, {.Seed = 1, .Mask = &mask});
    // 0.05 gives 20 x 20 = 400 cells; a single letter should cover more than 5 and fewer than 200
    // of them.
    EXPECT_GT(made, 5);
    EXPECT_LT(made, 200);
}

TEST(CollagePhotoProxies, SharedPhotosAreDecodedOnceAndPaintTheSame)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.png")), single = dir.filePath(QStringLiteral("one.png"));
    QImage photo(160, 120, QImage::Format_ARGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            photo.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    ASSERT_TRUE(photo.save(shared));
    ASSERT_TRUE(Filled(50, 50, 0xFF204080).save(single));
    TPreview view(400, 300);
    TCollageMask black;
    black.SetImage(Filled(1, 1, 0xFF000000), QSize(400, 300));
    // Five cells: photos shared, shared, one, shared, shared.
    TGR32_CollageMaskGenerate mask = MaskSettings(0.2f);
    // Y = 1 makes a single row of 5 cells; photos cycle through the list of three, so cells 0, 1,
    // 3 and 4 get the shared file.
    mask.Layer.Size.Y = 1;
    GenerateCollageMask(view.Project, {shared, shared, single}, mask, {}, {.Seed = 1, .Mask = &black});
    ASSERT_EQ(view.Pictures().size(), 5u);
    TBitmap32 before(400, 300, 0xFF000000), after(400, 300, 0xFF000000);
    // Painting before the proxies are made gives the reference image for the pixel comparison
    // below.
    ASSERT_TRUE(view.Page->PaintTo(before, QRect(0, 0, 400, 300)));
    // Prepare returns 1 here. Afterwards, the shared photo's layers point into the proxies folder,
    // while the photo used once keeps its path.
    EXPECT_EQ(TCollagePhotoProxies::Prepare(*view.Page, QSize(400, 300), dir.filePath(QStringLiteral("proxies"))), 1);
    const auto layers = view.Pictures();
    EXPECT_TRUE(layers[0]->Picture().Name().startsWith(dir.filePath(QStringLiteral("proxies"))));
    EXPECT_EQ(layers[0]->Picture().Name(), layers[4]->Picture().Name());
    EXPECT_EQ(layers[2]->Picture().Name(), single);
    ASSERT_TRUE(view.Page->PaintTo(after, QRect(0, 0, 400, 300)));
    // Swapping in proxies must not change a single painted pixel at this size.
    EXPECT_EQ(before.Image(), after.Image());
}

TEST(CollageTemplate, RoundTripRefusalsAndClampedCounts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.son"));
    TGR32_CollageGridGenerate grid;
    grid.Page.Margin = {0.01f, 0.02f, 0.03f, 0.04f};
    grid.Layer.Center = {true, {0.4f, 0.35f}};
    grid.Layer.Count = {5, 6};
    grid.Layer.Offset = {0.015f, 0.025f};
    TGR32_CollageEffect effect;
    effect.Conture.Enable = true;
    effect.SetContureWidth(9);
    effect.Conture.Color = 0xFF102030;
    // Shadow fields are given in aggregate order, with an ARGB colour last.
    effect.Shadow = {true, 30, 1.5f, 4, 0x80FF0000};
    ASSERT_TRUE(SaveCollageGridTemplate(grid, effect, file));
    TGR32_CollageGridGenerate readGrid;
    TGR32_CollageEffect readEffect;
    ASSERT_TRUE(LoadCollageGridTemplate(readGrid, readEffect, file));
    // A saved template reads back equal field by field, margins, centre, counts, offsets and
    // effect included.
    EXPECT_EQ(readGrid, grid);
    EXPECT_EQ(readEffect, effect);

    struct TCase {
        const char* Name;
        QByteArray Text; // "son build" text; empty: raw bytes below
        QByteArray Raw;
        bool Read;
        QPoint Count;
    };
    // Preset to a value the files never hold, so a refused read is seen to leave the count alone.
    const QPoint kept{2, 7};
    for (const TCase& c : {
             TCase{"other root", {}, "<?xml version=\"1.0\"?><Other><Layer/></Other>", false, kept},
             TCase{"damaged", {}, "<?xml version=\"1.0\"?><CollageGridGenerate><Layer><Cou", false, kept},
             TCase{"not a file", {}, "\x89PNG\r\n\x1a\n", false, kept},
             TCase{"zero counts", {}, "", true, {1, 1}},
             TCase{"huge counts", {}, "", true, {20, 20}},
         }) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QLatin1String(c.Name) + QStringLiteral(".son"));
        // The first three cases write their raw bytes directly; the count cases instead save real
        // templates with out-of-range counts.
        if (!c.Raw.isEmpty()) {
            ASSERT_TRUE(WriteAll(path, c.Raw));
        } else {
            TGR32_CollageGridGenerate counts;
            // (0, -3) must read back as 1 x 1, and (1e9, 2^30) as 20 x 20.
            counts.Layer.Count = QString::fromLatin1(c.Name).startsWith(QLatin1String("zero")) ? QPoint(0, -3)
                                                                                                 : QPoint(1000000000, 1 << 30);
            // Written past the ranges as another program might.
            ASSERT_TRUE(SaveCollageGridTemplate(counts, {}, path));
        }
        TGR32_CollageGridGenerate g;
        g.Layer.Count = kept;
        TGR32_CollageEffect e;
        e.Conture.Enable = true;
        // A read that succeeds resets the effect to its defaults, while a refused read leaves both
        // outputs as they were.
        EXPECT_EQ(LoadCollageGridTemplate(g, e, path), c.Read);
        EXPECT_EQ(g.Layer.Count, c.Count);
        if (c.Read)
            EXPECT_EQ(e, TGR32_CollageEffect()); // the effect starts from its defaults
        else
            EXPECT_TRUE(e.Conture.Enable); // a refused file changes nothing
    }
}

TEST(CollageApply, TwoCollagesStackAndOneUndoRemovesOne)
{
    TDocument user(800, 600);
    user.Project.SetDesigned(false);
    user.Page->ResizeLayers();
    TGR32_History& history = user.Project.History();
    history.SetEnable(true);
    // The user's own layer, which only a clearing apply may remove.
    user.AddLayer({0, 0, 10, 10});
    // Baseline history count, so each apply can be checked to add exactly one step.
    const int before = history.Count();
    const auto apply = [&](bool AClear) {
        TPreview preview(400, 300);
        TGR32_CollageGridGenerate grid;
        grid.Layer.Count = {2, 2};
        TGR32_CollageEffect effect;
        effect.Conture.Enable = true;
        effect.Shadow.Enable = true;
        GenerateCollageGrid(preview.Project, {QStringLiteral("x.jpg")}, grid, effect);
        const int added = ApplyCollage(*preview.Page, *user.Page, {.ClearPrevious = AClear});
        // Applying moves the layers out of the preview and leaves it empty.
        EXPECT_EQ(preview.Page->Layers().Count(), 0);
        return added;
    };
    const auto live = [&] {
        int n = 0;
        for (int i = 0; i < user.Page->Layers().Count(); ++i)
            n += !user.Page->Layers().Items(i)->Deleted();
        return n;
    };
    EXPECT_EQ(apply(false), 4);
    EXPECT_EQ(apply(false), 4);
    EXPECT_EQ(live(), 1 + 8);
    EXPECT_EQ(history.Count(), before + 2);
    // Scaled from the 400 x 300 preview to the 800 x 600 page, with the photo and the effect.
    auto* top = dynamic_cast<TGR32_PictureLayer*>(user.Page->Layers().Items(user.Page->Layers().Count() - 1));
    ASSERT_NE(top, nullptr);
    // The last layer is cell (1, 1) of the 2 x 2 preview, 200 to 400 by 150 to 300; doubled, that
    // is 400 to 800 by 300 to 600.
    ExpectRect(top->Location(), 400, 300, 800, 600);
    EXPECT_EQ(top->Picture().Name(), QStringLiteral("x.jpg"));
    EXPECT_TRUE(top->ContureEnable());
    EXPECT_TRUE(top->Shadow().Enable());
    // One undo removes only the second collage's four layers, and redo brings them back.
    history.Undo();
    EXPECT_EQ(live(), 1 + 4);
    history.Redo();
    EXPECT_EQ(live(), 1 + 8);
    // Clearing the page first is part of the same step.
    EXPECT_EQ(apply(true), 4);
    // ClearPrevious also deletes the user's own layer and both earlier collages, leaving only the
    // new four.
    EXPECT_EQ(live(), 4);
    history.Undo();
    // A single undo restores all nine, so the clearing and the adding are one history step.
    EXPECT_EQ(live(), 1 + 8);

    // A mask collage brings its background along, in the same step; the page format stays the user's.
    TPreview preview(400, 300);
    preview.Page->SetFillType(pftSolid);
    preview.Page->SetFillSolidColor(0xFF112233);
    const TColor32 colour = user.Page->FillSolidColor();
    // The background colour is copied while the page format stays 800 wide, and one undo restores
    // the colour without touching the layers.
    ApplyCollage(*preview.Page, *user.Page, {.CopyBackground = true});
    EXPECT_EQ(user.Page->FillSolidColor(), 0xFF112233u);
    EXPECT_EQ(user.Page->PageFormat().Width(), 800);
    history.Undo();
    EXPECT_EQ(user.Page->FillSolidColor(), colour);
    EXPECT_EQ(live(), 1 + 8);
}

TEST(CollageSettings, RememberedValuesFallBackToTheirDefaults)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    TCollageWizardSettings values;
    // The empty ini file holds no keys, so every field takes its default.
    values.Read(settings);
    EXPECT_EQ(values.ParamSizeMask, 6);
    EXPECT_EQ(values.ParamSizeText, 2);
    EXPECT_EQ(values.ParamContureColorMask, 0xFFFFFF);
    EXPECT_TRUE(values.ParamContureEnabledMask);
    EXPECT_FALSE(values.ParamShadowEnabledGrid);
    EXPECT_EQ(values.ParamShadowAngleGrid, -45);
    struct TCase {
        const char* Name;
        QVariant Stored;
        int Read;
    };
    // A stored 15 is kept, while 2 and 16 fall back to 6; -180 is kept and -181 falls back to 5; a
    // non-numeric value falls back to 20; 11 falls back to 7.
    for (const TCase& c : {TCase{"ParamSizeMask", 15, 15}, TCase{"ParamSizeMask", 2, 6}, TCase{"ParamSizeMask", 16, 6},
                           TCase{"ParamSizeText", 2, 2}, TCase{"ParamAngleText", -181, 5},
                           TCase{"ParamAngleText", -180, -180}, TCase{"ParamShadowSmoothGrid", "x", 20},
                           TCase{"ParamContureColorGrid", 0x123456, 0x123456},
                           TCase{"ParamContureSizeText", 11, 7}}) {
        // Keys are stored with the Wzrd_ prefix.
        settings.setValue(QStringLiteral("Wzrd_") + QLatin1String(c.Name), c.Stored);
        TCollageWizardSettings read;
        read.Read(settings);
        // Entries maps each key name to a pointer to its int member, so the read value can be
        // checked by name.
        for (const auto& entry : TCollageWizardSettings::Entries())
            if (QLatin1String(entry.Name) == QLatin1String(c.Name))
                EXPECT_EQ(read.*entry.IntField, c.Read) << c.Name << " " << c.Stored.toString().toStdString();
        // Removing the key keeps one case's stored value from leaking into the next.
        settings.remove(QStringLiteral("Wzrd_") + QLatin1String(c.Name));
    }
    // Writing keeps to the applied kind.
    values.ParamSizeMask = 9;
    values.ParamSizeText = 9;
    // Writing for the mask kind stores mask keys only; the text-kind size is not written.
    values.Write(settings, TCollageWizardSettings::ckMask);
    EXPECT_EQ(settings.value(QStringLiteral("Wzrd_ParamSizeMask")).toInt(), 9);
    EXPECT_FALSE(settings.contains(QStringLiteral("Wzrd_ParamSizeText")));
}

TEST(CollageData, ShippedTemplatesAndMasksAreUsable)
{
    const QString data = BinDir() + QStringLiteral("/Data");
    const QFileInfoList grids = QDir(data + QStringLiteral("/Collage/Grid")).entryInfoList({QStringLiteral("*.son")});
    EXPECT_GE(grids.size(), 20);
    for (const QFileInfo& file : grids) {
        TGR32_CollageGridGenerate grid;
        TGR32_CollageEffect effect;
        EXPECT_TRUE(LoadCollageGridTemplate(grid, effect, file.absoluteFilePath())) << file.fileName().toStdString();
        // Each template needs a 256 x 256 JPEG thumbnail with the same base name.
        const QString thumbnail = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".jpg");
        EXPECT_EQ(QImage(thumbnail).size(), QSize(256, 256)) << thumbnail.toStdString();
    }
    QFileInfoList masks = QDir(data + QStringLiteral("/Collage/Mask")).entryInfoList({QStringLiteral("*.png")});
    // The text collage's mask is checked together with the mask folder's images.
    masks << QFileInfo(data + QStringLiteral("/Collage/Text/Text.png"));
    EXPECT_GE(masks.size(), 31);
    for (const QFileInfo& file : masks) {
        // Each has photos inside and room outside at the size of the mask kind's default cells.
        TPreview view(300, 300);
        TGR32_CollageMaskGenerate mask = MaskSettings(0.06f);
        mask.Name = file.absoluteFilePath();
        // At 0.06, each mask must place more than 10 photos and fewer than all 17 x 17 cells.
        const int made = GenerateCollageMask(view.Project, {}, mask, {}, {.Seed = 1});
        EXPECT_GT(made, 10) << file.fileName().toStdString();
        EXPECT_LT(made, 17 * 17) << file.fileName().toStdString();
    }
    // The rim background image must load as a non-null image.
    EXPECT_FALSE(QImage(data + QStringLiteral("/Background/Rim.jpg")).isNull());
}
