/*
 * Tests the free functions of ZelGeometry on points and rectangles in screen coordinates, where y
 * grows downward. It covers rotation about a centre, the bounds of a rotated rectangle, angles
 * between vectors and point-in-triangle. It also covers line intersection with a minimum
 * determinant and the distance, normalising, projection and scaling helpers. ExpectNear compares
 * both coordinates within a float tolerance.
 */
#include "ZelGeometry.h"

#include <gtest/gtest.h>

namespace {
void ExpectNear(const TFloatPoint& A, const TFloatPoint& B, float AEps = 1e-4f)
{
    EXPECT_NEAR(A.X, B.X, AEps);
    EXPECT_NEAR(A.Y, B.Y, AEps);
}
} // namespace

TEST(ZelGeometry, PositiveAnglesTurnCounterClockwiseOnScreen)
{
    // y points down: right of the centre, turned by 90 degrees, ends up above it.
    ExpectNear(RotatePoint({11, 5}, {10, 5}, 90), {10, 4});
    ExpectNear(RotatePoint({11, 5}, {10, 5}, 180), {9, 5});
    ExpectNear(RotatePoint({11, 5}, {10, 5}, -90), {10, 6});
    ExpectNear(RotatePoint({3, 4}, {0, 0}, 360), {3, 4});
}

TEST(ZelGeometry, RotatedRectangleBounds)
{
    const TFloatRect r{0, 0, 10, 20};
    // The 10x20 rectangle centred at (5,10), turned 90 degrees, becomes 20 wide and 10 high about
    // the same centre: left 5-10=-5, right 15, top 10-5=5, bottom 15.
    const TFloatRect q = RotatedRectBounds(r, 90);
    EXPECT_NEAR(q.Left, -5, 1e-4);
    EXPECT_NEAR(q.Top, 5, 1e-4);
    EXPECT_NEAR(q.Right, 15, 1e-4);
    EXPECT_NEAR(q.Bottom, 15, 1e-4);
    const TFloatRect d = RotatedRectBounds({0, 0, 10, 10}, 45);
    // A 10x10 square at 45 degrees spans its diagonal, 10*sqrt(2)≈14.1421, and keeps its centre at
    // x=5.
    EXPECT_NEAR(d.Width(), 14.1421, 1e-3);
    EXPECT_NEAR(d.Center().X, 5, 1e-4);
}

TEST(ZelGeometry, AngleBetweenVectors)
{
    struct Case {
        TFloatPoint From, To;
        double Angle;
    };
    // Angles run in degrees from From to To, counterclockwise on screen, so (0,-1) is 90 and (0,1)
    // is 270. (2,2) to (-3,3) is a quarter turn the other way, hence 270. A zero From gives 0.
    const Case cases[] = {
        {{1, 0}, {1, 0}, 0},   {{1, 0}, {0, -1}, 90},  {{1, 0}, {-1, 0}, 180},
        {{1, 0}, {0, 1}, 270}, {{2, 2}, {-3, 3}, 270}, {{0, 0}, {1, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleBetween(c.From, c.To), c.Angle, 1e-3) << c.To.X << "," << c.To.Y;
    // A cosine that rounding pushed just past 1 must still give 0, not NaN.
    EXPECT_EQ(AngleBetween({1e-3f, 1}, {1e-3f, 1}), 0);
}

TEST(ZelGeometry, PointInTriangleEitherWinding)
{
    const TFloatPoint a{0, 0}, b{10, 0}, c{0, 10};
    EXPECT_TRUE(PointInTriangle({2, 2}, a, b, c));
    // Swapping b and c reverses the winding, and the point must still count as inside.
    EXPECT_TRUE(PointInTriangle({2, 2}, a, c, b));
    EXPECT_TRUE(PointInTriangle({5, 0}, a, b, c)); // on an edge
    EXPECT_FALSE(PointInTriangle({6, 6}, a, b, c));
    EXPECT_FALSE(PointInTriangle({-1, 2}, a, c, b));
}

TEST(ZelGeometry, LineIntersection)
{
    // The two diagonals of the 10x10 square meet at its middle.
    auto p = LineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(p);
    ExpectNear(*p, {5, 5});
    EXPECT_FALSE(LineIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}));       // parallel
    EXPECT_FALSE(LineIntersection({0, 0}, {0, 0}, {0, 1}, {10, 1}));        // degenerate
    EXPECT_FALSE(LineIntersection({0, 0}, {1e-4f, 0}, {0, 0}, {0, 1e-4f})); // determinant 1e-8: too small
    EXPECT_TRUE(LineIntersection({0, 0}, {1e-3f, 0}, {0, 0}, {0, 1e-3f}));  // determinant 1e-6
}

TEST(ZelGeometry, DistanceProjectionAndScaling)
{
    EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5);
    ExpectNear(Normalize({3, 4}), {0.6f, 0.8f});
    ExpectNear(Normalize({0, 0}), {0, 0});
    ExpectNear(MidPoint({0, 0}, {4, 2}), {2, 1});
    ExpectNear(ProjectPointOnLine({5, 5}, {0, 0}, {10, 0}), {5, 0});
    // A line whose two points coincide projects every point onto that one point.
    ExpectNear(ProjectPointOnLine({5, 5}, {1, 1}, {1, 1}), {1, 1});
    // FitRatio gives 0.5 for 200 against 100, and 0 when its first argument is 0.
    EXPECT_DOUBLE_EQ(FitRatio(200, 100, 100, 100), 0.5);
    EXPECT_DOUBLE_EQ(FitRatio(0, 100, 100, 100), 0);
    // ScaleRect multiplies the x edges by 1000 and the y edges by 800: 0.25*1000=250, 0.5*800=400,
    // 1*800=800.
    EXPECT_EQ(ScaleRect({0.25f, 0.5f, 0.75f, 1}, 1000, 800), (TFloatRect{250, 400, 750, 800}));
}
