#include "FilterTestSupport.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGausianBlur.h"
#include "ZR_DistributedIntegerArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The blur as its definition reads: every tap summed one by one, in both passes.
TBitmap32 ReferenceBlur(const TBitmap32& AIn, int ARadius)
{
    const int w = AIn.Width(), h = AIn.Height(), r = ARadius;
    std::vector<int> plane(size_t(w) * h * 4);
    auto weight = [r](int AK) { return (r - std::abs(AK - r)) * (r - std::abs(AK - r)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int64_t sum = 0, ws = 0;
                for (int k = 0; k <= 2 * r; ++k) {
                    const int xx = x + k - r;
                    if (xx < 0 || xx >= w)
                        continue;
                    sum += int64_t((AIn.Pixel(xx, y) >> (8 * c)) & 0xFF) * weight(k);
                    ws += weight(k);
                }
                plane[(size_t(y) * w + x) * 4 + c] = int(double(sum) * double(float(1.0 / double(ws))));
            }
    TBitmap32 out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                int64_t sum = 0, ws = 0;
                for (int k = 0; k <= 2 * r; ++k) {
                    const int yy = y + k - r;
                    if (yy < 0 || yy >= h)
                        continue;
                    sum += int64_t(plane[(size_t(yy) * w + x) * 4 + c]) * weight(k);
                    ws += weight(k);
                }
                p |= uint32_t(int(double(sum) * double(float(1.0 / double(ws))))) << (8 * c);
            }
            out.SetPixel(x, y, p);
        }
    return out;
}

TBitmap32 Noise(int AW, int AH, unsigned ASeed)
{
    std::mt19937 random(ASeed);
    TBitmap32 b(AW, AH);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x)
            b.SetPixel(x, y, random());
    return b;
}

} // namespace

TEST(FilterBlur, TapsByHand)
{
    // Radius 2: weights 0 1 4 1 0. The centre: 4 × 100 / 6; next to it 100 / 6 (edges renormalised).
    TBitmap32 row = FilterRow({0, 0, 0x64646464u, 0, 0});
    TGausianBlur(2).Execute(row, 0, 0, 5, 1);
    EXPECT_EQ(FilterPixels(row), (std::vector<TColor32>{0, 0x10101010u, 0x42424242u, 0x10101010u, 0}));
    TGausianBlur blur(0);
    EXPECT_EQ(blur.Radius(), 1);
    blur.SetRadius(1000);
    EXPECT_EQ(blur.Radius(), 248);
    EXPECT_EQ(blur.KernelSize(), 497);
    EXPECT_EQ(blur.Kernel()[248], 248 * 248);
    EXPECT_EQ(blur.Kernel()[0], 0);
    EXPECT_EQ(blur.Mult(247)[3], 3 * 247 * 247);
}

TEST(FilterBlur, RunningSumsEqualTheTapByTapDefinition)
{
    // Sizes that end inside a band of rows or a strip of columns, radii beyond the picture, pictures much taller
    // than the ring of rows the vertical pass keeps.
    for (const auto& [w, h, r] : {std::tuple{23, 17, 3}, std::tuple{40, 9, 12}, std::tuple{5, 31, 7},
                                  std::tuple{130, 21, 9}, std::tuple{70, 300, 60}, std::tuple{3, 2, 40},
                                  std::tuple{1, 50, 5}, std::tuple{65, 1, 2}, std::tuple{200, 129, 248}}) {
        const TBitmap32 in = Noise(w, h, unsigned(w * r));
        TBitmap32 out(in);
        TGausianBlur(r).Execute(out, 0, 0, w, h);
        EXPECT_EQ(FilterPixels(out), FilterPixels(ReferenceBlur(in, r))) << w << "x" << h << " r" << r;
    }
    // Large enough to be shared among the cores.
    const TBitmap32 big = Noise(300, 260, 7);
    TBitmap32 out(big);
    TGausianBlur(4).Execute(out, 0, 0, 300, 260);
    EXPECT_EQ(FilterPixels(out), FilterPixels(ReferenceBlur(big, 4)));
}

