// Drawing gradients: the pattern bitmap, where and what Draw paints, and a golden image of every style.
#include "TGR32_Gradient.h"

#include "ImageCompare.h"
#include "TBitmap32.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr TColor32 Background = 0xFF10A010;

// Three stops that tell the ends and the middle apart.
void UseThreeStops(TGR32_Gradient& AGradient)
{
    AGradient.SetColors({0xFFE04040, 0xFFF0D040, 0xFF3060C0});
}

int ChannelDistance(TColor32 A, TColor32 B)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
    return worst;
}

} // namespace

TEST(GradientDraw, PatternComesFromTheTableOfTheStops)
{
    TGR32_Gradient gradient;
    gradient.SetStyle(gsRadialC);
    TBitmap32 pattern;
    gradient.BuildPattern(pattern);
    ASSERT_EQ(pattern.Width(), 362);
    ASSERT_EQ(pattern.Height(), 362);
    // c[255] in the corners (sqrt(180² + 180²) = 254.6), c[0] in the middle.
    const TGR32_GradientTable table = TGR32_Gradient::BuildTable(gradient.Colors(), 1);
    for (const QPoint p : {QPoint(0, 0), QPoint(361, 0), QPoint(0, 361), QPoint(361, 361)})
        EXPECT_EQ(pattern.Pixel(p.x(), p.y()), table[255]);
    EXPECT_EQ(pattern.Pixel(180, 181), table[0]);

    // Reversed stops: the table of the stops in the opposite order.
    gradient.SetStyle(gsLinearH);
    gradient.SetColors({0xFFFF0000, 0x8000FF00, 0x000000FF});
    gradient.SetReverse(true);
    gradient.BuildPattern(pattern);
    const TGR32_GradientTable reversed = TGR32_Gradient::BuildTable({0x000000FF, 0x8000FF00, 0xFFFF0000}, 1);
    ASSERT_EQ(pattern.Width(), 256);
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(pattern.Pixel(x, 0), reversed[size_t(x)]) << x;

    gradient.SetColors({});
    gradient.BuildPattern(pattern);
    EXPECT_TRUE(pattern.Empty());
}

TEST(GradientDraw, PaintsOnlyTheRectangleAndReplacesItsPixels)
{
    TGR32_Gradient gradient;
    gradient.SetColors({0x00000000, 0x80FFFFFF});
    gradient.SetStyle(gsLinearH);
    TBitmap32 dest(40, 30, Background);
    gradient.Draw(dest, QRect(10, 5, 20, 10));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 15;
            if (!inside) {
                EXPECT_EQ(dest.Pixel(x, y), Background) << x << ", " << y;
            }
        }
    }
    // The gradient's own alpha replaces what was there: transparent on the left, half on the right.
    EXPECT_LE(AlphaComponent(dest.Pixel(10, 10)), 8);
    EXPECT_NEAR(AlphaComponent(dest.Pixel(29, 10)), 0x80, 8);
}

TEST(GradientDraw, OneStopIsSolidAndNoStopsOrNoRectangleDrawNothing)
{
    TGR32_Gradient gradient;
    gradient.SetStyle(gsRadialC);
    gradient.SetColors({0xFF336699});
    // Turned or not, the rectangle is the stop everywhere: the turned pattern fills its whole bounding box.
    for (const float angle : {30.0f, 0.0f}) {
        gradient.SetAngle(angle);
        TBitmap32 dest(50, 40, Background);
        gradient.Draw(dest, QRect(0, 0, 50, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(dest.Pixel(x, y), 0xFF336699u) << angle << ": " << x << ", " << y;
    }

    TBitmap32 dest(50, 40, Background);
    gradient.SetColors({});
    gradient.Draw(dest, QRect(0, 0, 50, 40));
    gradient.SetColors({0xFFFFFFFF, 0xFF000000});
    gradient.Draw(dest, QRect(10, 10, 0, 5));
    gradient.Draw(dest, QRect(10, 10, 5, -5));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(dest.Pixel(x, y), Background) << x << ", " << y;
}

TEST(GradientDraw, ReverseDrawsTheStopsTheOtherWayRound)
{
    TGR32_Gradient forward;
    UseThreeStops(forward);
    forward.SetStyle(gsLinearH);
    TGR32_Gradient backward;
    backward.Assign(&forward);
    backward.SetReverse(true);
    TBitmap32 a(64, 8, 0), b(64, 8, 0);
    forward.Draw(a, a.BoundsRect());
    backward.Draw(b, b.BoundsRect());
    // The reversed table is the forward one read from the other end, one entry apart.
    for (int x = 0; x < 64; ++x)
        EXPECT_LE(ChannelDistance(a.Pixel(x, 4), b.Pixel(63 - x, 4)), 6) << x;
    EXPECT_GT(ChannelDistance(a.Pixel(0, 4), b.Pixel(0, 4)), 100);
}

TEST(GradientDraw, GoldenImageOfEveryStyle)
{
    for (int s = 0; s < GradientStyleCount; ++s) {
        const auto style = TGR32_GradientStyle(s);
        TGR32_Gradient gradient;
        UseThreeStops(gradient);
        gradient.SetStyle(style);
        TBitmap32 dest(64, 48, 0);
        gradient.Draw(dest, dest.BoundsRect());
        EXPECT_TRUE(ImageMatchesGolden(dest.Image(), QStringLiteral("gradient/") + GradientStyleName(style), 1));
    }
}

TEST(GradientDraw, GoldenImageTurned)
{
    TGR32_Gradient gradient;
    UseThreeStops(gradient);
    gradient.SetStyle(gsLinearH);
    gradient.SetShift(0.8f);
    gradient.SetAngle(30);
    TBitmap32 dest(64, 48, 0);
    gradient.Draw(dest, dest.BoundsRect());
    EXPECT_TRUE(ImageMatchesGolden(dest.Image(), "gradient/gsLinearH_turned30", 1));
}
