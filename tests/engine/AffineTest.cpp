#include "TAffineTransformation.h"

#include "Bitmap32TestSupport.h"
#include "GR32_Resamplers.h"
#include "TBitmap32.h"
#include "ZelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr TColor32 A = 0xFF0000A0, B = 0xFF0000B0, C = 0xFF0000C0, D = 0xFF0000D0, E = 0xFF0000E0, F = 0xFF0000F0;

void ExpectPoint(const TFloatPoint& AActual, double AX, double AY)
{
    EXPECT_NEAR(AActual.X, AX, 1e-5);
    EXPECT_NEAR(AActual.Y, AY, 1e-5);
}

TEST(AffineTest, StepsApplyInOrder)
{
    TAffineTransformation t;
    ExpectPoint(t.Transform({3, 4}), 3, 4);
    t.Translate(1, 0);
    t.Scale(2, 3);
    ExpectPoint(t.Transform({0, 1}), 2, 3); // moved, then scaled
    t.Clear();
    t.Scale(2, 3);
    t.Translate(1, 0);
    ExpectPoint(t.Transform({0, 1}), 1, 3); // scaled, then moved

    // Positive angles turn counter-clockwise on screen (y down): right goes up.
    t.Clear();
    t.Rotate(90);
    ExpectPoint(t.Transform({1, 0}), 0, -1);
    ExpectPoint(t.Transform({0, 1}), 1, 0);
    t.Clear();
    t.Rotate(2, 3, 90);
    ExpectPoint(t.Transform({3, 3}), 2, 2);
    // The same sense and the same numbers as the rest of the system's geometry.
    for (const double angle : {30.0, -45.0, 123.4, 720.0}) {
        t.Clear();
        t.Rotate(5, -2, angle);
        const TFloatPoint expected = RotatePoint({7, 1}, {5, -2}, angle);
        ExpectPoint(t.Transform({7, 1}), expected.X, expected.Y);
    }
}

TEST(AffineTest, ReverseAndBounds)
{
    TAffineTransformation t;
    t.Translate(-2, -1);
    t.Rotate(37);
    t.Scale(1.5, -0.5);
    t.Translate(10, 20);
    for (const TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{3.5f, -7}, TFloatPoint{100, 42}}) {
        const TFloatPoint back = t.ReverseTransform(t.Transform(p));
        ExpectPoint(back, p.X, p.Y);
    }
    t.Clear();
    t.Rotate(2, 1, 90);
    const QRectF bounds = t.TransformBounds(QRectF(0, 0, 4, 2));
    EXPECT_NEAR(bounds.left(), 1, 1e-9);
    EXPECT_NEAR(bounds.top(), -1, 1e-9);
    EXPECT_NEAR(bounds.width(), 2, 1e-9);
    EXPECT_NEAR(bounds.height(), 4, 1e-9);
}

// ASource turned by AAngle about its centre, drawn with its bounding box at the origin of a bitmap of that size.
TBitmap32 Turned(const TBitmap32& ASource, double AAngle)
{
    TAffineTransformation t;
    t.Rotate(ASource.Width() / 2.0, ASource.Height() / 2.0, AAngle);
    const QRectF bounds = t.TransformBounds(QRectF(ASource.BoundsRect()));
    t.Translate(-bounds.left(), -bounds.top());
    TBitmap32 dest(int(std::lround(bounds.width())), int(std::lround(bounds.height())));
    dest.Transform(ASource, t);
    return dest;
}

// A turn by a multiple of 90 degrees through Transform with nearest sampling is exactly the matching quarter
// turn: positive (counter-clockwise) 90 is Rotate270.
TEST(AffineTest, QuarterTurnsMatchTheBitmapTurns)
{
    // A B C
    // D E F
    const TBitmap32 source = MakeBitmap(3, 2, {A, B, C, D, E, F});
    struct TCase {
        double Angle;
        void (TBitmap32::*Turn)();
    } cases[] = {{90, &TBitmap32::Rotate270},  {-90, &TBitmap32::Rotate90},   {180, &TBitmap32::Rotate180},
                 {270, &TBitmap32::Rotate90},  {-270, &TBitmap32::Rotate270}, {450, &TBitmap32::Rotate270},
                 {-180, &TBitmap32::Rotate180}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.Angle);
        TBitmap32 expected(source);
        (expected.*c.Turn)();
        const TBitmap32 actual = Turned(source, c.Angle);
        EXPECT_TRUE(PixelsOf(actual) == PixelsOf(expected) && actual.Width() == expected.Width())
            << "actual " << Dump(actual) << "\nexpected " << Dump(expected);
    }
    EXPECT_BITMAP_EQ(Turned(source, 90), 2, 3, {C, F, B, E, A, D});

    // A mirror through a negative scale, as grips are drawn flipped.
    TAffineTransformation mirror;
    mirror.Scale(-1, 1);
    mirror.Translate(3, 0);
    TBitmap32 flipped(3, 2);
    flipped.Transform(source, mirror);
    EXPECT_BITMAP_EQ(flipped, 3, 2, {C, B, A, F, E, D});
}

