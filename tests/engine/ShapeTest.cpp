// Vector shapes: builder outlines, the build into a rectangle (mirrors, rotation, contours), drawing, tags, shape
// files and history.
#include "TGR32_Shape.h"

#include "ImageCompare.h"
#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_ShapeBuilders.h"
#include "TZelSonTag.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads outline number AOutline (the first by default) of the polygon and turns each fixed-point
// vertex into a float point, in the order the outline stores them.
std::vector<TFloatPoint> Points(const TPolygon32& APolygon, int AOutline = 0)
{
    std::vector<TFloatPoint> result;
    for (const TFixedPoint& p : APolygon.Outline(AOutline))
        result.push_back({float(FixedToFloat(p.X)), float(FixedToFloat(p.Y))});
    return result;
}

// Twice the signed area; negative for an outline that runs counter-clockwise on a y-down screen.
double SignedArea2(const std::vector<TFloatPoint>& APoints)
{
    // Shoelace sum over every edge. For example, (0,0) → (10,0) → (0,10) gives 0 + 100 + 0 = 100,
    // which is positive: on a y-down screen that path turns clockwise.
    double sum = 0;
    for (size_t i = 0; i < APoints.size(); ++i) {
        const TFloatPoint& a = APoints[i];
        // The modulo joins the last point back to the first, so the closing edge is counted.
        const TFloatPoint& b = APoints[(i + 1) % APoints.size()];
        sum += double(a.X) * b.Y - double(b.X) * a.Y;
    }
    return sum;
}

// Even-odd test: it casts a ray to the right from (AX, AY) and flips the result at each edge the
// ray crosses. On an empty polygon the loop never runs and the result is false.
bool Inside(const std::vector<TFloatPoint>& APoly, double AX, double AY)
{
    bool in = false;
    // j trails i by one, starting at the last point, so the first edge checked is the closing one.
    for (size_t i = 0, j = APoly.size() - 1; i < APoly.size(); j = i++) {
        const TFloatPoint& a = APoly[i];
        const TFloatPoint& b = APoly[j];
        // The first condition holds only when the edge straddles AY. This also rules out
        // horizontal edges, so the division never divides by zero.
        if ((a.Y > AY) != (b.Y > AY) && AX < (b.X - a.X) * (AY - a.Y) / (b.Y - a.Y) + a.X)
            in = !in;
    }
    return in;
}

} // namespace

// Each registered builder gets the rectangle 0,0,101,51 and must keep its points within 0..100 by
// 0..50, one short of the right and bottom edges. It must have at least three points, and its
// signed area must be negative.
TEST(ShapeBuilder, OutlinesHaveTheirPointsAndRunCounterClockwise)
{
    TGR32_Shape shape;
    for (const QString& name : TGR32_ShapeBuilder::ClassNames()) {
        // The base builder is skipped. The golden test gives it its points by hand.
        if (name == QLatin1String("TGR32_ShapeBuilder"))
            continue;
        ASSERT_NE(shape.CreateBuilder(name), nullptr) << name.toStdString();
        shape.Builder()->Build({0, 0, 101, 51});
        const auto pts = Points(*shape.Polygon());
        ASSERT_GE(pts.size(), 3u) << name.toStdString();
        EXPECT_LT(SignedArea2(pts), 0) << name.toStdString();
        for (const TFloatPoint& p : pts) {
            EXPECT_GE(p.X, -1e-3) << name.toStdString();
            EXPECT_LE(p.X, 100 + 1e-3) << name.toStdString();
            EXPECT_GE(p.Y, -1e-3) << name.toStdString();
            EXPECT_LE(p.Y, 50 + 1e-3) << name.toStdString();
        }
    }
    // An unknown class name creates nothing and returns null.
    EXPECT_EQ(shape.CreateBuilder(QStringLiteral("TGR32_NoSuchShape")), nullptr);
}

TEST(ShapeBuilder, StarHasTwoPointsPerBeamAndAnOuterPointAboveTheCentre)
{
    TGR32_Shape shape;
    // With a 101 square the centre is (50, 50), so the outer points lie 50 away and the topmost
    // outer point is (50, 0).
    shape.CreateBuilder(QStringLiteral("TGR32_StarShape"))->Build({0, 0, 101, 101});
    const auto pts = Points(*shape.Polygon());
    // Ten points: the default five beams (the undo test shows 5 as the default) each add one inner
    // and one outer point.
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_NEAR(pts[0].X, 50, 1e-4); // inner, straight below the centre
    EXPECT_NEAR(pts[0].Y, 50 + 20, 1e-4);
    EXPECT_NEAR(pts[5].X, 50, 1e-3); // outer, straight above
    EXPECT_NEAR(pts[5].Y, 0, 1e-3);
}

