/*
 * Checks the per-pixel and small-window filters against hand-worked values and their limits on
 * out-of-range settings. Two exhaustive comparisons run over the colour cube: grey against an
 * exact hundredths formula, and the HSL correction against PlainHsl, a direct per-pixel form of
 * the same correction. Apply paints the image and returns its pixels row by row, so tests compare
 * whole vectors. A TGR32_FilterCollection is used only to show how filters in one list affect each
 * other, or to paint every registered class.
 */
#include "FilterTestSupport.h"
#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_ColorizeFilter.h"
#include "TGR32_ContrastFilter.h"
#include "TGR32_DarknessFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_GrayScaleFilter.h"
#include "TGR32_HSLCorrectFilter.h"
#include "TGR32_LightnessFilter.h"
#include "TGR32_MonochromeFilter.h"
#include "TGR32_NegativeFilter.h"
#include "TGR32_SaturationFilter.h"
#include "TGR32_SharpenFilter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Pixels = std::vector<TColor32>;

// Paints the bitmap passed in and flattens it with FilterPixels, so each check compares all pixels
// in row order.
Pixels Apply(TGR32_CoreFilter& AFilter, TBitmap32 AImage)
{
    AFilter.DoPaint(AImage);
    return FilterPixels(AImage);
}

} // namespace

TEST(FilterPoint, GreyIsRoundedWithHalvesToEven)
{
    TGR32_GrayScaleFilter f;
    // 0.3 × 15 = 4.5 → 4; 0.3 × 5 = 1.5 → 2; 0.11 × 50 = 5.5 → 6; 3 + 11.8 + 3.3 = 18.1 → 18.
    EXPECT_EQ(Apply(f, FilterRow({Color32(15, 0, 0), Color32(5, 0, 0, 7), Color32(0, 0, 50), Color32(10, 20, 30),
                                  Color32(255, 255, 255, 0)})),
              (Pixels{Color32(4, 4, 4), Color32(2, 2, 2, 7), Color32(6, 6, 6), Color32(18, 18, 18),
                      Color32(255, 255, 255, 0)}));
}

TEST(FilterPoint, NegativeTwiceIsTheIdentity)
{
    TGR32_NegativeFilter f;
    EXPECT_EQ(Apply(f, FilterRow({Color32(10, 20, 30, 128)})), Pixels{Color32(245, 235, 225, 128)});
    TBitmap32 b = FilterSwatch();
    f.DoPaint(b);
    f.DoPaint(b);
    EXPECT_EQ(FilterPixels(b), FilterPixels(FilterSwatch()));
}

// The three amount filters work on each channel alone: value in, value out (8-bit wrap where they overflow).
TEST(FilterPoint, AmountFiltersFollowTheirFormulas)
{
    // Make builds a configured filter on the heap, and the loop wraps it in a unique_ptr so each
    // case deletes it.
    struct Case {
        const char* Name;
        std::function<TGR32_CoreFilter*(int)> Make;
        int Amount, In, Out;
    };
    auto lightness = [](int A) {
        auto* f = new TGR32_LightnessFilter;
        f->SetAmount(A);
        return f;
    };
    auto darkness = [](int A) {
        auto* f = new TGR32_DarknessFilter;
        f->SetAmount(A);
        return f;
    };
    auto contrast = [](int A) {
        auto* f = new TGR32_ContrastFilter;
        f->SetAmount(A);
        return f;
    };
    // Amounts of 300 or −100 push a channel past 8 bits, and the wrap cases expect the low byte
    // rather than a clamp; contrast clamps at 0 and keeps 127 fixed.
    const Case cases[] = {
        {"lightness", lightness, 100, 0, 100},        {"lightness", lightness, 100, 200, 221},
        {"lightness wraps", lightness, 300, 100, 26}, {"lightness 0", lightness, 0, 77, 77},
        {"darkness", darkness, 100, 200, 122},        {"darkness wraps", darkness, -100, 200, 22},
        {"contrast up", contrast, 100, 200, 228},     {"contrast down", contrast, 100, 100, 90},
        {"contrast clamps", contrast, 100, 27, 0},    {"contrast pivot", contrast, 100, 127, 127},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TGR32_CoreFilter> f(c.Make(c.Amount));
        // The same value fills all three channels, and alpha 99 must come through unchanged.
        const uint8_t in = uint8_t(c.In), out = uint8_t(c.Out);
        EXPECT_EQ(Apply(*f, FilterRow({Color32(in, in, in, 99)})), Pixels{Color32(out, out, out, 99)}) << c.Name;
    }
}

