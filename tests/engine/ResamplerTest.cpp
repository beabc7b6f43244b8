#include "GR32_ResampleCore.h"
#include "GR32_Resamplers.h"

#include "Bitmap32TestSupport.h"
#include "TAffineTransformation.h"
#include "TBitmap32.h"
#include "ZelParallel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr TColor32 A = 0xFF0000A0, B = 0xFF0000B0, C = 0xFF0000C0, D = 0xFF0000D0;

TColor32 Grey(int AValue, int AAlpha = 255)
{
    return Color32(uint8_t(AValue), uint8_t(AValue), uint8_t(AValue), uint8_t(AAlpha));
}

// Every resampler, and the kernel resampler once with every kernel, with the given pixel access.
struct TNamedResampler {
    std::string Name;
    std::function<std::unique_ptr<TCustomResampler>()> Make;
};

std::vector<TNamedResampler> AllResamplers(TPixelAccessMode AMode)
{
    std::vector<TNamedResampler> all;
    for (const QString& name : TCustomResampler::RegisteredResamplers()) {
        if (name == QStringLiteral("TKernelResampler"))
            continue;
        all.push_back({name.toStdString(), [=] {
                           auto r = TCustomResampler::CreateByName(name);
                           r->SetPixelAccessMode(AMode);
                           return r;
                       }});
    }
    for (const QString& kernel : TCustomKernel::RegisteredKernels())
        all.push_back({"TKernelResampler/" + kernel.toStdString(), [=] {
                           auto r = std::make_unique<TKernelResampler>();
                           r->SetKernel(TCustomKernel::CreateByName(kernel));
                           r->SetPixelAccessMode(AMode);
                           return r;
                       }});
    return all;
}

// ASource drawn stretched into a new AWidth x AHeight bitmap through AResampler (opaque draw onto transparent).
TBitmap32 Stretched(TBitmap32 ASource, std::unique_ptr<TCustomResampler> AResampler, int AWidth, int AHeight,
                    QRect ASrcRect = QRect())
{
    ASource.SetResampler(std::move(AResampler));
    TBitmap32 dest(AWidth, AHeight);
    dest.Draw(dest.BoundsRect(), ASrcRect.isNull() ? ASource.BoundsRect() : ASrcRect, ASource);
    return dest;
}

std::unique_ptr<TCustomResampler> Make(const char* AName, TPixelAccessMode AMode = pamSafe,
                                       const char* AKernel = nullptr)
{
    auto r = TCustomResampler::CreateByName(QString::fromLatin1(AName));
    r->SetPixelAccessMode(AMode);
    if (AKernel)
        static_cast<TKernelResampler&>(*r).SetKernel(TCustomKernel::CreateByName(QString::fromLatin1(AKernel)));
    return r;
}

TEST(ResamplerTest, CreateByNameKnowsEveryTokenAndNothingElse)
{
    const QStringList resamplers = {"TNearestResampler", "TLinearResampler", "TDraftResampler", "TKernelResampler"};
    EXPECT_EQ(TCustomResampler::RegisteredResamplers(), resamplers);
    for (const QString& name : resamplers) {
        const auto r = TCustomResampler::CreateByName(name);
        ASSERT_NE(r, nullptr) << name.toStdString();
        EXPECT_EQ(r->ClassName(), name);
        EXPECT_EQ(r->PixelAccessMode(), pamSafe);
        EXPECT_EQ(r->Clone()->ClassName(), name);
    }
    const QStringList kernels = TCustomKernel::RegisteredKernels();
    for (const char* required : {"TBoxKernel", "TLinearKernel", "TCubicKernel", "TLanczosKernel"})
        EXPECT_TRUE(kernels.contains(QString::fromLatin1(required))) << required;
    for (const QString& name : kernels) {
        const auto k = TCustomKernel::CreateByName(name);
        ASSERT_NE(k, nullptr) << name.toStdString();
        EXPECT_EQ(k->ClassName(), name);
        EXPECT_EQ(k->Clone()->ClassName(), name);
        EXPECT_EQ(k->Filter(k->Width()), 0.0) << name.toStdString() << " reaches past its width";
    }
    for (const char* junk : {"", "TResampler", "TNearestResamplerX", "TCubicKernel ", "TBitmap32"}) {
        EXPECT_EQ(TCustomResampler::CreateByName(QString::fromLatin1(junk)), nullptr) << junk;
        EXPECT_EQ(TCustomKernel::CreateByName(QString::fromLatin1(junk)), nullptr) << junk;
    }
    EXPECT_EQ(TCustomResampler::CreateByName(QStringLiteral("TCubicKernel")), nullptr);
    EXPECT_EQ(TCustomKernel::CreateByName(QStringLiteral("TLinearResampler")), nullptr);
}