TEST(ShapeBuilder, RoundedRectangleWithHalfRadiusIsFourArcs)
{
    TGR32_Shape shape;
    auto* rect = static_cast<TGR32_RectangleShape*>(shape.CreateBuilder(QStringLiteral("TGR32_RoundRectangleShape")));
    rect->SetRounded(true);
    rect->SetRadius(50);
    rect->Build({0, 0, 101, 101});
    const auto pts = Points(*shape.Polygon());
    // A radius of 50 is half of the 100-pixel side, so the four arcs of 24 points each meet with
    // nothing straight between them. Every point then lies 50 from the centre.
    ASSERT_EQ(pts.size(), 4u * 24u); // r = 50: no straight edge
    for (const TFloatPoint& p : pts)
        EXPECT_NEAR(std::hypot(p.X - 50, p.Y - 50), 50, 1e-3);
}

TEST(ShapeBuilder, ArrowHeadAndShaft)
{
    TGR32_Shape shape;
    // On 200 × 100 the outline spans 0..199 by 0..99. The head starts at 0.7 × 199 = 139.3, the
    // shaft runs from 0.2 × 99 = 19.8 to 0.8 × 99 = 79.2, and the tip sits at 99 / 2 = 49.5.
    shape.CreateBuilder(QStringLiteral("TGR32_ArrowShape"))->Build({0, 0, 200, 100});
    const auto pts = Points(*shape.Polygon());
    const std::vector<TFloatPoint> expected = {{139.3f, 0},     {139.3f, 19.8f}, {0, 19.8f},  {0, 79.2f},
                                               {139.3f, 79.2f}, {139.3f, 99},    {199, 49.5f}};
    ASSERT_EQ(pts.size(), expected.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].X, expected[i].X, 1e-3) << i;
        EXPECT_NEAR(pts[i].Y, expected[i].Y, 1e-3) << i;
    }
}

TEST(Shape, ContourWidthAndSides)
{
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    // The contour width is derived from the rectangle. Here it is 1.5 for 300 × 100, with the
    // length not yet set.
    EXPECT_FLOAT_EQ(shape.ContureWidth({0, 0, 300, 100}), 1.5f);
    shape.SetContureLength(2);

    // Normal and mirrored on one or both axes: the outline fills the rectangle, runs counter-clockwise and the
    // inner contour outline lies inside it.
    const TFloatRect rects[] = {{10, 20, 110, 70}, {110, 20, 10, 70}, {10, 70, 110, 20}, {110, 70, 10, 20}};
    for (const TFloatRect& r : rects) {
        // A rectangle whose left exceeds its right, or whose top exceeds its bottom, is mirrored
        // on that axis.
        shape.Build(r);
        const auto drawed = Points(shape.Drawed());
        ASSERT_EQ(drawed.size(), 4u);
        // Mirroring must not flip the winding of the drawn outline.
        EXPECT_LT(SignedArea2(drawed), 0);
        double minX = 1e9, maxX = -1e9;
        for (const TFloatPoint& p : drawed) {
            minX = std::min<double>(minX, p.X);
            maxX = std::max<double>(maxX, p.X);
        }
        // Unlike a builder's own outline, the drawn outline reaches both x edges, 10 and 110,
        // whichever way the rectangle is mirrored.
        EXPECT_NEAR(minX, 10, 1e-3);
        EXPECT_NEAR(maxX, 110, 1e-3);
        ASSERT_NE(shape.Conture(), nullptr);
        // A solid contour has two outlines. Only outline 0 is checked against the drawn outline.
        ASSERT_EQ(shape.Conture()->OutlineCount(), 2);
        for (const TFloatPoint& p : Points(*shape.Conture(), 0))
            EXPECT_TRUE(Inside(drawed, p.X, p.Y)) << p.X << "," << p.Y;
    }

    // Double: four outlines; dashed: bands; a figure cut: the contour outside.
    shape.SetContureType(sctDouble);
    shape.Build({0, 0, 100, 50});
    EXPECT_EQ(shape.Conture()->OutlineCount(), 4);
    shape.SetContureType(sctDashed);
    shape.Build({0, 0, 100, 50});
    // Dashes split the contour into many separate outlines, here more than ten.
    EXPECT_GT(shape.Conture()->OutlineCount(), 10);
    shape.SetContureType(sctSolid);
    shape.CreateBuilder(QStringLiteral("TGR32_FigureCutShape"));
    shape.Build({0, 0, 100, 50});
    for (const TFloatPoint& p : Points(*shape.Conture(), 0))
        EXPECT_FALSE(Inside(Points(shape.Drawed()), p.X, p.Y));
}