TEST(FilterPoint, SaturationMovesTowardTheMean)
{
    TGR32_SaturationFilter f;
    // The channel mean is (200 + 100 + 0) / 3 = 100, so amount 0 gives flat grey 100 and amount
    // 128 halves each distance from it: 200 → 150, 0 → 50.
    const TBitmap32 in = FilterRow({Color32(200, 100, 0, 50)});
    f.SetAmount(128);
    EXPECT_EQ(Apply(f, in), Pixels{Color32(150, 100, 50, 50)});
    f.SetAmount(0);
    EXPECT_EQ(Apply(f, in), Pixels{Color32(100, 100, 100, 50)});
    f.SetAmount(255);
    EXPECT_EQ(Apply(f, in), Pixels{Color32(200, 100, 0, 50)});
    f.SetAmount(510); // 300 and -100 keep their low 8 bits
    EXPECT_EQ(Apply(f, in), Pixels{Color32(44, 100, 156, 50)});
}

TEST(FilterPoint, AutoContrastStretchesEachChannel)
{
    TGR32_AutoContrastFilter f;
    // R spans 50..150, G the full range (unchanged), B one value (0); a transparent pixel counts as white, so it
    // widens every channel's maximum to 255.
    EXPECT_EQ(Apply(f, FilterRow({Color32(50, 0, 100), Color32(150, 255, 100, 77)})),
              (Pixels{Color32(0, 0, 0), Color32(255, 255, 0, 77)}));
    // Here R spans 50..255 because the transparent pixel counts as white. So 90 gives 40 × 255 /
    // 205 = 49.76, expected as 49, and that pixel's own R of 1 falls below the minimum to 0. B
    // spans 100..255, so both 100 and 3 go to 0.
    EXPECT_EQ(Apply(f, FilterRow({Color32(50, 0, 100), Color32(90, 255, 100), Color32(1, 2, 3, 0)})),
              (Pixels{Color32(0, 0, 0), Color32(49, 255, 0), Color32(0, 2, 0, 0)}));
    // A full-range image is left alone; a fully transparent one becomes black.
    EXPECT_EQ(Apply(f, FilterSwatch()), FilterPixels(FilterSwatch()));
    EXPECT_EQ(Apply(f, FilterRow({Color32(10, 20, 30, 0), Color32(200, 0, 9, 0)})),
              (Pixels{Color32(0, 0, 0, 0), Color32(0, 0, 0, 0)}));
}

TEST(FilterPoint, GammaFollowsItsTable)
{
    TGR32_GammaFilter f;
    EXPECT_EQ(Apply(f, FilterSwatch()), FilterPixels(FilterSwatch())); // 1 is the identity
    f.SetGamma(2);
    // 255 × √(64/255) = 127.75 → 128; 255 × √(1/255) = 15.97 → 16.
    EXPECT_EQ(Apply(f, FilterRow({Color32(64, 1, 0, 3)})), Pixels{Color32(128, 16, 0, 3)});
}

TEST(FilterPoint, GammaFromFilesIsLimited)
{
    TGR32_GammaFilter f, limit;
    // 1e30 behaves as 7 and −5 as 0.01, so these are the bounds a loaded gamma is held to.
    f.SetGamma(1e30f);
    limit.SetGamma(7);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
    f.SetGamma(-5);
    limit.SetGamma(0.01f);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
}