TEST(ResamplerTest, KernelResamplerKeepsItsKernel)
{
    TKernelResampler resampler;
    EXPECT_EQ(resampler.Kernel()->ClassName(), QStringLiteral("TBoxKernel"));
    auto gaussian = std::make_unique<TGaussianKernel>();
    gaussian->SetSigma(0.8);
    resampler.SetKernel(std::move(gaussian));
    resampler.SetPixelAccessMode(pamTransparentEdge);
    const auto clone = resampler.Clone();
    const auto& copy = static_cast<const TKernelResampler&>(*clone);
    EXPECT_EQ(copy.PixelAccessMode(), pamTransparentEdge);
    ASSERT_NE(copy.Kernel(), resampler.Kernel());
    EXPECT_EQ(static_cast<const TGaussianKernel*>(copy.Kernel())->Sigma(), 0.8);
    resampler.SetKernel(nullptr);
    EXPECT_EQ(resampler.Kernel()->ClassName(), QStringLiteral("TBoxKernel"));
}

TEST(ResamplerTest, NearestTakesThePixelUnderEachCentre)
{
    const TBitmap32 two = MakeBitmap(2, 2, {A, B, C, D});
    EXPECT_BITMAP_EQ(Stretched(two, Make("TNearestResampler"), 4, 4), 4, 4,
                     {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D});
    // 4 -> 2: centres at 1 and 3 of the source.
    const TBitmap32 four = MakeBitmap(4, 1, {A, B, C, D});
    EXPECT_BITMAP_EQ(Stretched(four, Make("TNearestResampler"), 2, 1), 2, 1, {B, D});
    // 3 -> 2: centres at 0.75 and 2.25.
    EXPECT_BITMAP_EQ(Stretched(MakeBitmap(3, 1, {A, B, C}), Make("TNearestResampler"), 2, 1), 2, 1, {A, C});
}

