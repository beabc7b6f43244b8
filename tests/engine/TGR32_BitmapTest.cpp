/*
 * Tests a bitmap's storage names, undoable renames, loading at a given size with a placeholder for
 * files that cannot be read, the report of such files, saving, masks, crops and contours, plus a
 * handle's hit area and a stipple pattern's file round trip. The fixture points the process-wide
 * base folder at the built "Data" folder and the user root at a temporary folder, then restores
 * both afterwards. The static missing-file list is cleared before and after each fixture test so
 * its counts belong to one test only.
 */
#include "TGR32_Bitmap.h"
#include "GR32_Resamplers.h"
#include "ImageCompare.h"
#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TManagerFolder.h"
#include "TZelImageCodec.h"
#include "TZelSonTag.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// The process-wide resource folders pointed at a temporary user root and the built "Data" folder, for one test.
class TBitmapFixture : public ::testing::Test
{
protected:
    // The folders are saved here so TearDown can put them back and later tests see the original
    // roots.
    void SetUp() override
    {
        FSavedBase = TManagerFolder::Global().BaseFolder();
        FSavedUser = TManagerFolder::Global().AdvanceFolder();
        // The built Data folder holds Image/Blank.png and Image/ImageNotFound.png, which the
        // naming and placeholder tests rely on.
        TManagerFolder::Global().SetBaseFolder({BinDir() + QStringLiteral("/Data")});
        TManagerFolder::Global().SetAdvanceFolder({FUser.path()});
        TGR32_Bitmap::ClearMissingFiles();
    }
    void TearDown() override
    {
        TManagerFolder::Global().SetBaseFolder(FSavedBase);
        TManagerFolder::Global().SetAdvanceFolder(FSavedUser);
        TGR32_Bitmap::ClearMissingFiles();
    }
    // Encodes into the loose-file folder as ARGB32; a failed write is reported but the path is
    // still returned.
    QString Write(const QString& AName, const QImage& AImage)
    {
        const QString path = FFiles.filePath(AName);
        EXPECT_TRUE(TZelImageCodec::Encode(AImage.convertToFormat(QImage::Format_ARGB32), false, path));
        return path;
    }
    static QImage Filled(int AW, int AH, QRgb AColor)
    {
        QImage img(AW, AH, QImage::Format_ARGB32);
        img.fill(AColor);
        return img;
    }

    // FUser serves as the user root; FFiles holds files that lie outside both roots.
    QTemporaryDir FUser;
    QTemporaryDir FFiles;
    QStringList FSavedBase, FSavedUser;
};

} // namespace

TEST_F(TBitmapFixture, StorageNamesAreUniqueStampsAndKeepTheExtension)
{
    std::set<QString> names;
    TGR32_Bitmap b;
    // Each SetName, even of the same path, makes a new stamp of 17 digits; twenty distinct entries
    // in the set show no two repeat.
    for (int i = 0; i < 20; ++i) {
        b.SetName(QStringLiteral("/photos/IMG_0001.JPG"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}$")).match(b.GenName()).hasMatch());
        names.insert(b.GenName());
    }
    EXPECT_EQ(names.size(), 20u) << "stamps made within one millisecond must differ";
    // The new saved name is the stamp plus the original extension as written, here ".JPG", and the
    // old saved name is the original path.
    EXPECT_EQ(b.GetNewSavedName(), b.GenName() + QStringLiteral(".JPG"));
    EXPECT_EQ(b.GetOldSavedName(), QStringLiteral("/photos/IMG_0001.JPG"));
    b.SetGenExt(QStringLiteral(".mask"));
    EXPECT_EQ(b.GetNewSavedName(), b.GenName() + QStringLiteral(".mask"));

    // A file under the base Data folder is saved by its path relative to Data, has no old name and
    // is not listed among used files.
    const QString installed = BinDir() + QStringLiteral("/Data/Image/Blank.png");
    b.SetName(installed);
    EXPECT_EQ(b.GetNewSavedName(), QStringLiteral("Image/Blank.png"));
    EXPECT_TRUE(b.GetOldSavedName().isEmpty()) << "installed files are not copied into projects";
    TGR32_UsesFileList uses;
    b.GetUsesFile(uses);
    EXPECT_TRUE(uses.empty());

    // A file under the user root is saved relative to that root and appears once among used files.
    b.SetName(FUser.filePath(QStringLiteral("Frames/my.png")));
    EXPECT_EQ(b.GetNewSavedName(), QStringLiteral("Frames/my.png"));
    b.GetUsesFile(uses);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].Name, QStringLiteral("Frames/my.png"));

    // The flag overrides the real name: the bitmap saves as the installed blank picture and
    // normalizes to its path with native separators.
    b.SetFlags(TGR32_Bitmap::bfReplacedToBlank);
    EXPECT_EQ(b.GetNewSavedName(), QStringLiteral("Image/Blank.png"));
    EXPECT_EQ(b.GetNormalizeName(), QDir::toNativeSeparators(installed));
}