TEST(FilterPoint, HslCorrectionByHand)
{
    TGR32_HSLCorrectFilter f;
    const TBitmap32 in = FilterRow({Color32(200, 100, 50, 9), Color32(100, 100, 100)});
    f.SetHue(0);
    f.SetSaturation(0);
    f.SetLightness(0);
    EXPECT_EQ(Apply(f, in), (Pixels{Color32(200, 100, 50, 9), Color32(100, 100, 100)}));
    f.SetLightness(100); // T[i] = i + (100 × (255 − i)) >> 8
    EXPECT_EQ(Apply(f, in), (Pixels{Color32(221, 160, 130, 9), Color32(160, 160, 160)}));
    f.SetLightness(-100); // grey 100 → 100 − (100 × 100) >> 8
    EXPECT_EQ(Apply(f, in).back(), Color32(61, 61, 61));
    f.SetLightness(0);
    f.SetHue(60); // hue 20 → 80
    EXPECT_EQ(Apply(f, in).front(), Color32(150, 200, 50, 9));
    // The setters limit their values.
    f.SetHue(1000);
    f.SetSaturation(-1000);
    // Hue is held to ±180 and saturation to ±255.
    EXPECT_EQ(f.Hue(), 180);
    EXPECT_EQ(f.Saturation(), -255);
}

// The correction in its plain form (per pixel: hue, saturation and lightness with true divisions, and the sector
// of each channel by cases); the filter computes the same with reciprocals and a weight table.
TColor32 PlainHsl(TColor32 AColor, int AHue, int ASatScale, const uint8_t* ATable)
{
    const int r = RedComponent(AColor), g = GreenComponent(AColor), b = BlueComponent(AColor);
    // Green is taken as the maximum first; h0 is the hue offset within the maximum's sector, times
    // d, so h0 / d below lies in −60..60.
    int mx = g, base = 120, h0 = (b - r) * 60;
    // The strict comparisons here and in the blue test keep green on a tie with red, and keep the
    // earlier choice on a tie with blue; the filter must break ties the same way for the hues to
    // match.
    if (g < r) {
        mx = r;
        base = 0;
        h0 = (g - b) * 60;
    }
    if (b > mx) {
        mx = b;
        base = 240;
        h0 = (r - g) * 60;
    }
    const int mn = std::min({r, g, b});
    const int sum = mx + mn, d = mx - mn, lum = sum / 2;
    int hue = AHue, sat = 0;
    if (d != 0) {
        // d ≠ 0 means sum ≥ 1, and sum ≤ 510 leaves 512 − sum at least 2, so neither division is
        // by zero.
        sat = lum < 128 ? d * 255 / sum : d * 255 / (512 - sum);
        hue = h0 / d + AHue + base;
        // A scale of −255 brings every saturation to 0, the grey path; 727 multiplies it by about
        // 3.85 before the clamp.
        sat = sat + sat * ASatScale / 255;
    }
    sat = std::clamp(sat, 0, 255);
    // h0 / d is within ±60, base is at most 240 and AHue is within ±180, so hue lies in −240..480
    // and one step of 360 brings it into 0..359.
    if (hue > 359)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    // A zero saturation, from a grey input or from the scale, gives grey from the lightness table
    // and keeps the alpha.
    if (sat == 0) {
        const TColor32 v = ATable[lum];
        return (AColor & 0xFF000000u) | v << 16 | v << 8 | v;
    }
    // m1 and m2 are the HSL bounds scaled by 255; 15300 = 60 × 255 undoes both the 60-degree ramp
    // and that scale.
    const int m2 = lum < 128 ? lum * (sat + 255) : (lum + sat) * 255 - lum * sat;
    const int m1 = 511 * lum - m2;
    auto channel = [m1, m2](int AX) {
        if (AX > 359)
            AX -= 360;
        else if (AX < 0)
            AX += 360;
        int v;
        if (AX < 60)
            v = (m1 * 60 + (m2 - m1) * AX) / 15300;
        else if (AX < 180)
            v = m2 / 255;
        else if (AX < 240)
            v = (m1 * 60 + (m2 - m1) * (240 - AX)) / 15300;
        else
            v = m1 / 255;
        return std::clamp(v, 0, 255);
    };
    // Red is read 120 degrees ahead of the hue and blue 120 behind, and each channel then passes
    // through the lightness table.
    return (AColor & 0xFF000000u) | TColor32(ATable[channel(hue + 120)]) << 16 | TColor32(ATable[channel(hue)]) << 8 |
           ATable[channel(hue - 120)];
}