// Box-filtered reductions average whole blocks: 2 x 2 blocks of a 4 x 4 image, and for the draft resampler the
// uneven blocks [0, 2) and [2, 5) of a 5-pixel row.
TEST(ResamplerTest, BoxAndDraftAverageBlocks)
{
    TBitmap32 four(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            four.SetPixel(x, y, Grey(40 * x + 10 * y));
    const TBitmap32 row = MakeBitmap(5, 1, {Grey(10), Grey(20), Grey(30), Grey(40), Grey(50)});
    for (auto make : {std::function([] { return Make("TDraftResampler"); }),
                      std::function([] { return Make("TKernelResampler", pamSafe, "TBoxKernel"); })}) {
        SCOPED_TRACE(make()->ClassName().toStdString());
        EXPECT_BITMAP_EQ(Stretched(four, make(), 2, 2), 2, 2, {Grey(25), Grey(105), Grey(45), Grey(125)});
        EXPECT_BITMAP_EQ(Stretched(row, make(), 2, 1), 2, 1, {Grey(15), Grey(40)});
    }
    TBitmap32 six(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            six.SetPixel(x, y, Grey(x < 3 ? 30 * y : 90 + x));
    // Left blocks: mean of rows 0-2 (30) and 3-5 (120); right blocks: mean of 93, 94, 95.
    EXPECT_BITMAP_EQ(Stretched(six, Make("TDraftResampler"), 2, 2), 2, 2, {Grey(30), Grey(94), Grey(120), Grey(94)});
}

// The triangle filter, unscaled when enlarging and stretched over two pixels when halving; the edges repeat.
TEST(ResamplerTest, LinearWeightsFollowThePixelCentres)
{
    const TBitmap32 pair = MakeBitmap(2, 1, {Grey(0), Grey(255)});
    // Centres 0.25, 0.75, 1.25, 1.75: weights (1, 0), (0.75, 0.25), (0.25, 0.75), (0, 1).
    EXPECT_BITMAP_EQ(Stretched(pair, Make("TLinearResampler"), 4, 1), 4, 1, {Grey(0), Grey(64), Grey(191), Grey(255)});
    // Centres 1 and 3, weights 1/8, 3/8, 3/8, 1/8 over the pixels around them.
    const TBitmap32 ramp = MakeBitmap(4, 1, {Grey(0), Grey(80), Grey(160), Grey(240)});
    EXPECT_BITMAP_EQ(Stretched(ramp, Make("TLinearResampler"), 2, 1), 2, 1, {Grey(50), Grey(190)});
    EXPECT_BITMAP_EQ(Stretched(ramp, Make("TKernelResampler", pamSafe, "TLinearKernel"), 2, 1), 2, 1,
                     {Grey(50), Grey(190)});
}

TEST(ResamplerTest, DraftEnlargesLikeLinear)
{
    std::mt19937 rng(7);
    TBitmap32 source(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.SetPixel(x, y, TColor32(rng()));
    for (const TPixelAccessMode mode : {pamSafe, pamWrap, pamTransparentEdge}) {
        const TBitmap32 draft = Stretched(source, Make("TDraftResampler", mode), 13, 7);
        const TBitmap32 linear = Stretched(source, Make("TLinearResampler", mode), 13, 7);
        EXPECT_EQ(PixelsOf(draft), PixelsOf(linear)) << "mode " << mode;
    }
}

// A one-pixel checkerboard reduced 8 times is grey under a widened kernel, not a moire of black and white.
TEST(ResamplerTest, LargeReductionsAverageInsteadOfAliasing)
{
    TBitmap32 board(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.SetPixel(x, y, (x + y) % 2 ? Grey(255) : Grey(0));
    const char* kernels[] = {"TCubicKernel", "TLanczosKernel", "TLinearKernel", "TBoxKernel", "TMitchellKernel"};
    for (const char* kernel : kernels)
        for (const TPixelAccessMode mode : {pamWrap, pamSafe}) {
            SCOPED_TRACE(testing::Message() << kernel << " mode " << mode);
            const TBitmap32 small = Stretched(board, Make("TKernelResampler", mode, kernel), 8, 8);
            // With pamSafe the repeated edge column breaks the pattern's symmetry at the border.
            const int margin = mode == pamWrap ? 0 : 1;
            for (int y = margin; y < 8 - margin; ++y)
                for (int x = margin; x < 8 - margin; ++x) {
                    const TColor32 p = small.Pixel(x, y);
                    EXPECT_EQ(AlphaComponent(p), 255);
                    EXPECT_NEAR(RedComponent(p), 127.5, 1) << "at " << x << "," << y;
                    EXPECT_EQ(RedComponent(p), BlueComponent(p));
                }
        }
    const TBitmap32 draft = Stretched(board, Make("TDraftResampler"), 8, 8);
    EXPECT_EQ(PixelsOf(draft), std::vector<TColor32>(64, Grey(128))) << Dump(draft); // 127.5, halves to even
}

// Every resampler and kernel, every pixel access, up and down and uneven: a constant image stays that constant.
// Under pamTransparentEdge only the alpha changes, at the edges, never the colour.
TEST(ResamplerTest, ConstantImagesStayConstant)
{
    constexpr TColor32 colour = 0x80336699;
    const TBitmap32 source(6, 4, colour);
    const QSize sizes[] = {{3, 2}, {13, 9}, {5, 11}, {6, 9}, {2, 1}, {1, 7}};
    for (const TPixelAccessMode mode : {pamUnsafe, pamSafe, pamWrap, pamTransparentEdge})
        for (const TNamedResampler& resampler : AllResamplers(mode))
            for (const QSize& size : sizes) {
                SCOPED_TRACE(testing::Message()
                             << resampler.Name << " mode " << mode << " to " << size.width() << "x" << size.height());
                const TBitmap32 out = Stretched(source, resampler.Make(), size.width(), size.height());
                for (const TColor32 p : PixelsOf(out)) {
                    if (mode != pamTransparentEdge) {
                        ASSERT_EQ(Hex(p), Hex(colour));
                    } else if (p != 0) {
                        // (The alpha may ring above the inside's next to the edge under kernels with negative
                        // lobes, as any sharp step does.)
                        ASSERT_EQ(p & 0x00FFFFFF, colour & 0x00FFFFFF) << Hex(p);
                    }
                }
                // Through Transform too: every pixel drawn is the colour.
                TBitmap32 turned(12, 12);
                TBitmap32 copy(source);
                copy.SetResampler(resampler.Make());
                TAffineTransformation t;
                t.Rotate(3, 2, 33);
                t.Scale(double(size.width()) / 6, double(size.height()) / 4);
                t.Translate(3, 3);
                turned.Transform(copy, t);
                for (const TColor32 p : PixelsOf(turned)) {
                    if (p != 0) {
                        ASSERT_TRUE(mode == pamTransparentEdge ? (p & 0x00FFFFFF) == (colour & 0x00FFFFFF)
                                                               : p == colour)
                            << Hex(p);
                    }
                }
            }
}

TEST(ResamplerTest, WrapTilesTheSource)
{
    const TBitmap32 tile = MakeBitmap(2, 2, {A, B, C, D});
    // The window (0, 0, 4, 4) doubled: each tile pixel becomes 2 x 2, the tile repeats.
    const TBitmap32 doubled = Stretched(tile, Make("TNearestResampler", pamWrap), 8, 8, QRect(0, 0, 4, 4));
    // The window (-3, -1, 6, 6) at its own size: the tiling continues to the left and above.
    const TBitmap32 shifted = Stretched(tile, Make("TNearestResampler", pamWrap), 6, 6, QRect(-3, -1, 6, 6));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(Hex(doubled.Pixel(x, y)), Hex(tile.Pixel(x / 2 % 2, y / 2 % 2))) << x << "," << y;
            if (x < 6 && y < 6) {
                EXPECT_EQ(Hex(shifted.Pixel(x, y)), Hex(tile.Pixel((x + 1) % 2, (y + 1) % 2))) << x << "," << y;
            }
        }
    // Filters read across the seam: enlarging (0, 200) four times, the first centre (0.125) lies 3/8 of the way
    // from pixel 0 back to the pixel before it, which wraps to 200; the last one 3/8 past pixel 1, towards 0.
    const TBitmap32 pair = MakeBitmap(2, 1, {Grey(0), Grey(200)});
    const TBitmap32 wrapped = Stretched(pair, Make("TLinearResampler", pamWrap), 8, 1);
    EXPECT_EQ(Hex(wrapped.Pixel(0, 0)), Hex(Grey(75)));
    EXPECT_EQ(Hex(wrapped.Pixel(7, 0)), Hex(Grey(125)));
    const TBitmap32 clamped = Stretched(pair, Make("TLinearResampler", pamSafe), 8, 1);
    EXPECT_EQ(Hex(clamped.Pixel(0, 0)), Hex(Grey(0)));
    EXPECT_EQ(Hex(clamped.Pixel(7, 0)), Hex(Grey(200)));
}

// Enlarging an opaque image: pamSafe keeps every pixel opaque, pamTransparentEdge fades the outer half-pixel
// (the edge pixels become partly transparent, without any change of colour).
TEST(ResamplerTest, TransparentEdgeFadesAndSafeDoesNot)
{
    const TBitmap32 red(8, 8, 0xFFFF0000);
    for (const char* kernel : {"TLinearKernel", "TCubicKernel", "TLanczosKernel"}) {
        SCOPED_TRACE(kernel);
        const TBitmap32 safe = Stretched(red, Make("TKernelResampler", pamSafe, kernel), 32, 32);
        EXPECT_EQ(PixelsOf(safe), std::vector<TColor32>(32 * 32, 0xFFFF0000)) << Dump(safe);
        const TBitmap32 faded = Stretched(red, Make("TKernelResampler", pamTransparentEdge, kernel), 32, 32);
        EXPECT_GT(AlphaComponent(faded.Pixel(0, 0)), 0);
        EXPECT_LT(AlphaComponent(faded.Pixel(0, 0)), AlphaComponent(faded.Pixel(0, 16)));
        EXPECT_LT(AlphaComponent(faded.Pixel(0, 16)), 255);
        EXPECT_LT(AlphaComponent(faded.Pixel(31, 16)), 255);
        EXPECT_EQ(Hex(faded.Pixel(16, 16)), Hex(0xFFFF0000u));
        for (const TColor32 p : PixelsOf(faded))
            EXPECT_TRUE(p == 0 || (p & 0x00FFFFFF) == 0xFF0000u) << Hex(p);
    }
    // Reductions fade too, where the widened kernel reaches past the edge.
    const TBitmap32 small = Stretched(TBitmap32(8, 8, 0xFF00FF00), Make("TLinearResampler", pamTransparentEdge), 4, 4);
    EXPECT_LT(AlphaComponent(small.Pixel(0, 0)), 255);
    EXPECT_EQ(Hex(small.Pixel(0, 0) | 0xFF000000), Hex(0xFF00FF00u));
}

// Transparent pixels, whatever colour they hold, add no colour: white next to transparent black stays white at
// any alpha, under every filter.
TEST(ResamplerTest, TransparentPixelsDoNotDarkenNeighbours)
{
    const TBitmap32 stripes = MakeBitmap(4, 2,
                                         {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0x00000000,   //
                                          0x00000000, 0xFFFFFFFF, 0x00000000, 0x80FFFFFF}); //
    for (const TNamedResampler& resampler : AllResamplers(pamSafe))
        for (const QSize& size : {QSize(9, 5), QSize(2, 1), QSize(3, 2)}) {
            SCOPED_TRACE(testing::Message() << resampler.Name << " to " << size.width() << "x" << size.height());
            const TBitmap32 out = Stretched(stripes, resampler.Make(), size.width(), size.height());
            for (const TColor32 p : PixelsOf(out))
                ASSERT_TRUE(AlphaComponent(p) == 0 || (p & 0x00FFFFFF) == 0x00FFFFFF) << Hex(p);
        }
    // A 2 x 1 box average of white and transparent black is half-transparent white, not opaque grey.
    const TBitmap32 half = Stretched(MakeBitmap(2, 1, {0xFFFFFFFF, 0x00000000}), Make("TDraftResampler"), 1, 1);
    EXPECT_EQ(Hex(half.Pixel(0, 0)), Hex(0x80FFFFFFu));
}

TEST(ResamplerTest, BilinearLinesGiveThePointSamplesBitForBit)
{
    // Uneven alpha makes every weight show in the colour; lines start outside, inside and on the last pixel centres.
    std::mt19937 random(7);
    TBitmap32 source(37, 23);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            source.SetPixel(x, y, TColor32(random()));
    std::uniform_real_distribution<double> position(-3, 40), step(-1.5, 1.5);
    for (const TPixelAccessMode mode : {pamSafe, pamWrap, pamTransparentEdge}) {
        for (int line = 0; line < 200; ++line) {
            double x = position(random), y = position(random) * 23 / 37, dx = step(random), dy = step(random);
            if (line % 4 == 0) {
                // Exactly on centres, down the last column: the right-hand neighbour lies outside.
                x = 36.5, y = 0.5, dx = 0, dy = 1;
            } else if (line % 4 == 1) {
                dy = 0;
            }
            TColor32 out[60];
            GR32Resample::SampleBilinearLine(source, x, y, dx, dy, 60, out, mode);
            for (int k = 0; k < 60; ++k)
                ASSERT_EQ(Hex(out[k]), Hex(GR32Resample::SampleBilinear(source, x + k * dx, y + k * dy, mode)))
                    << "mode " << int(mode) << " line " << line << " sample " << k;
        }
    }
}

TEST(ResamplerTest, TurnedDrawsGiveTheSameOnOneThreadAsShared)
{
    TBitmap32 source(300, 200);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            source.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(128 + (x + y) % 128)));
    TAffineTransformation t;
    t.Rotate(33);
    t.Scale(1.3, 1.1);
    const QRectF bounds = t.TransformBounds(QRectF(0, 0, 300, 200));
    t.Translate(-bounds.left(), -bounds.top());
    for (const char* name : {"TLinearResampler", "TDraftResampler", "TKernelResampler"}) {
        const bool kernel = std::string(name) == "TKernelResampler";
        source.SetResampler(Make(name, pamTransparentEdge, kernel ? "TCubicKernel" : nullptr));
        source.SetDrawMode(dmBlend);
        TBitmap32 shared(int(bounds.width()) + 1, int(bounds.height()) + 1, 0xFF204060);
        TBitmap32 alone(shared);
        shared.Transform(source, t);
        {
            const TZelOneThread oneThread;
            alone.Transform(source, t);
        }
        ASSERT_EQ(shared.Image(), alone.Image()) << name;
        EXPECT_NE(shared.Pixel(shared.Width() / 2, shared.Height() / 2), 0xFF204060u) << name;
    }
}

TEST(ResamplerTest, PointSamples)
{
    const TBitmap32 source = MakeBitmap(2, 2, {Grey(0), Grey(200), 0x00000000, Grey(100)});
    TNearestResampler nearest;
    TLinearResampler linear;
    TKernelResampler cubic;
    cubic.SetKernel(std::make_unique<TCubicKernel>());
    struct TCase {
        const TCustomResampler* Resampler;
        double X, Y;
        TColor32 Expected;
    } cases[] = {
        {&nearest, 0.99, 0.99, Grey(0)},     {&nearest, 1.0, 0.0, Grey(200)},
        {&nearest, 1.5, 1.5, Grey(100)},     {&nearest, -0.5, 0.5, Grey(0)}, // pamSafe: the edge
        {&linear, 0.5, 0.5, Grey(0)},        {&linear, 1.0, 0.5, Grey(100)}, // halfway between the top two
        {&linear, 0.5, 1.0, Grey(0, 128)},   // halfway to transparent: half alpha, colour kept
        {&linear, 1.0, 1.5, Grey(100, 128)}, // transparent and grey 100
        {&cubic, 1.5, 0.5, Grey(200)},       // at a centre, an interpolating kernel gives the pixel
        {&cubic, 0.5, 1.5, 0x00000000},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Hex(c.Resampler->GetSampleFloat(source, c.X, c.Y)), Hex(c.Expected))
            << c.Resampler->ClassName().toStdString() << " at " << c.X << "," << c.Y;
        TColor32 line[2];
        c.Resampler->GetSampleLine(source, c.X, c.Y, 0.25, 0, 2, line);
        EXPECT_EQ(line[0], c.Resampler->GetSampleFloat(source, c.X, c.Y));
        EXPECT_EQ(line[1], c.Resampler->GetSampleFloat(source, c.X + 0.25, c.Y));
    }
}

} // namespace