TEST(Shape, RotationTurnsAboutTheRectangleCentre)
{
    TGR32_Shape shape;
    // The builder is built once directly. The shape's own Build below applies the angle set
    // between the two calls.
    shape.CreateBuilder(QStringLiteral("TGR32_TriangleShape"))->Build({0, 0, 101, 101});
    shape.SetCoreAngle(90);
    shape.Build({0, 0, 100, 100});
    // The apex (50, 0) turned counter-clockwise by 90° about (50, 50) goes to (0, 50).
    const auto pts = Points(shape.Drawed());
    ASSERT_EQ(pts.size(), 3u);
    // The apex is the third point, so after the turn it must sit at (0, 50).
    EXPECT_NEAR(pts[2].X, 0, 1e-3);
    EXPECT_NEAR(pts[2].Y, 50, 1e-3);
}

TEST(Shape, DrawingBeforeAnyBuildDrawsNothing)
{
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    TBitmap32 buffer(20, 20, 0);
    // Draw with no Build before it must leave every pixel of the buffer at 0.
    shape.Draw(buffer, {0, 0, 20, 20});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), 0u);
}

TEST(Shape, TagsRoundTripThroughAShapeFile)
{
    TGR32_Shape shape;
    auto* star = static_cast<TGR32_StarShape*>(shape.CreateBuilder(QStringLiteral("TGR32_StarShape")));
    star->SetBeamCount(7);
    star->SetCenterSize(55.5f);
    shape.SetCoreAngle(12.5f);
    shape.SetFillMode(sfmGradient);
    shape.SetFillSolid(0xFF102030);
    shape.SetContureEnable(false);
    shape.SetContureType(sctDashed);
    shape.SetContureLength(0.75f);
    shape.SetContureColor(0x80FF0000);

    TZelSonTag root;
    shape.SaveSonTags(&root);
    QStringList names;
    for (TZelSonTag* tag = root.FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    // Saving writes all ten tags in this fixed order, including the gradient and texture tags
    // while the fill mode is only gradient.
    EXPECT_EQ(names, QStringList({"Builder", "CoreAngle", "FillMode", "FillSolid", "FillGradient", "FillTexture",
                                  "ContureEnable", "ContureType", "ContureLength", "ContureColor"}));
    // A colour is written as hex with a leading $, alpha first. A false flag is written as 0.
    EXPECT_EQ(root.FindValue("FillSolid"), QStringLiteral("$FF102030"));
    EXPECT_EQ(root.FindValue("ContureEnable"), QStringLiteral("0"));
    // The builder's parameters sit in a tag named after its class, inside Builder.
    ASSERT_NE(root.FindTag("Builder")->FindTag("TGR32_StarShape"), nullptr);

    QTemporaryDir dir;
    const QString file = dir.filePath("Star.son");
    ASSERT_TRUE(shape.SaveSon(file));
    TGR32_Shape loaded;
    int rebuilds = 0;
    loaded.SetOnRebuild([&rebuilds](TGR32_Shape*) { ++rebuilds; });
    ASSERT_TRUE(loaded.LoadSon(file));
    // Loading a whole file raises OnRebuild exactly once, not once per property.
    EXPECT_EQ(rebuilds, 1);
    auto* loadedStar = dynamic_cast<TGR32_StarShape*>(loaded.Builder());
    ASSERT_NE(loadedStar, nullptr);
    EXPECT_EQ(loadedStar->BeamCount(), 7);
    EXPECT_FLOAT_EQ(loadedStar->CenterSize(), 55.5f);
    EXPECT_FLOAT_EQ(loaded.CoreAngle(), 12.5f);
    EXPECT_EQ(loaded.FillMode(), sfmGradient);
    EXPECT_EQ(loaded.FillSolid(), 0xFF102030u);
    EXPECT_FALSE(loaded.ContureEnable());
    EXPECT_EQ(loaded.ContureType(), sctDashed);
    EXPECT_FLOAT_EQ(loaded.ContureLength(), 0.75f);
    EXPECT_EQ(loaded.ContureColor(), 0x80FF0000u);

    // Another class's file is refused; an unknown builder keeps the current one.
    TGR32_Shape other;
    other.CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    TZelSonTag tags;
    tags.CreateTag("Builder")->CreateTag("TGR32_Bogus");
    // The tags name no known builder class, so the Oval builder created above stays.
    other.LoadSonTags(&tags);
    EXPECT_NE(dynamic_cast<TGR32_OvalShape*>(other.Builder()), nullptr);
}

TEST(Shape, FreePolygonTagsKeepEveryOutline)
{
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_ShapeBuilder"));
    TZelSonTag root;
    // Points are stored as PointX/PointY pairs. A Figure string ends one outline and starts the
    // next, so these tags make a three-point and a one-point outline.
    TZelSonTag* b = root.CreateTag("Builder")->CreateTag("TGR32_ShapeBuilder");
    for (auto [x, y] : {std::pair{0.5, 0.0}, {0.0, 10.25}, {10.0, 10.0}}) {
        b->AddFloat("PointX", x);
        b->AddFloat("PointY", y);
    }
    b->AddString("Figure", "");
    b->AddFloat("PointX", 2);
    b->AddFloat("PointY", 3);
    shape.LoadSonTags(&root);
    ASSERT_EQ(shape.Polygon()->OutlineCount(), 2);
    EXPECT_EQ(shape.Polygon()->Outline(0).size(), 3u);
    // 10.25 is compared as fixed point, the form the polygon stores it in.
    EXPECT_EQ(shape.Polygon()->Outline(0)[1].Y, FixedPoint(0, 10.25).Y);
    TZelSonTag saved;
    shape.SaveSonTags(&saved);
    // Saving writes back the same Builder subtree, Figure separator and all, so no outline is lost
    // or merged.
    EXPECT_TRUE(saved.FindTag("Builder")->IsEqual(*root.FindTag("Builder")));
}

TEST(Shape, EverySetterAndTheBuilderAreUndoable)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Shape shape(&history);
    auto* star = static_cast<TGR32_StarShape*>(shape.CreateBuilder(QStringLiteral("TGR32_StarShape")));
    star->SetBeamCount(8);
    auto* rect = static_cast<TGR32_RectangleShape*>(shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape")));
    rect->SetRadius(33);
    shape.SetCoreAngle(45);
    shape.SetFillMode(sfmTexture);
    shape.SetFillSolid(0xFF000001);
    shape.SetContureEnable(false);
    shape.SetContureType(sctDouble);
    shape.SetContureLength(1);
    shape.SetContureColor(0xFF000002);
    shape.SetContureColor(0xFF000002); // equal: no step
    // Eleven steps: two builder creations, two builder setters and seven shape setters. The
    // repeated colour adds none.
    EXPECT_EQ(history.Count(), 11);

    // Seven undos reverse the shape setters back to SetCoreAngle, restoring the defaults: colour
    // 0xFF1A1A1A, angle 0, solid fill, contour on.
    for (int i = 0; i < 7; ++i)
        history.Undo();
    EXPECT_EQ(shape.ContureColor(), 0xFF1A1A1Au);
    EXPECT_FLOAT_EQ(shape.CoreAngle(), 0);
    EXPECT_EQ(shape.FillMode(), sfmSolid);
    EXPECT_TRUE(shape.ContureEnable());
    history.Undo();
    // The eighth undo reverses SetRadius, back to its default of 10.
    EXPECT_FLOAT_EQ(rect->Radius(), 10);
    history.Undo(); // the builder change: the star comes back with its parameters
    // The very star object comes back, not a fresh one.
    EXPECT_EQ(shape.Builder(), star);
    EXPECT_EQ(star->BeamCount(), 8);
    history.Undo();
    // The tenth undo reverses SetBeamCount, back to the default five.
    EXPECT_EQ(star->BeamCount(), 5);
    for (int i = 0; i < 11; ++i)
        history.Redo();
    // After redoing, the same rectangle builder object is current again.
    EXPECT_EQ(shape.Builder(), rect);
    EXPECT_EQ(shape.ContureColor(), 0xFF000002u);
    EXPECT_EQ(shape.ContureType(), sctDouble);
}

TEST(Shape, AssignCopiesBuilderAndPropertiesAsOneStep)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Shape source;
    static_cast<TGR32_ArrowShape*>(source.CreateBuilder(QStringLiteral("TGR32_ArrowShape")))->SetWidth(44);
    source.SetFillSolid(0xFF123456);
    TGR32_Shape shape(&history);
    shape.Assign(&source);
    // Assign records a single step. The source has no history, so its own setters add nothing.
    EXPECT_EQ(history.Count(), 1);
    auto* arrow = dynamic_cast<TGR32_ArrowShape*>(shape.Builder());
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->Width(), 44);
    EXPECT_EQ(shape.FillSolid(), 0xFF123456u);
    history.Undo();
    // The target had no builder before Assign, so undoing leaves none. The fill colour goes back
    // to the default 0xFF838BBA.
    EXPECT_EQ(shape.Builder(), nullptr);
    EXPECT_EQ(shape.FillSolid(), 0xFF838BBAu);
}