TEST_F(TBitmapFixture, NameChangesAreUndoable)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Bitmap b(&history);
    int notified = 0;
    b.SetOnRebuild([&](TGR32_Bitmap*) { ++notified; });
    b.SetName(QStringLiteral("/a.jpg"));
    b.SetName(QStringLiteral("/a.jpg")); // same name: a new stamp, no step
    b.SetName(QStringLiteral("/b.jpg"));
    EXPECT_EQ(history.Count(), 2);
    history.Undo();
    EXPECT_EQ(b.Name(), QStringLiteral("/a.jpg"));
    history.Redo();
    EXPECT_EQ(b.Name(), QStringLiteral("/b.jpg"));
    // Four is the two effective renames plus one undo and one redo; the repeated name neither
    // records a step nor notifies.
    EXPECT_EQ(notified, 4);
}

// Fitting 4000 x 3000 into 300 x 200 keeps the aspect: 200 * 4000 / 3000 = 266.7, rounded to 267;
// stretching gives exactly 300 x 200.
TEST_F(TBitmapFixture, LoadingAtASizeFitsOrStretches)
{
    const QString file = Write(QStringLiteral("big.png"), Filled(4000, 3000, 0xFF3366CC));
    TGR32_Bitmap b;
    ASSERT_TRUE(b.LoadImageEn(file, QPoint(), QPoint(300, 200), true));
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(267, 200));
    ASSERT_TRUE(b.LoadImageEn(file, QPoint(), QPoint(300, 200), false));
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(300, 200));
    EXPECT_EQ(b.Pixel(150, 100), 0xFF3366CCu);
    EXPECT_EQ(b.Name(), file);
    EXPECT_FALSE(b.HasAlphaChannel());
    // Gives the file's own size, not the size it was loaded at.
    EXPECT_EQ(TGR32_Bitmap::LoadImageEnSize(file), QPoint(4000, 3000));
    EXPECT_TRUE(TGR32_Bitmap::MissingFiles().isEmpty());
}

TEST_F(TBitmapFixture, BadFilesGiveThePlaceholderAndAreReportedOnce)
{
    // Creates a zero-byte file.
    QFile(FFiles.filePath(QStringLiteral("empty.jpg"))).open(QIODevice::WriteOnly);
    QFile junk(FFiles.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A .png name whose contents cannot be decoded as a picture.
    junk.write("\x89PNG\r\n\x1a\n then nothing useful");
    junk.close();
    const QString placeholder = BinDir() + QStringLiteral("/Data/Image/ImageNotFound.png");
    // Five names that fail: a missing file, an empty file, an undecodable file, a relative name
    // found under neither root, and an empty name.
    const QStringList bad = {FFiles.filePath(QStringLiteral("missing.jpg")),
                             FFiles.filePath(QStringLiteral("empty.jpg")), FFiles.filePath(QStringLiteral("junk.png")),
                             QStringLiteral("Image/relative-name.png"), QString()};
    for (const QString& name : bad) {
        TGR32_Bitmap b;
        // Loading still succeeds: the placeholder is loaded at the requested 120 x 90 and the name
        // becomes the placeholder's path.
        EXPECT_TRUE(b.LoadImageEn(name, QPoint(), QPoint(120, 90), false)) << name.toStdString();
        EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(120, 90));
        EXPECT_EQ(QDir::fromNativeSeparators(b.Name()), placeholder);
        // The second load of each name adds no second report, as the size check below shows.
        TGR32_Bitmap again;
        again.LoadImageEn(name);
    }
    const QStringList missing = TGR32_Bitmap::MissingFiles();
    EXPECT_EQ(missing.size(), bad.size()) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(TGR32_Bitmap::HasMissingFiles());
    // The size of a missing file is the placeholder's size; an empty name gives a null point.
    EXPECT_EQ(TGR32_Bitmap::LoadImageEnSize(bad[0]), TGR32_Bitmap::LoadImageEnSize(placeholder));
    EXPECT_EQ(TGR32_Bitmap::LoadImageEnSize(QString()), QPoint());

    // Without the placeholder the bitmap stays empty instead of trying forever.
    TManagerFolder::Global().SetBaseFolder({FFiles.path()});
    // With a base folder that holds no placeholder, loading fails and the bitmap stays empty.
    TGR32_Bitmap b;
    EXPECT_FALSE(b.LoadImageEn(bad[0]));
    EXPECT_TRUE(b.Empty());
}

