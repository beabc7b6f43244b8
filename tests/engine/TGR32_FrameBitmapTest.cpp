/*
 * Tests a frame drawn over a photo: the full type fits the photo into a window and uses masks, the
 * tiled type builds a border from a tile, and both are checked against golden images. Drawing goes
 * through the resampler set by the class-wide SetOutputResampler, so each test that depends on it
 * sets it first. The last test checks undoable setters, the saved tag order and that a son file
 * with another root name is refused.
 */
#include "TGR32_FrameBitmap.h"
#include "ImageCompare.h"
#include "TGR32_History.h"
#include "TZelSon.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A photo of horizontal bands: row y has the grey level y * 255 / (h - 1), so a row's colour tells where it came
// from.
TBitmap32 Bands(int AW, int AH)
{
    // AH must be at least 2, since AH - 1 is the divisor; row 0 is black and the last row white.
    TBitmap32 b(AW, AH);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x) {
            const uint8_t v = uint8_t(y * 255 / (AH - 1));
            b.SetPixel(x, y, Color32(v, v, v));
        }
    return b;
}

} // namespace

// The 200 x 160 frame's window is x 20..180 and y 16..96; the drawn result takes the frame's size,
// not the photo's 161 rows.
TEST(TGR32_FrameBitmap, FullFrameFitsThePhotoIntoItsWindow)
{
    TGR32_FrameBitmap frame;
    frame.SetEnable(true);
    frame.SetTypes(fbtFull);
    frame.SetRect(TFloatRect{0.1f, 0.1f, 0.9f, 0.6f});
    frame.Frame().SetSize(200, 160, 0x00000000); // a transparent frame picture shows the photo as fitted
    // An all-white mask keeps the whole window.
    frame.MaskA().SetSize(200, 160, 0xFFFFFFFF);
    TGR32_FrameBitmap::SetOutputResampler(QStringLiteral("TNearestResampler"), pamSafe, QStringLiteral("TBoxKernel"));
    TBitmap32 photo = Bands(200, 161);
    frame.Draw(photo);
    ASSERT_EQ(QSize(photo.Width(), photo.Height()), QSize(200, 160));
    // c = 0.8 / 0.5 = 1.6: the photo's rows 0.1875 .. 0.8125 fill the window rows 16 .. 96.
    EXPECT_NEAR(RedComponent(photo.Pixel(100, 16)), 0.1875 * 255, 4);
    EXPECT_NEAR(RedComponent(photo.Pixel(100, 95)), 0.8125 * 255, 4);
    EXPECT_EQ(AlphaComponent(photo.Pixel(5, 5)), 0) << "outside the window the photo is gone";
}

// With no masks set, drawing leaves every photo pixel as it was.
TEST(TGR32_FrameBitmap, FullFrameWithoutMasksDrawsNothing)
{
    TGR32_FrameBitmap frame;
    frame.SetEnable(true);
    frame.Frame().SetSize(20, 20, 0xFFFF0000);
    TBitmap32 photo(20, 20, 0xFF00FF00);
    frame.Draw(photo);
    EXPECT_EQ(photo.Pixel(10, 10), 0xFF00FF00u);
}

TEST(TGR32_FrameBitmap, TiledBorderGeometry)
{
    TGR32_FrameBitmap frame;
    frame.SetEnable(true);
    frame.SetTypes(fbtExt);
    frame.SetSize(5);
    frame.Frame().SetSize(64, 64, 0xFF884422);
    // Size 5 with this tile gives a 20-pixel border, so the centre runs from 20 to 379 on a
    // 400-pixel photo.
    EXPECT_EQ(frame.GetCenterSize(QPoint(400, 400)), QRect(QPoint(20, 20), QPoint(379, 379)));
    TBitmap32 photo(400, 400, 0xFF00FF00);
    frame.Draw(photo);
    EXPECT_EQ(photo.Pixel(200, 10), 0xFF884422u) << "top border";
    EXPECT_EQ(photo.Pixel(10, 200), 0xFF884422u) << "left border";
    EXPECT_EQ(photo.Pixel(395, 395), 0xFF884422u) << "corner";
    EXPECT_EQ(photo.Pixel(200, 200), 0xFF00FF00u) << "the photo inside";
    EXPECT_EQ(photo.Pixel(21, 21), 0xFF00FF00u);

    frame.Frame().Delete();
    // With no frame picture the centre is an empty rectangle.
    EXPECT_EQ(frame.GetCenterSize(QPoint(400, 400)), QRect(0, 0, 0, 0));
}