TEST(AffineTest, IdentityReproducesWithInterpolatingSamplers)
{
    std::mt19937 rng(3);
    TBitmap32 source(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source.SetPixel(x, y, TColor32(rng()) | 0x01000000); // no fully transparent pixel
    const char* resamplers[][2] = {{"TNearestResampler", nullptr},        {"TLinearResampler", nullptr},
                                   {"TDraftResampler", nullptr},          {"TKernelResampler", "TBoxKernel"},
                                   {"TKernelResampler", "TCubicKernel"},  {"TKernelResampler", "TLanczosKernel"},
                                   {"TKernelResampler", "THermiteKernel"}};
    for (const auto& names : resamplers) {
        SCOPED_TRACE(testing::Message() << names[0] << " " << (names[1] ? names[1] : ""));
        auto r = TCustomResampler::CreateByName(QString::fromLatin1(names[0]));
        if (names[1])
            static_cast<TKernelResampler&>(*r).SetKernel(TCustomKernel::CreateByName(QString::fromLatin1(names[1])));
        TBitmap32 s(source);
        s.SetResampler(std::move(r));
        TBitmap32 dest(5, 4);
        dest.Transform(s, TAffineTransformation());
        EXPECT_EQ(PixelsOf(dest), PixelsOf(source)) << Dump(dest);
    }
}

// Enlarging through points and through the stretch filter agree: the same triangle around the same centres.
TEST(AffineTest, TransformedEnlargementMatchesTheStretch)
{
    std::mt19937 rng(11);
    TBitmap32 source(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            source.SetPixel(x, y, TColor32(rng()));
    source.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TLinearResampler")));
    TBitmap32 stretched(15, 10), transformed(15, 10);
    stretched.Draw(stretched.BoundsRect(), source);
    TAffineTransformation t;
    t.Scale(2.5, 2);
    transformed.Transform(source, t);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x) {
            const TColor32 a = stretched.Pixel(x, y), b = transformed.Pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                ASSERT_LE(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 1)
                    << Hex(a) << " vs " << Hex(b) << " at " << x << "," << y;
        }
}

// A turned opaque square: pamSafe draws whole opaque pixels where centres fall inside; pamTransparentEdge also
// covers the half-pixel around it with partly transparent pixels of the same colour, so the edge is smooth.
TEST(AffineTest, TransparentEdgeSmoothsTurnedEdges)
{
    TBitmap32 square(10, 10, 0xFF2080C0);
    square.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TLinearResampler")));
    TAffineTransformation t;
    t.Rotate(5, 5, 30);
    t.Translate(5, 5);
    TBitmap32 safe(20, 20), faded(20, 20);
    safe.Transform(square, t);
    square.Resampler()->SetPixelAccessMode(pamTransparentEdge);
    faded.Transform(square, t);
    int safeDrawn = 0, fadedDrawn = 0, partial = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const TColor32 s = safe.Pixel(x, y), f = faded.Pixel(x, y);
            if (s) {
                ++safeDrawn;
                EXPECT_EQ(Hex(s), Hex(0xFF2080C0u));
            }
            if (f) {
                ++fadedDrawn;
                EXPECT_EQ(f & 0x00FFFFFF, 0x2080C0u) << Hex(f);
                partial += AlphaComponent(f) < 255;
            }
            if (s && AlphaComponent(f) == 255) {
                EXPECT_EQ(s, f);
            }
        }
    EXPECT_NEAR(safeDrawn, 100, 6); // the area of the square
    EXPECT_GT(fadedDrawn, safeDrawn);
    EXPECT_GT(partial, 30); // the whole outline
    EXPECT_EQ(Hex(faded.Pixel(10, 10)), Hex(0xFF2080C0u));
}

TEST(AffineTest, SingularTransformationDrawsNothing)
{
    const TBitmap32 source(4, 4, 0xFFFFFFFF);
    TAffineTransformation t;
    t.Scale(0, 1);
    TBitmap32 dest(4, 4);
    dest.Transform(source, t);
    EXPECT_EQ(PixelsOf(dest), std::vector<TColor32>(16, 0));
    const TFloatPoint back = t.ReverseTransform({1, 1});
    EXPECT_EQ(back.X, 0);
    EXPECT_EQ(back.Y, 0);
}

} // namespace