TEST(Shape, FillGradientAndTextureAreUndoneWithTheShape)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Shape shape(&history);
    const std::vector<TColor32> before = shape.FillGradient()->Colors();
    TGR32_Shape source;
    source.FillGradient()->SetColors({0xFF112233, 0xFF445566, 0xFF778899});
    source.FillGradient()->SetStyle(gsRadialC);
    source.FillTexture()->SetName(QStringLiteral("/textures/tile.png"));

    // Assign copies both in its one step; a direct change of either is a step of its own.
    shape.Assign(&source);
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(shape.FillGradient()->Colors().size(), 3u);
    shape.FillGradient()->SetAngle(30);
    shape.FillTexture()->SetName(QStringLiteral("/textures/other.png"));
    // One step for Assign, then one each for the angle and the texture name.
    EXPECT_EQ(history.Count(), 3);

    // Undo runs newest first: texture name, then gradient angle, then the whole Assign.
    history.Undo();
    EXPECT_EQ(shape.FillTexture()->Name(), QStringLiteral("/textures/tile.png"));
    history.Undo();
    EXPECT_FLOAT_EQ(shape.FillGradient()->Angle(), 0);
    history.Undo();
    EXPECT_EQ(shape.FillGradient()->Colors(), before);
    // The style is compared with that of a freshly made shape, the default.
    EXPECT_EQ(shape.FillGradient()->Style(), TGR32_Shape().FillGradient()->Style());
    EXPECT_TRUE(shape.FillTexture()->Name().isEmpty());
    history.Redo();
    EXPECT_EQ(shape.FillGradient()->Colors(), source.FillGradient()->Colors());
}