// The blur over rows that come and go: the rows go through a window just large enough for what the blur may still
// read (rows it has given up are overwritten with poison), the results into a window of their own, in steps of
// uneven sizes; every result row must be the whole picture's, on one core and shared among the cores.
TEST(FilterBlur, RowsThroughAWindowGiveTheWholePicturesBlur)
{
    for (const auto& [w, h, r] : {std::tuple{23, 17, 3}, std::tuple{130, 21, 9}, std::tuple{70, 300, 60},
                                  std::tuple{3, 2, 40}, std::tuple{1, 50, 5}, std::tuple{65, 1, 2},
                                  std::tuple{64, 90, 1}, std::tuple{700, 200, 11}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " r" + std::to_string(r));
        const TBitmap32 in = Noise(w, h, unsigned(w + h * r));
        TBitmap32 whole(in);
        const TGausianBlur blur(r);
        blur.Execute(whole, 0, 0, w, h);
        constexpr int maxStep = 13;
        const int windowRows = 2 * r + 2 + 2 * maxStep;
        std::vector<uint32_t> window(size_t(windowRows) * w), out(size_t(maxStep) * w);
        auto windowRow = [&](int AY) { return window.data() + size_t(AY % windowRows) * w; };
        auto outRow = [&](int AY) { return out.data() + size_t(AY % maxStep) * w; };
        TGausianBlurRows rows(blur, w, h);
        int given = 0, mismatched = 0;
        for (int step = 1; rows.Done() < h; step = step % maxStep + 1) {
            const int to = std::min(h, rows.Done() + step);
            const int need = rows.InputFor(to);
            ASSERT_LE(need - rows.FirstNeeded(), windowRows);
            if (need > given) {
                for (int y = given; y < need; ++y) {
                    // A row may only replace one the blur no longer needs.
                    ASSERT_TRUE(y < windowRows || y - windowRows < rows.FirstNeeded());
                    std::memcpy(windowRow(y), in.Image().constScanLine(y), size_t(w) * 4);
                }
                rows.Horizontal(given, need, windowRow);
                given = need;
            }
            for (int y = 0; y < rows.FirstNeeded(); ++y)
                if (y + windowRows >= given)
                    std::fill_n(windowRow(y), w, 0xDEADBEEFu);
            const int from = rows.Done();
            rows.Vertical(to, windowRow, outRow);
            ASSERT_EQ(rows.Done(), to);
            for (int y = from; y < to; ++y)
                if (std::memcmp(outRow(y), whole.Image().constScanLine(y), size_t(w) * 4) != 0)
                    ++mismatched;
        }
        EXPECT_EQ(mismatched, 0);
    }
}

TEST(FilterBlur, RegionIsClippedAndTheRestKept)
{
    // A region reaching outside the picture (columns 0..9, rows 4..9), and one inside a larger picture that crosses
    // the bands of rows and strips of columns the in-place passes work in.
    const struct {
        int W, H;
        unsigned Seed;
        QRect Asked, Blurred;
        int Radius;
    } cases[] = {{20, 10, 3, QRect(-5, 4, 15, 100), QRect(0, 4, 10, 6), 3},
                 {150, 60, 11, QRect(5, 3, 100, 50), QRect(5, 3, 100, 50), 7}};
    for (const auto& c : cases) {
        const TBitmap32 in = Noise(c.W, c.H, c.Seed);
        TBitmap32 out(in);
        TGausianBlur(c.Radius).Execute(out, c.Asked.x(), c.Asked.y(), c.Asked.width(), c.Asked.height());
        TBitmap32 part(c.Blurred.width(), c.Blurred.height());
        part.Draw(0, 0, c.Blurred, in);
        const TBitmap32 expected = ReferenceBlur(part, c.Radius);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x)
                ASSERT_EQ(out.Pixel(x, y), c.Blurred.contains(x, y)
                                               ? expected.Pixel(x - c.Blurred.x(), y - c.Blurred.y())
                                               : in.Pixel(x, y))
                    << x << "," << y;
    }
}

TEST(FilterBlur, FilterRadiusFollowsTheImageSize)
{
    EXPECT_EQ(TGR32_GausianBlurFilter::BlurRadius(0.1f, 64, 48), 1); // 0.224 → 0 → 1: unchanged
    EXPECT_EQ(TGR32_GausianBlurFilter::BlurRadius(1.0f, 64, 48), 2); // 2.24
    EXPECT_EQ(TGR32_GausianBlurFilter::BlurRadius(1000.0f, 64, 48), 248);
    EXPECT_EQ(TGR32_GausianBlurFilter::BlurRadius(-3.0f, 64, 48), 1);
    EXPECT_EQ(TGR32_GausianBlurFilter::BlurRadius(std::numeric_limits<float>::infinity(), 64, 48), 248);
    TGR32_GausianBlurFilter f;
    TBitmap32 b = Noise(64, 48, 1);
    f.DoPaint(b);
    EXPECT_EQ(FilterPixels(b), FilterPixels(Noise(64, 48, 1)));
    f.SetRadius(1.0f);
    f.DoPaint(b);
    EXPECT_EQ(FilterPixels(b), FilterPixels(ReferenceBlur(Noise(64, 48, 1), 2)));
}

TEST(FilterBlur, DistributedArrayKeepsElementsAcrossChunks)
{
    ZR_DistributedIntegerArray a(10, 16); // 4 elements a chunk
    EXPECT_EQ(a.Length(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.Get(i), 0);
        a.Set(i, i * 11 - 50);
    }
    EXPECT_EQ(a.Get(9), 49);
    a.SetLength(5);
    a.SetLength(12);
    EXPECT_EQ(a.Get(4), -6);
    EXPECT_EQ(a.Get(5), 0);
    EXPECT_EQ(a.Get(11), 0);
}