TEST_F(TBitmapFixture, SavingReportsTheRealResult)
{
    // An empty bitmap refuses to save and no file appears; an unknown extension fails the same
    // way.
    TGR32_Bitmap b;
    EXPECT_FALSE(b.SaveImageEn(FFiles.filePath(QStringLiteral("empty.png"))));
    EXPECT_FALSE(QFile::exists(FFiles.filePath(QStringLiteral("empty.png"))));
    b.SetSize(8, 6, 0x80FF0000);
    EXPECT_FALSE(b.SaveImageEn(FFiles.filePath(QStringLiteral("x.unknown"))));
    EXPECT_FALSE(QFile::exists(FFiles.filePath(QStringLiteral("x.unknown"))));
    b.CreateAlphaChannel();
    // The missing "sub" folder is created, and after CreateAlphaChannel the half-transparent pixel
    // comes back with its alpha.
    ASSERT_TRUE(b.SaveImageEn(FFiles.filePath(QStringLiteral("sub/a.png"))));
    TGR32_Bitmap back;
    ASSERT_TRUE(back.LoadImageEn(FFiles.filePath(QStringLiteral("sub/a.png"))));
    EXPECT_EQ(back.Pixel(3, 3), 0x80FF0000u);
    EXPECT_TRUE(back.HasAlphaChannel());

    // A mask kept in the alpha channel is written as a grey picture of it.
    b.SetExtractAlphaChannel(true);
    ASSERT_TRUE(b.SaveImageEn(FFiles.filePath(QStringLiteral("m.mask"))));
    TGR32_Bitmap mask;
    ASSERT_TRUE(mask.LoadImageEn(FFiles.filePath(QStringLiteral("m.mask"))));
    // A tolerance of 3 allows for rounding in the grey written for the alpha value 0x80.
    EXPECT_NEAR(RedComponent(mask.Pixel(3, 3)), 0x80, 3);
}

// The mask is wider and shorter than the bitmap, so only row 0 of the 4 x 2 bitmap changes; black
// drops alpha to 0 and keeps the colour, white keeps it opaque.
TEST(TGR32_Bitmap, MasksWorkOnTheCommonArea)
{
    TGR32_Bitmap b;
    b.SetSize(4, 2, 0xFF102030);
    TBitmap32 mask(6, 1, 0xFF000000); // black: alpha falls to 0
    mask.SetPixel(1, 0, 0xFFFFFFFF);
    b.DrawMask(mask, false);
    EXPECT_EQ(b.Pixel(0, 0), 0x00102030u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF102030u);
    EXPECT_EQ(b.Pixel(0, 1), 0xFF102030u) << "outside the mask nothing changes";

    TGR32_Bitmap c;
    c.SetSize(2, 1, 0x80000000);
    TBitmap32 white(2, 1, 0xFFFFFFFF);
    white.SetPixel(1, 0, 0xFF000000);
    // In the colour form, white mask areas take the colour's RGB and keep their own alpha; with
    // inversion on, the black area takes it instead.
    c.DrawMask(white, 0xFFFF8000, false);
    EXPECT_EQ(c.Pixel(0, 0), 0x80FF8000u) << "white mask areas take the colour, alpha kept";
    EXPECT_EQ(c.Pixel(1, 0), 0x80000000u);
    c.SetPixel(0, 0, 0x80000000);
    c.DrawMask(white, 0xFFFF8000, true);
    EXPECT_EQ(c.Pixel(1, 0), 0x80FF8000u);
}