TEST(Shape, TextureTileFollowsTheShorterSide)
{
    // A 400 × 200 rectangle, scale 30, a 100 × 50 texture: a 120 × 60 tile, so the fill repeats every 120 pixels.
    TGR32_Shape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    // The contour is off, so every sampled pixel is fill.
    shape.SetContureEnable(false);
    shape.SetFillMode(sfmTexture);
    TBitmap32 texture(100, 50, 0xFF0000FF);
    // The left half of the texture is red and the right half blue. In a 120-wide tile, x 0..59 is
    // red and 60..119 is blue.
    texture.FillRect(QRect(0, 0, 50, 50), 0xFFFF0000);
    shape.FillTexture()->Assign(texture);
    shape.Build({0, 0, 400, 200});
    TBitmap32 buffer(400, 200, 0);
    shape.Draw(buffer, {0, 0, 400, 200});
    EXPECT_EQ(buffer.Pixel(30, 30), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(90, 30), 0xFF0000FFu);
    // x 150 is 30 into the second tile, and y 90 is 30 into the second tile row, since tiles are
    // 60 tall. So it is red again.
    EXPECT_EQ(buffer.Pixel(150, 90), 0xFFFF0000u); // the next tile
    EXPECT_EQ(buffer.Pixel(210, 90), 0xFF0000FFu);
}