TEST(FilterPoint, HslCorrectionIsThePlainFormulaOverTheColourCube)
{
    // Every colour for the settings at the limits, every seventh for those in between: the saturation scale
    // (Round((S / 25.5)^1.7 × 14.5) above 0) reaches 727 at +255. The rows are 1023 pixels long, so each ends in
    // pixels done one by one after those done four at a time.
    const struct {
        int Hue, Saturation, Lightness, SatScale, Step;
    } settings[] = {{180, 255, 255, 727, 1},
                    {-180, -255, -255, -255, 1},
                    {0, 0, 0, 0, 11},
                    {37, 120, 0, 202, 11},
                    {-95, 0, -60, 0, 7}};
    constexpr int Width = 1023;
    // 16,777,216 / 1023 = 16400 rows, plus one, makes 16,778,223 pixels, so index i covers every
    // 24-bit colour.
    TBitmap32 cube(Width, (1 << 24) / Width + 1);
    for (int i = 0; i < cube.Width() * cube.Height(); ++i)
        cube.SetPixel(i % Width, i / Width, (TColor32(i * 37) << 24) | TColor32(i & 0xFFFFFF));
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << "hue " << s.Hue << " saturation " << s.Saturation << " lightness "
                                        << s.Lightness);
        TGR32_HSLCorrectFilter f;
        f.SetHue(int16_t(s.Hue));
        f.SetSaturation(int16_t(s.Saturation));
        f.SetLightness(int16_t(s.Lightness));
        uint8_t table[256];
        // This builds the same lightness table the earlier test traces; for example, lightness −60
        // maps 200 to 200 − (12000 >> 8) = 154.
        for (int i = 0; i < 256; ++i)
            table[i] = uint8_t(std::clamp(
                s.Lightness < 0 ? i - ((i * -s.Lightness) >> 8) : i + ((s.Lightness * (255 - i)) >> 8), 0, 255));
        TBitmap32 out(cube);
        f.DoPaint(out);
        for (int i = 0; i < cube.Width() * cube.Height(); i += s.Step)
            ASSERT_EQ(out.Pixel(i % Width, i / Width),
                      PlainHsl(cube.Pixel(i % Width, i / Width), s.Hue, s.SatScale, table))
                << i % Width << ", " << i / Width;
    }
}

TEST(FilterPoint, GreyOfEveryColourIsTheRoundedWeightedSum)
{
    // Round(0.3 R + 0.59 G + 0.11 B) with halves to even, in exact hundredths, over the whole colour cube.
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                // n is 100 times the exact grey, so n % 100 is the fraction in hundredths. 15, 0,
                // 0 gives 450, a half with even quotient, so 4; 5, 0, 0 gives 150, a half with odd
                // quotient, so 2.
                const int n = 30 * r + 59 * g + 11 * b;
                const int expected = n % 100 > 50 || (n % 100 == 50 && (n / 100) % 2 == 1) ? n / 100 + 1 : n / 100;
                ASSERT_EQ(TGR32_GrayScaleFilter::Grey(Color32(uint8_t(r), uint8_t(g), uint8_t(b))), expected)
                    << r << ", " << g << ", " << b;
            }
}

TEST(FilterPoint, BcsByHand)
{
    TGR32_BCSCorrectFilter f;
    f.SetBrightness(0);
    f.SetContrast(0);
    f.SetSaturation(0);
    EXPECT_EQ(Apply(f, FilterSwatch()), FilterPixels(FilterSwatch()));
    f.SetBrightness(50); // T[100] = (384 × 99 + 256) div 256 = 149
    EXPECT_EQ(Apply(f, FilterRow({Color32(100, 100, 100, 5)})), Pixels{Color32(149, 149, 149, 5)});
    f.SetBrightness(0);
    f.SetContrast(50); // pivot 170, factor √2
    // 170 − 70 × √2 = 71.0 and 170 + 30 × √2 = 212.4 give 71 and 212, while the pivot 170 stays.
    EXPECT_EQ(Apply(f, FilterRow({Color32(100, 200, 170)})), Pixels{Color32(71, 212, 170)});
    f.SetContrast(0);
    f.SetSaturation(100); // Q[k] = 2 (k + 1)
    EXPECT_EQ(Apply(f, FilterRow({Color32(200, 100, 0)})), Pixels{Color32(255, 100, 0)});
}