// The left half is red and the right half blue; a window from 0.8 to 1.3 overhangs by 0.3 and
// moves back to 0.5..1.0, keeping its width, so it shows only blue.
TEST(TGR32_Bitmap, CropWindowsAreMovedNotCut)
{
    TBitmap32 image(100, 10, 0xFFFF0000);
    for (int y = 0; y < 10; ++y)
        for (int x = 50; x < 100; ++x)
            image.SetPixel(x, y, 0xFF0000FF);
    TGR32_Bitmap b;
    b.ApplyResampler(QStringLiteral("TNearestResampler"));
    image.SetResampler(TCustomResampler::CreateByName(QStringLiteral("TNearestResampler")));
    b.DrawCrop(image, TFloatRect{0.8f, 0, 1.3f, 1}, QPoint(50, 10), 0, 0);
    ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(50, 10));
    EXPECT_EQ(b.Pixel(0, 5), 0xFF0000FFu) << "the window slid back to (0.5, 0, 1, 1)";
    EXPECT_EQ(b.Pixel(49, 5), 0xFF0000FFu);

    // Without an output size the result has the image's own 100 x 10 size, and the left-half
    // window is stretched across it.
    b.DrawCrop(image, TFloatRect{0, 0, 0.5f, 1});
    EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(100, 10));
    EXPECT_EQ(b.Pixel(99, 5), 0xFFFF0000u);
}

// A crop onto a bitmap that already has pixels of the slot's size: every one is replaced, and a picture drawn by
// blending comes out as if blended over transparent black, half-transparent and transparent pixels included.
TEST(TGR32_Bitmap, CropsReplaceEveryPixelAsIfDrawnOverTransparentBlack)
{
    // Cells of 5 x 5 by (x / 5 + y / 5) % 3: 0 stays opaque, 1 becomes half transparent and 2
    // fully transparent.
    TBitmap32 image(40, 30, 0xFF20A040);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x / 5 + y / 5) % 3 != 0)
                image.SetPixel(x, y, (x / 5 + y / 5) % 3 == 1 ? 0x80FF8000u : 0x00123456u);
    for (const TCombineMode mode : {cmMerge, cmBlend}) {
        for (const uint8_t master : {uint8_t(255), uint8_t(100)}) {
            SCOPED_TRACE(testing::Message() << "combine " << int(mode) << ", master alpha " << int(master));
            TGR32_Bitmap picture; // draws by blending
            picture.Assign(image);
            picture.SetDrawMode(dmBlend);
            picture.SetCombineMode(mode);
            picture.SetMasterAlpha(master);
            // On the 40 x 30 image this window is x 4..32 and y 6..27, the QRect(4, 6, 28, 21)
            // that the reference stretches over a fresh 33 x 25 bitmap.
            const TFloatRect crop{0.1f, 0.2f, 0.8f, 0.9f};
            TGR32_Bitmap expected;
            expected.SetSize(33, 25);
            expected.Draw(expected.BoundsRect(), QRect(4, 6, 28, 21), picture);
            TGR32_Bitmap slot;
            // Prefilled opaque, so any blending over old pixels instead of replacing them would
            // differ from the reference.
            slot.SetSize(33, 25, 0xFFABCDEF); // what an earlier photo left
            slot.DrawCrop(picture, crop, QPoint(33, 25), 0, 0);
            EXPECT_EQ(slot.Image(), expected.Image());
        }
    }
}

// A white diagonal from (0, 0) toward (59, 39), computed as x * 40 / 60, then a contour for the
// given rectangle, compared with the stored golden image.
TEST(TGR32_Bitmap, ContourGolden)
{
    TGR32_Bitmap b;
    b.SetSize(60, 40, 0xFF4080C0);
    for (int x = 0; x < 60; ++x)
        b.SetPixel(x, x * 40 / 60, 0xFFFFFFFF);
    b.DrawConture(0xFFE0C020, TFloatRect{5, 10, 15, 20});
    EXPECT_TRUE(ImageMatchesGolden(b.Image(), QStringLiteral("bitmap/contour")));
}