// One picture per builder: row 1 a solid fill with a solid, a double and a dashed contour; row 2 a gradient fill,
// a texture fill and no contour; row 3 mirrored horizontally, mirrored vertically and rotated by 30°.
TEST(Shape, GoldenImagesOfEveryBuilder)
{
    // Each cell is 48 square. The shape is inset 4 at the sides and by 6 top and bottom, leaving a
    // 40 × 36 rectangle. For example, column 1 of row 0 spans 52,6 to 92,42.
    constexpr int Cell = 48;
    TBitmap32 texture(8, 8, 0xFFE0C040);
    texture.FillRect(QRect(0, 0, 4, 4), 0xFF405080);
    texture.FillRect(QRect(4, 4, 4, 4), 0xFF405080);
    for (const QString& name : TGR32_ShapeBuilder::ClassNames()) {
        TGR32_Shape shape;
        shape.CreateBuilder(name);
        if (name == QLatin1String("TGR32_ShapeBuilder")) {
            // A free polygon: a heart-like outline.
            for (auto [x, y] : {std::pair{50.0, 95.0},
                                {5.0, 45.0},
                                {5.0, 20.0},
                                {25.0, 5.0},
                                {50.0, 25.0},
                                {75.0, 5.0},
                                {95.0, 20.0},
                                {95.0, 45.0}})
                shape.Polygon()->AddFloat(x, y);
        }
        if (auto* rect = dynamic_cast<TGR32_RectangleShape*>(shape.Builder());
            rect && (name.contains("Round") || name.contains("Skos"))) {
            rect->SetRounded(true);
            rect->SetRadius(30);
        }
        shape.FillGradient()->SetColors({0xFFE04040, 0xFF3060C0});
        shape.FillTexture()->Assign(texture);
        shape.SetContureLength(3);
        TBitmap32 image(3 * Cell, 3 * Cell, 0xFFFFFFFF);
        auto cell = [&](int AColumn, int ARow, bool AMirrorX, bool AMirrorY) {
            const float l = AColumn * Cell + 4, t = ARow * Cell + 6, r = l + Cell - 8, b = t + Cell - 12;
            // Swapping l with r, or t with b, mirrors the shape on that axis, as in the contour
            // test.
            const TFloatRect rect{AMirrorX ? r : l, AMirrorY ? b : t, AMirrorX ? l : r, AMirrorY ? t : b};
            shape.Build(rect);
            shape.Draw(image, rect);
        };
        const TGR32_ShapeContureType types[] = {sctSolid, sctDouble, sctDashed};
        for (int c = 0; c < 3; ++c) {
            shape.SetContureType(types[c]);
            cell(c, 0, false, false);
        }
        shape.SetContureType(sctSolid);
        shape.SetFillMode(sfmGradient);
        {
            // Shape layers draw gradients with the rectangle at the buffer's origin.
            TBitmap32 layer(Cell - 8, Cell - 12, 0);
            shape.Build({0, 0, Cell - 8.0f, Cell - 12.0f});
            shape.Draw(layer, {0, 0, Cell - 8.0f, Cell - 12.0f});
            layer.SetDrawMode(dmBlend);
            image.Draw(4, Cell + 6, layer);
        }
        shape.SetFillMode(sfmTexture);
        cell(1, 1, false, false);
        shape.SetFillMode(sfmSolid);
        shape.SetContureEnable(false);
        cell(2, 1, false, false);
        shape.SetContureEnable(true);
        cell(0, 2, true, false);
        cell(1, 2, false, true);
        // The angle stays set after this, but no cell is drawn later in this pass.
        shape.SetCoreAngle(30);
        cell(2, 2, false, false);
        // Each builder's 144 × 144 picture is compared with the stored image under shape/ followed
        // by its class name.
        EXPECT_TRUE(ImageMatchesGolden(image.Image(), QStringLiteral("shape/") + name)) << name.toStdString();
    }
}

TEST(Shape, ShapeFileWritesItsTextureBesideIt)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("tile.png");
    ASSERT_TRUE(TBitmap32(6, 4, 0xFF336699).Image().save(picture));
    TGR32_Shape shape;
    shape.SetFillMode(sfmTexture);
    shape.FillTexture()->SetName(picture);
    const QString file = dir.filePath("Textured.son");
    ASSERT_TRUE(shape.SaveSon(file));
    // On save the texture is written beside the file, named after the file with a .texture
    // extension, and FillTexture is switched to that copy.
    EXPECT_EQ(shape.FillTexture()->Name(), dir.filePath("Textured.texture"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Textured.texture")));
}
