/*
 * Checks the per-pixel blend and merge routines against hand-worked pixels and against exact
 * double-precision formulas, then checks that CombineLine applies the draw and combine settings
 * pixel by pixel. The worked table drives the master-alpha variants and, at master 255, the plain
 * ones as well. The sweeps compare BlendReg with MergeReg over opaque backgrounds, and MergeReg
 * with a source-over reference, both alone and with three layers combined in either grouping.
 * Colours are compared through Hex, so a failure prints eight hex digits rather than decimal
 * integers.
 */
#include "GR32_Blend.h"

#include "Bitmap32TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// One row of the worked table: F is laid over B with master alpha Master, and the two results are
// compared with the expected values.
struct TBlendCase {
    const char* What;
    TColor32 F, B;
    // Scales the source's alpha: 128 on an opaque red over opaque blue gives the same 0xFF80007F
    // as a half-alpha red with full master.
    uint8_t Master;
    TColor32 Blend, Merge; // expected BlendRegEx / MergeRegEx
};

// Worked by hand from the formulas in GR32_Blend.h.
const TBlendCase KBlendCases[] = {
    {"transparent source leaves the destination", 0x00FF0000, 0x80123456, 255, 0x80123456, 0x80123456},
    {"transparent source leaves even a transparent destination", 0x00FF0000, 0x00123456, 255, 0x00123456, 0x00123456},
    {"opaque source replaces", 0xFF102030, 0x80FFFFFF, 255, 0xFF102030, 0xFF102030},
    // Blend mixes with the colour of the invisible destination; merge does not.
    {"merge over a transparent destination gives the source", 0x40102030, 0x00FFFFFF, 255, 0x40C3C7CB, 0x40102030},
    {"half red over opaque blue", 0x80FF0000, 0xFF0000FF, 255, 0xFF80007F, 0xFF80007F},
    // Merge: W = 128*255 + 128*127 = 48896, A = round(191.75) = 192, R = round(255*32640/48896) = 170,
    // B = round(255*16256/48896) = 85. Blend only moves the colours by 128/255.
    {"half red over half blue", 0x80FF0000, 0x800000FF, 255, 0xC080007F, 0xC0AA0055},
    {"master alpha scales an opaque source", 0xFFFF0000, 0xFF0000FF, 128, 0xFF80007F, 0xFF80007F},
    {"master alpha 0 leaves the destination", 0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF, 0xFF0000FF},
    {"master alpha over a transparent destination", 0xFFFFFFFF, 0x00000000, 51, 0x33333333, 0x33FFFFFF},
    {"master alpha compounds with the source alpha", 0x80FFFFFF, 0xFF000000, 128, 0xFF404040, 0xFF404040},
};

TEST(BlendTest, RegistersOnWorkedPixels)
{
    for (const TBlendCase& c : KBlendCases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Hex(BlendRegEx(c.F, c.B, c.Master)), Hex(c.Blend));
        EXPECT_EQ(Hex(MergeRegEx(c.F, c.B, c.Master)), Hex(c.Merge));
        // The two-argument routines take no master alpha, so they can only be held to rows that
        // use the full 255.
        if (c.Master == 255) {
            EXPECT_EQ(Hex(BlendReg(c.F, c.B)), Hex(c.Blend));
            EXPECT_EQ(Hex(MergeReg(c.F, c.B)), Hex(c.Merge));
        }
    }
}

// Over an opaque background cmBlend and cmMerge are the same operation, and every channel is the correctly rounded
// linear mix.
TEST(BlendTest, BlendIsTheRoundedMixOverOpaque)
{
    // Alpha is swept fully; the steps of 3 and 5 keep the loop small and still reach both 0 and
    // 255 for f (85 × 3) and b (51 × 5).
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t f = 0; f < 256; f += 3)
            for (uint32_t b = 0; b < 256; b += 5) {
                // Red carries f in the source and b in the background, and only red is held to the
                // formula: for a = 128, f = 255, b = 0 the expected red is 128.0. The other
                // channels only feed the BlendReg/MergeReg equality.
                const TColor32 F = a << 24 | f << 16 | b << 8 | (255 - f);
                const TColor32 B = 0xFF000000u | b << 16 | f << 8 | (255 - b);
                const TColor32 out = BlendReg(F, B);
                ASSERT_EQ(out, MergeReg(F, B)) << Hex(F) << " over " << Hex(B);
                // An opaque background keeps the result opaque for every source alpha, 0 included.
                ASSERT_EQ(out >> 24, 255u);
                const double expected = (f * a + b * (255.0 - a)) / 255.0;
                ASSERT_LE(std::abs(double((out >> 16) & 0xFF) - expected), 0.5) << Hex(F) << " over " << Hex(B);
            }
}