// With a 10 x 6 picture at (100, 100), hits are checked for x 90..109 and misses at 89 and 110 at
// scale 1; a handle with no pictures hits from 96 and misses at 95.
TEST(TGR32_BitmapHandle, HitAreaAroundThePoint)
{
    TGR32_BitmapHandle h(dmBlend);
    h.BitmapEnabled()->SetSize(10, 6);
    h.SetPoint({100, 100});
    for (int x : {90, 100, 109})
        EXPECT_TRUE(h.InHandle(x, 100, 1.0f)) << x;
    for (int x : {89, 110})
        EXPECT_FALSE(h.InHandle(x, 100, 1.0f)) << x;
    EXPECT_TRUE(h.InHandle(100, 90, 1.0f));
    EXPECT_FALSE(h.InHandle(100, 110, 1.0f));
    TGR32_BitmapHandle bare; // no pictures at all: a 4-pixel grip
    bare.SetPoint({100, 100});
    EXPECT_TRUE(bare.InHandle(96, 103, 1.0f));
    EXPECT_FALSE(bare.InHandle(95, 100, 1.0f));

    TGR32_BitmapHandle a, b;
    a.SetCursorName(QStringLiteral("Cursor/Rotate.cur"));
    b.SetCursorName(QStringLiteral("Cursor/Rotate.cur"));
    // The same cursor name gives the same id, and a different name a different id.
    EXPECT_EQ(a.CursorId(), b.CursorId());
    b.SetCursorName(QStringLiteral("Cursor/Move.cur"));
    EXPECT_NE(a.CursorId(), b.CursorId());
}

// Pattern, step and counter survive a save and load through a son file, and each installed marker
// stipple must load with a non-empty pattern.
TEST(TGR32_BitmapStripple, FileRoundTrip)
{
    QTemporaryDir dir;
    TGR32_BitmapStripple s;
    s.SetPatternArray({0xFF000000, 0xFFFFFFFF, 0x0000FFFF});
    s.SetStep(0.5f);
    s.SetCounter(2);
    ASSERT_TRUE(s.SaveSon(dir.filePath(QStringLiteral("s.son"))));
    TGR32_BitmapStripple t;
    ASSERT_TRUE(t.LoadSon(dir.filePath(QStringLiteral("s.son"))));
    EXPECT_EQ(t.Pattern(), s.Pattern());
    EXPECT_EQ(t.Step(), 0.5f);
    EXPECT_EQ(t.Counter(), 2.0f);
    for (const char* name :
         {"TransformLayerStipple", "TransformGroupLayerStipple", "TransformShapeStipple", "CoreLayerStipple"}) {
        TGR32_BitmapStripple shipped;
        EXPECT_TRUE(shipped.LoadSon(BinDir() + QStringLiteral("/Data/Marker/Classic/") + QString::fromLatin1(name) +
                                    QStringLiteral(".son")))
            << name;
        EXPECT_FALSE(shipped.Pattern().empty()) << name;
    }
}

TEST(TGR32_Bitmap, MaskGoldens)
{
    // A mask of a soft diagonal ramp with a white disc, applied both ways to a two-colour picture.
    TBitmap32 mask(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int dx = x - 30, dy = y - 14;
            // A white disc of radius about 8.9 round (30, 14); elsewhere a ramp where x + y = 78
            // at the far corner gives 255 and the near corner 0.
            const uint8_t v = dx * dx + dy * dy < 80 ? 255 : uint8_t((x + y) * 255 / 78);
            mask.SetPixel(x, y, Color32(v, v, v));
        }
    // Columns 0..23 get one colour and the rest another, so the mask's effect shows on both.
    auto paint = [](TGR32_Bitmap& b) {
        b.SetSize(48, 32, 0xFF2060A0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x)
                b.SetPixel(x, y, 0xFFC04020);
    };
    TGR32_Bitmap alpha, inverse, colour;
    paint(alpha);
    alpha.DrawMask(mask, false);
    EXPECT_TRUE(ImageMatchesGolden(alpha.Image(), QStringLiteral("bitmap/mask_alpha")));
    paint(inverse);
    inverse.DrawMask(mask, true);
    EXPECT_TRUE(ImageMatchesGolden(inverse.Image(), QStringLiteral("bitmap/mask_alpha_inverse")));
    paint(colour);
    colour.DrawMask(mask, 0xFFF0F0E0, false);
    EXPECT_TRUE(ImageMatchesGolden(colour.Image(), QStringLiteral("bitmap/mask_colour")));
}