TEST(FilterPoint, BcsIgnoresContrastWhileAutoContrastIsOn)
{
    TGR32_FilterCollection list;
    // Contrast 60 would change the swatch, so an unchanged result shows BCS skipped it while an
    // enabled auto contrast shares the list.
    auto* bcs = new TGR32_BCSCorrectFilter(&list);
    bcs->SetBrightness(0);
    bcs->SetSaturation(0);
    bcs->SetContrast(60);
    auto* autoContrast = new TGR32_AutoContrastFilter(&list); // later in the list still counts
    const Pixels unchanged = FilterPixels(FilterSwatch());    // full range: auto contrast leaves it
    TBitmap32 b = FilterSwatch();
    list.DoPaint(b);
    EXPECT_EQ(FilterPixels(b), unchanged);
    // With auto contrast disabled, the BCS contrast applies again.
    autoContrast->SetEnable(false);
    b = FilterSwatch();
    list.DoPaint(b);
    EXPECT_NE(FilterPixels(b), unchanged);
}

TEST(FilterPoint, BcsExtremesFromFilesAreLimited)
{
    TGR32_BCSCorrectFilter f, limit;
    // Contrast 1000 must match both 99 and 100, so those two act alike as the upper limit; −1000
    // matches −100.
    f.SetContrast(1000);
    limit.SetContrast(99);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
    limit.SetContrast(100);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
    f.SetContrast(-1000);
    limit.SetContrast(-100);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
    // Values near the int limits must match ±1,000,000, so huge brightness and saturation behave
    // as the limited ones.
    f.SetBrightness(2'000'000'000);
    f.SetSaturation(-2'000'000'000);
    limit.SetBrightness(1'000'000);
    limit.SetSaturation(-1'000'000);
    EXPECT_EQ(Apply(f, FilterSwatch()), Apply(limit, FilterSwatch()));
}

TEST(FilterPoint, ColorizeByHand)
{
    TGR32_ColorizeFilter f; // Hue 50, Saturation 50, Luminosity 0.5: white → v 49 → (49, 45, 25) of 99
    EXPECT_EQ(Apply(f, FilterRow({Color32(255, 255, 255, 1), Color32(0, 0, 0)})),
              (Pixels{Color32(126, 116, 64, 1), Color32(0, 0, 0)}));
    f.SetHue(0);
    f.SetSaturation(99);
    f.SetLuminosity(1);
    // At hue 0, saturation 99 and luminosity 1, white becomes pure red.
    EXPECT_EQ(Apply(f, FilterRow({Color32(255, 255, 255)})), Pixels{Color32(255, 0, 0)});
}

TEST(FilterPoint, ColorizeLimitsSaturationHueAndLuminosity)
{
    TGR32_ColorizeFilter f, same;
    const TBitmap32 in = FilterPicture(32, 8);
    // Each pair shows a limit: saturation 100 acts as 99, hue 360 as 0, −100000 as 0, and
    // luminosity 1e300 as 1000.
    f.SetSaturation(100);
    same.SetSaturation(99);
    EXPECT_EQ(Apply(f, in), Apply(same, in));
    f.SetHue(360);
    same.SetHue(0);
    EXPECT_EQ(Apply(f, in), Apply(same, in));
    f.SetHue(100000); // nearest in range: 719, that is 359
    same.SetHue(359);
    EXPECT_EQ(Apply(f, in), Apply(same, in));
    f.SetHue(-100000);
    same.SetHue(0);
    EXPECT_EQ(Apply(f, in), Apply(same, in));
    f.SetLuminosity(1e300);
    same.SetLuminosity(1000);
    EXPECT_EQ(Apply(f, in), Apply(same, in));
}

TEST(FilterPoint, SharpenByHand)
{
    TBitmap32 in(3, 3);
    for (int i = 0; i < 9; ++i)
        in.SetPixel(i % 3, i / 3, Color32(uint8_t(10 * (i + 1)), uint8_t(10 * (i + 1)), 0, 128));
    TGR32_SharpenFilter f;
    f.SetNeighbourhood(2);
    f.SetIntensity(10);
    const Pixels out = Apply(f, in);
    // Centre: the corners' mean 50 → 50. (0, 0): the mean of (1, 1) alone, 50 → −30 → 0. (2, 1): mean of 20 and 80.
    EXPECT_EQ(out[4], Color32(50, 50, 0));
    EXPECT_EQ(out[0], Color32(0, 0, 0));
    // The expected values fit v + (v − mean) × intensity / 10, clamped to 0..255. At (2, 1), 60 +
    // (60 − 50) = 70 at intensity 10, and 60 + 20 = 80 at intensity 20.
    EXPECT_EQ(out[5], Color32(70, 70, 0));
    f.SetIntensity(20);
    EXPECT_EQ(Apply(f, in)[5], Color32(80, 80, 0));
    f.SetNeighbourhood(-7); // an empty window: the mean is 0
    // With a mean of 0 at intensity 20, 10 + 10 × 2 = 30.
    EXPECT_EQ(Apply(f, in)[0], Color32(30, 30, 0));
}

TEST(FilterPoint, MonochromeByHand)
{
    TGR32_MonochromeFilter f;
    // 127 goes to black along with 100, while 200 goes to white, so the split lies between 127 and
    // 200; the partly transparent 200 gives 211, not 255.
    EXPECT_EQ(Apply(f, FilterRow({Color32(200, 200, 200), Color32(100, 100, 100), Color32(127, 127, 127),
                                  Color32(200, 200, 200, 51)})),
              (Pixels{Color32(255, 255, 255), Color32(0, 0, 0), Color32(0, 0, 0), Color32(211, 211, 211, 51)}));
}

TEST(FilterPoint, EveryFilterLeavesAnEmptyImageAlone)
{
    TGR32_FilterCollection list;
    // One filter of every registered class, each with its default settings, so the empty bitmap
    // passes through all of them.
    for (const QString& name : TGR32_CoreFilter::FilterClasses())
        TGR32_CoreFilter::CreateByName(name, &list);
    TBitmap32 empty;
    list.DoPaint(empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(FilterPoint, ParallelRowsGiveTheSingleThreadedResult)
{
    // 400 × 400 is split among the cores; each row band must match the same band filtered on its own.
    TBitmap32 big(400, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            big.SetPixel(x, y, Color32(uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3), uint8_t(x + y)));
    TGR32_HSLCorrectFilter hsl;
    TGR32_SharpenFilter sharpen;
    for (TGR32_CoreFilter* f : {static_cast<TGR32_CoreFilter*>(&hsl), static_cast<TGR32_CoreFilter*>(&sharpen)}) {
        TBitmap32 all(big);
        f->DoPaint(all);
        TBitmap32 band(400, 120);
        // Copies rows 140 to 259 of big into the band, which is then filtered on its own and
        // compared with the same rows of the full result.
        band.Draw(0, 0, QRect(0, 140, 400, 120), big);
        if (f == &hsl) {
            f->DoPaint(band);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 400; x += 37)
                    ASSERT_EQ(band.Pixel(x, y), all.Pixel(x, 140 + y));
        } else {
            // The sharpen of a band sees fewer rows at its edges; compare the rows far from them.
            f->DoPaint(band);
            // Rows 20 to 99 stay 20 rows away from each edge of the band.
            for (int y = 20; y < 100; ++y)
                for (int x = 0; x < 400; x += 37)
                    ASSERT_EQ(band.Pixel(x, y), all.Pixel(x, 140 + y));
        }
    }
}