// Source-over with fractional alphas in double precision.
struct TReference {
    // Colour is kept unpremultiplied, so it carries no meaning while A is 0.
    double A = 0, C = 0; // alpha 0..1, colour 0..255
    void Over(int AAlpha, int AColour)
    {
        // Starting from A = 0, Over(255, 100) gives A = 1, C = 100; then Over(128, 200) gives fa ≈
        // 0.502, A = 1, C ≈ 200 × 0.502 + 100 × 0.498 ≈ 150.2.
        const double fa = AAlpha / 255.0, na = fa + A * (1 - fa);
        // When the combined alpha is 0 no colour survives, and C is set to 0 instead of dividing
        // by zero.
        C = na > 0 ? (AColour * fa + C * A * (1 - fa)) / na : 0;
        A = na;
    }
};

TEST(BlendTest, MergeIsCorrectlyRoundedSourceOver)
{
    // Both alphas start at 1, so the reference's combined alpha is never 0.
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b)
            for (int fc = 0; fc < 256; fc += 51)
                for (int bc = 5; bc < 256; bc += 50) {
                    const TColor32 F = TColor32(a) << 24 | TColor32(fc) << 16;
                    const TColor32 B = TColor32(b) << 24 | TColor32(bc) << 16;
                    TReference ref;
                    // The background is laid first and the source over it, matching MergeReg(F, B)
                    // as F over B.
                    ref.Over(b, bc);
                    ref.Over(a, fc);
                    const TColor32 out = MergeReg(F, B);
                    // Half a step plus a hair, so either rounding is accepted when the reference
                    // lands exactly on .5 in double.
                    ASSERT_LE(std::abs(double(out >> 24) - ref.A * 255), 0.5 + 1e-9) << Hex(F) << " over " << Hex(B);
                    ASSERT_LE(std::abs(double((out >> 16) & 0xFF) - ref.C), 0.5 + 1e-9) << Hex(F) << " over " << Hex(B);
                }
}

// Layering three pixels either way round stays within one step of the exact composite rounded to 8 bits (for
// alphas that are not nearly zero, where an 8-bit intermediate cannot hold the colour well).
TEST(BlendTest, MergeIsAssociativeWithinOneStep)
{
    // A fixed seed keeps the same 200000 samples on every run.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 200000; ++i) {
        int alpha[3], colour[3];
        TColor32 p[3];
        for (int k = 0; k < 3; ++k) {
            alpha[k] = 16 + int(rng() % 240);
            colour[k] = int(rng() % 256);
            // Colour sits in the green channel; the other colour channels stay 0.
            p[k] = TColor32(alpha[k]) << 24 | TColor32(colour[k]) << 8;
        }
        TReference ref;
        // From the bottom layer p[2] upward, so p[0] ends on top: the same stacking as both
        // groupings below.
        for (int k = 2; k >= 0; --k)
            ref.Over(alpha[k], colour[k]);
        // Top over (middle over bottom), then (top over middle) over bottom; each must stay within
        // one step of the rounded reference.
        for (const TColor32 out : {MergeReg(p[0], MergeReg(p[1], p[2])), MergeReg(MergeReg(p[0], p[1]), p[2])}) {
            ASSERT_LE(std::abs(int(out >> 24) - int(std::lround(ref.A * 255))), 1)
                << Hex(p[0]) << Hex(p[1]) << Hex(p[2]);
            ASSERT_LE(std::abs(int((out >> 8) & 0xFF) - int(std::lround(ref.C))), 1)
                << Hex(p[0]) << Hex(p[1]) << Hex(p[2]);
        }
    }
}

TEST(BlendTest, CombineLineFollowsTheDrawSettings)
{
    // A fully transparent, a half-alpha and an opaque source pixel, each over the same half-alpha
    // blue background.
    const TColor32 src[3] = {0x00FF0000, 0x80FF0000, 0xFFFF0000};
    const TColor32 background[3] = {0x800000FF, 0x800000FF, 0x800000FF};
    struct TCase {
        TDrawMode Draw;
        TCombineMode Combine;
        uint8_t Master;
    } cases[] = {{dmOpaque, cmBlend, 255}, {dmOpaque, cmMerge, 10}, {dmBlend, cmBlend, 255},
                 {dmBlend, cmMerge, 255},  {dmBlend, cmMerge, 100}, {dmBlend, cmBlend, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.Draw << " combine " << c.Combine << " master "
                                        << int(c.Master));
        // dst is refilled for every case because CombineLine writes its result into it in place.
        TColor32 dst[3] = {background[0], background[1], background[2]};
        CombineLine(src, dst, 3, c.Draw, c.Combine, c.Master);
        for (int i = 0; i < 3; ++i) {
            // Expected values use background rather than dst, since dst already holds the result.
            const TColor32 expected = c.Draw == dmOpaque     ? src[i] // copied, even when transparent
                                      : c.Combine == cmMerge ? MergeRegEx(src[i], background[i], c.Master)
                                                             : BlendRegEx(src[i], background[i], c.Master);
            EXPECT_EQ(Hex(dst[i]), Hex(expected)) << "pixel " << i;
        }
    }
}

} // namespace
