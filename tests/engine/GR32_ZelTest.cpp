#include "GR32_Zel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(ConvertUnits, ThroughInchesWithWholePixels)
{
    struct Case {
        TGR32_PageFormatUnits From;
        TGR32_PageFormatUnits To;
        float Value;
        float DpiFrom;
        float DpiTo;
        float Expected;
    };
    const Case cases[] = {
        {pfuPx, pfuPx, 100, 96, 96, 100},
        {pfuPx, pfuInch, 100, 96, 96, float(100.0 / 96.0)},
        {pfuMm, pfuPx, 210, 300, 300, 2480}, // 2480.3
        {pfuMm, pfuPx, 297, 300, 300, 3508}, // 3507.9
        {pfuCm, pfuPx, 10, 300, 300, 1181},
        {pfuInch, pfuPx, 8.5f, 300, 300, 2550},
        {pfuPx, pfuPx, 300, 300, 72, 72}, // the resolution of each side counts
        {pfuInch, pfuMm, 1, 0, 0, 25.4f},
        {pfuInch, pfuCm, 1, 0, 0, 2.54f},
        {pfuPx, pfuMm, 300, 300, 0, 25.4f},
        {TGR32_PageFormatUnits(7), pfuPx, 2, 0, 100, 200}, // any other ordinal counts as inches
        {pfuMm, TGR32_PageFormatUnits(9), 25.4f, 0, 0, float(25.4 * 0.0393700787)},
        // Pixels are rounded to nearest with halves to even.
        {pfuInch, pfuPx, 2.5f, 0, 1, 2},
        {pfuInch, pfuPx, 3.5f, 0, 1, 4},
        {pfuInch, pfuPx, -2.5f, 0, 1, -2},
        {pfuPx, pfuPx, 25, 10, 1, 2},
        {pfuPx, pfuPx, 35, 10, 1, 4},
        // No resolution: the inch value is infinite, the pixel value NaN, which rounds to 0 (nothing undefined).
        {pfuPx, pfuPx, 100, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ConvertUnits(c.From, c.To, c.Value, c.DpiFrom, c.DpiTo), c.Expected)
            << int(c.From) << "->" << int(c.To) << " " << c.Value << " at " << c.DpiFrom << "/" << c.DpiTo;

    // Centimetres and millimetres agree through inches (within the precision of the constants).
    EXPECT_NEAR(ConvertUnits(pfuMm, pfuCm, 10, 72), 1.0f, 1e-6f);
    EXPECT_NEAR(ConvertUnits(pfuCm, pfuMm, 1, 72), 10.0f, 1e-5f);
    // The four-argument form uses one resolution on both sides.
    EXPECT_EQ(ConvertUnits(pfuMm, pfuPx, 210, 300), ConvertUnits(pfuMm, pfuPx, 210, 300, 300));
    EXPECT_EQ(ConvertUnits(pfuPx, pfuCm, 1181, 300), ConvertUnits(pfuPx, pfuCm, 1181, 300, 300));
}

TEST(FitSize, FitsFillsOrReturnsTheBox)
{
    struct Case {
        int MaxW, MaxH, SrcW, SrcH, Mode;
        int W, H;
    };
    const Case cases[] = {
        // Mode 0: inside the box, proportions kept.
        {800, 800, 4000, 3000, 0, 800, 600},
        {800, 800, 3000, 4000, 0, 600, 800},
        {800, 800, 40, 30, 0, 800, 600},    // scales up as well
        {800, 600, 100, 100, 0, 600, 600},  // equal sides go by the height
        {1000, 500, 400, 300, 0, 667, 500}, // wider source, second pass by the height
        {500, 1000, 300, 400, 0, 500, 667}, // higher source, second pass by the width
        {10, 100, 4, 1, 0, 10, 2},          // 2.5 rounds to 2
        {6, 100, 4, 3, 0, 6, 4},            // 4.5 rounds to 4
        {5, 100, 2, 7, 0, 5, 17},           // 29 × 100 first, then scaled by 5/29
        // Mode 1: the longer side of the box is filled; the result may exceed the box.
        {800, 600, 400, 400, 1, 800, 800},
        {600, 800, 400, 100, 1, 3200, 800},
        {800, 800, 400, 200, 1, 1600, 800}, // a square box goes by the height
        // Any other mode, and any size below 1, give the box.
        {800, 600, 400, 300, 2, 800, 600},
        {800, 600, 400, 300, -1, 800, 600},
        {800, 800, 0, 100, 0, 800, 800},
        {800, 800, 100, 0, 1, 800, 800},
        {0, 800, 100, 100, 0, 0, 800},
        {800, -5, 100, 100, 0, 800, -5},
        // Results beyond the int range saturate.
        {1000000, 1, 1, 1000000, 1, 1000000, INT_MAX},
    };
    for (const Case& c : cases) {
        int w = -123;
        int h = -123;
        FitSize(w, h, c.MaxW, c.MaxH, c.SrcW, c.SrcH, c.Mode);
        EXPECT_EQ(w, c.W) << c.SrcW << "x" << c.SrcH << " into " << c.MaxW << "x" << c.MaxH << " mode " << c.Mode;
        EXPECT_EQ(h, c.H) << c.SrcW << "x" << c.SrcH << " into " << c.MaxW << "x" << c.MaxH << " mode " << c.Mode;
    }
}

TEST(FitSize, FloatFormDoesNotRound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int Mode;
        float MaxW, MaxH, SrcW, SrcH;
        float W, H;
    };
    const Case cases[] = {
        {0, 800, 800, 4000, 3000, 800, 600},
        {0, 800, 800, 3000, 4000, 600, 800},
        {0, 1, 1, 3, 2, 1, 2.0f / 3.0f},
        {0, 2, 1, 4, 2, 2, 1}, // exactly at the box: no second pass
        {0, 1000, 500, 400, 300, 2000.0f / 3.0f, 500},
        {1, 800, 600, 400, 400, 800, 800},
        {1, 600, 800, 400, 100, 3200, 800},
        {5, 800, 600, 400, 300, 800, 600},
        {0, 800, 600, 0.5f, 0.25f, 800, 400}, // sizes below 1 are fine as long as they are above 0
        {0, 800, 600, 0, 300, 800, 600},
        {0, 800, 600, -1, 300, 800, 600},
        {0, 800, 600, nan, 300, 800, 600},
        {1, 800, nan, 400, 300, 800, nan},
    };
    for (const Case& c : cases) {
        float w = -1;
        float h = -1;
        FitSizeF(w, h, c.Mode, c.MaxW, c.MaxH, c.SrcW, c.SrcH);
        const auto same = [](float A, float B) { return (std::isnan(A) && std::isnan(B)) || std::fabs(A - B) < 1e-3f; };
        EXPECT_TRUE(same(w, c.W) && same(h, c.H)) << c.SrcW << "x" << c.SrcH << " into " << c.MaxW << "x" << c.MaxH
                                                  << " mode " << c.Mode << " gave " << w << "x" << h;
    }
}
