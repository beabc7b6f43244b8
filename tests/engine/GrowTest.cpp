// The outline offset: mitres, bevels, open ends and degenerate outlines, against points worked out by hand.
#include "GR32_ZelPolygon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TPolygonOutline Outline(std::initializer_list<std::pair<double, double>> APoints)
{
    TPolygonOutline result;
    for (const auto& [x, y] : APoints)
        result.push_back(FixedPoint(x, y));
    return result;
}

void ExpectPoints(const TPolygonOutline& AActual, std::initializer_list<std::pair<double, double>> AExpected)
{
    ASSERT_EQ(AActual.size(), AExpected.size());
    size_t i = 0;
    for (const auto& [x, y] : AExpected) {
        EXPECT_NEAR(FixedToFloat(AActual[i].X), x, 1e-4) << "point " << i;
        EXPECT_NEAR(FixedToFloat(AActual[i].Y), y, 1e-4) << "point " << i;
        ++i;
    }
}

// A counter-clockwise square on a y-down screen: the normals point inside.
const TPolygonOutline Square = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});

} // namespace

TEST(Grow, ConvexMitresMoveInsideAndOutside)
{
    ExpectPoints(GrowOutline(Square, true, 1, 1, false), {{1, 1}, {1, 9}, {9, 9}, {9, 1}});
    ExpectPoints(GrowOutline(Square, true, -2, 0, true), {{-2, -2}, {-2, 12}, {12, 12}, {12, -2}});
}

TEST(Grow, ConcaveCornerMitresToTheInside)
{
    // An L: the top-right quarter is missing, (5, 5) is the concave corner.
    const TPolygonOutline l = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {5, 5}, {5, 0}});
    ExpectPoints(GrowOutline(l, true, 1, 1, false), {{1, 1}, {1, 9}, {9, 9}, {9, 6}, {4, 6}, {4, 1}});
}

TEST(Grow, NoSharpnessBevelsEveryCorner)
{
    // (e1 + e2)·e1 = 1 is not above 1 − 0: each right angle gives its two offset points.
    const TPolygonOutline grown = GrowOutline(Square, true, 1, 0, false);
    ExpectPoints(grown, {{0, 1}, {1, 0}, {1, 10}, {0, 9}, {10, 9}, {9, 10}, {9, 0}, {10, 1}});
}

TEST(Grow, OpenEndsUseTheirSingleEdgeNormal)
{
    const TPolygonOutline path = Outline({{0, 0}, {10, 0}, {10, 10}});
    ExpectPoints(GrowOutline(path, false, 1, 1, false), {{0, -1}, {11, -1}, {11, 10}});
}

TEST(Grow, DegenerateOutlinesStayFinite)
{
    // Repeated points (also the closing one) are zero-length edges: dropped, the square's result is unchanged.
    const TPolygonOutline repeated = Outline({{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    ExpectPoints(GrowOutline(repeated, true, 1, 1, false), {{1, 1}, {1, 9}, {9, 9}, {9, 1}});

    // A 180° spike at (20, 5): opposite normals, no mitre point; cut square even with sharp corners forced.
    const TPolygonOutline spike = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {20, 5}, {10, 5}, {10, 0}});
    const TPolygonOutline grown = GrowOutline(spike, true, 1, 0, true);
    for (const TFixedPoint& p : grown) {
        EXPECT_NE(p.X, INT32_MAX);
        EXPECT_NE(p.X, INT32_MIN);
        EXPECT_NE(p.Y, INT32_MAX);
        EXPECT_NE(p.Y, INT32_MIN);
    }
    ASSERT_EQ(grown.size(), 8u);
    EXPECT_NEAR(FixedToFloat(grown[4].X), 20, 1e-4);
    EXPECT_NEAR(FixedToFloat(grown[4].Y), 4, 1e-4);
    EXPECT_NEAR(FixedToFloat(grown[5].X), 20, 1e-4);
    EXPECT_NEAR(FixedToFloat(grown[5].Y), 6, 1e-4);

    // Nothing left to offset: one point, or one point repeated.
    EXPECT_TRUE(GrowOutline(Outline({{3, 3}}), true, 1, 1, false).empty());
    EXPECT_TRUE(GrowOutline(Outline({{3, 3}, {3, 3}, {3, 3}}), true, 1, 1, true).empty());
}

TEST(Grow, PolygonGrowKeepsClosedFlagAndSkipsEmptyOutlines)
{
    TPolygon32 polygon;
    for (const TFixedPoint& p : Square)
        polygon.Add(p);
    polygon.NewLine();
    polygon.SetClosed(false);
    const auto grown = polygon.Grow(1, 1);
    EXPECT_FALSE(grown->Closed());
    ASSERT_EQ(grown->OutlineCount(), 1);
}