TEST(TGR32_FrameBitmap, Goldens)
{
    TGR32_FrameBitmap::SetOutputResampler(QStringLiteral("TLinearResampler"), pamSafe, QStringLiteral("TBoxKernel"));
    // A tile whose top (outer) edge is dark and inner edge light, so mitres and turns show.
    TBitmap32 tile(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tile.SetPixel(x, y, Color32(uint8_t(40 + y * 12), uint8_t(30 + y * 8), uint8_t(20 + x * 4)));
    TGR32_FrameBitmap ext;
    ext.SetEnable(true);
    ext.SetTypes(fbtExt);
    ext.SetSize(10);
    ext.Frame().Assign(tile);
    TBitmap32 photo = Bands(80, 60);
    ext.Draw(photo);
    EXPECT_TRUE(ImageMatchesGolden(photo.Image(), QStringLiteral("frame/ext")));

    TGR32_FrameBitmap full;
    full.SetEnable(true);
    full.SetRect(TFloatRect{0.2f, 0.2f, 0.8f, 0.8f});
    full.Frame().SetSize(80, 60, 0xFF603020);
    full.MaskA().SetSize(80, 60, 0xFFFFFFFF);
    for (int y = 15; y < 45; ++y)
        for (int x = 20; x < 60; ++x)
            full.MaskA().SetPixel(x, y, 0xFF000000); // a hole in the frame picture
    full.MaskB().SetSize(80, 60, 0xFFFFFFFF);
    for (int x = 0; x < 80; ++x)
        full.MaskB().SetPixel(x, 0, 0xFF000000); // the top row cut from both
    TBitmap32 photo2 = Bands(80, 60);
    full.Draw(photo2);
    EXPECT_TRUE(ImageMatchesGolden(photo2.Image(), QStringLiteral("frame/full")));
}

// Four setters make four notes; two undos bring back the default size 5 and the unit rectangle,
// and two redos restore the new values before saving.
TEST(TGR32_FrameBitmap, TagsAndHistory)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_FrameBitmap frame(&history);
    frame.SetTypes(fbtExt);
    frame.SetEnable(true);
    frame.SetRect(TFloatRect{0.1f, 0.2f, 0.8f, 0.9f});
    frame.SetSize(7.5f);
    EXPECT_EQ(history.Count(), 4);
    history.Undo();
    EXPECT_EQ(frame.Size(), 5.0f);
    history.Undo();
    EXPECT_EQ(frame.Rect(), (TFloatRect{0, 0, 1, 1}));
    history.Redo();
    history.Redo();

    TZelSon son;
    son.Root()->SetName(QStringLiteral("TGR32_FrameBitmap"));
    frame.SaveSonTags(son.Root());
    QStringList names;
    for (const TZelSonTag* t = son.Root()->FirstTag(); t; t = t->Next())
        names << t->Name();
    // The seven tags are saved in this fixed order, the three pictures among them.
    EXPECT_EQ(names, (QStringList{"Types", "Enable", "Frame", "MaskA", "MaskB", "Rect", "Size"}));
    TGR32_FrameBitmap back;
    back.LoadSonTags(son.Root());
    EXPECT_EQ(back.Types(), fbtExt);
    EXPECT_TRUE(back.Enable());
    EXPECT_EQ(back.Rect(), frame.Rect());
    EXPECT_EQ(back.Size(), 7.5f);

    QTemporaryDir dir;
    // LoadSon refuses a son file whose root has another name.
    TZelSon other;
    other.Root()->SetName(QStringLiteral("Something"));
    ASSERT_TRUE(other.SaveTo(dir.filePath(QStringLiteral("f.son"))));
    TGR32_FrameBitmap loader;
    EXPECT_FALSE(loader.LoadSon(dir.filePath(QStringLiteral("f.son"))));
}
