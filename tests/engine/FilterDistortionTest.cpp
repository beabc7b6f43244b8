/*
 * Checks the four distortion filters, each run in place through DoPaint on a fresh picture from
 * FilterPicture. It compares golden images within a tolerance of 1 and checks that the fish eye
 * fixes its centre and corners. It also checks that a strong twirl leaves every pixel opaque, that
 * bloat leaves fully transparent gaps and copes with extreme and NaN scales, and that disturbance
 * depends only on its seed.
 */
#include "FilterTestSupport.h"
#include "GR32_Resamplers.h"
#include "ImageCompare.h"
#include "TGR32_BloatFilter.h"
#include "TGR32_DisturbanceFilter.h"
#include "TGR32_FishEyeFilter.h"
#include "TGR32_TwirlFilter.h"

#include <gtest/gtest.h>

namespace {

// The picture with a bilinear resampler, as photos are drawn.
TBitmap32 Photo()
{
    TBitmap32 b = FilterPicture();
    // The golden images are compared after drawing through this bilinear resampler, so changing it
    // changes every comparison in GoldenImages.
    b.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TLinearResampler")));
    return b;
}

} // namespace

TEST(FilterDistortion, GoldenImages)
{
    TGR32_FishEyeFilter fishEye;
    TGR32_BloatFilter bloat;
    TGR32_TwirlFilter twirl;
    twirl.SetScale(0.3f);
    TGR32_DisturbanceFilter disturbance;
    disturbance.SetScale(5);
    disturbance.SetRandomSeed(42);
    // The settings are made once before the loop, and each case repaints a new picture, so no
    // filter sees another's output.
    const std::pair<TGR32_CoreFilter*, const char*> cases[] = {{&fishEye, "filter/fisheye"},
                                                               {&bloat, "filter/bloat"},
                                                               {&twirl, "filter/twirl"},
                                                               {&disturbance, "filter/disturbance"}};
    for (const auto& [filter, name] : cases) {
        TBitmap32 b = Photo();
        filter->DoPaint(b);
        EXPECT_TRUE(ImageMatchesGolden(b.Image(), QString::fromLatin1(name), 1)) << name;
    }
}

TEST(FilterDistortion, FishEyeKeepsTheCentreAndTheCorners)
{
    TGR32_FishEyeFilter f;
    const TBitmap32 in = FilterPicture();
    TBitmap32 b(in);
    f.DoPaint(b);
    // These are the four corners of the 64 × 48 picture and its centre (32, 24).
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(0, 47), QPoint(63, 0), QPoint(32, 24)})
        EXPECT_EQ(b.Pixel(p.x(), p.y()), in.Pixel(p.x(), p.y())) << p.x() << "," << p.y();
    // This catches a filter that does nothing, which would pass the point checks above.
    EXPECT_NE(FilterPixels(b), FilterPixels(in));
}

TEST(FilterDistortion, TwirlWrapsAroundTheEdges)
{
    // A strong twirl maps the corners' sources outside the image: with wrapping, no pixel is left transparent.
    TGR32_TwirlFilter f;
    f.SetScale(2);
    TBitmap32 b = FilterPicture();
    f.DoPaint(b);
    for (TColor32 c : FilterPixels(b))
        ASSERT_EQ(AlphaComponent(c), 255);
}

TEST(FilterDistortion, BloatLeavesGapsTransparentAndSurvivesHugePowers)
{
    TGR32_BloatFilter f;
    f.SetScale(3);
    TBitmap32 b = FilterPicture();
    f.DoPaint(b);
    int clear = 0;
    for (TColor32 c : FilterPixels(b))
        clear += c == 0;
    EXPECT_GT(clear, 0);
    // 3e38 is close to the float maximum, and the paint only has to finish.
    f.SetScale(3e38f);
    b = FilterPicture();
    f.DoPaint(b); // no undefined conversion, whatever it draws
    f.SetScale(std::numeric_limits<float>::quiet_NaN());
    b = FilterPicture();
    f.DoPaint(b);
    // A NaN scale must leave the picture exactly as it was.
    EXPECT_EQ(FilterPixels(b), FilterPixels(FilterPicture()));
}

TEST(FilterDistortion, DisturbanceIsRepeatableWithASeedAndKeepsGaps)
{
    TGR32_DisturbanceFilter f;
    f.SetRandomSeed(7);
    TBitmap32 a = FilterPicture(), b = FilterPicture();
    f.DoPaint(a);
    f.DoPaint(b);
    EXPECT_EQ(FilterPixels(a), FilterPixels(b));
    f.SetRandomSeed(8);
    b = FilterPicture();
    f.DoPaint(b);
    EXPECT_NE(FilterPixels(a), FilterPixels(b));
    // Large enough to run on both cores: still the same picture for the same seed.
    TBitmap32 big1(512, 300, 0xFF808080u), big2(512, 300, 0xFF808080u);
    for (int x = 0; x < 512; ++x)
        big1.SetPixel(x, x % 300, 0xFFFF0000u), big2.SetPixel(x, x % 300, 0xFFFF0000u);
    // Both 512 × 300 images carry the same red diagonal, so any difference could only come from
    // the random sequence.
    f.DoPaint(big1);
    f.DoPaint(big2);
    EXPECT_EQ(FilterPixels(big1), FilterPixels(big2));
    // A huge disturbance sends almost every point outside: those pixels stay as they were.
    f.SetScale(1e6f);
    TBitmap32 c = FilterPicture();
    f.DoPaint(c);
    EXPECT_EQ(FilterPixels(c), FilterPixels(FilterPicture()));
}
