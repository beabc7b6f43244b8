/*
 * Checks page backgrounds and page persistence: texture tiling, picture placement, filter
 * switches, thumbnail sizes, saved tag order, template loading and golden images. MakePicture
 * writes test pictures into temporary folders, and PaintPage paints the page at its own pixel
 * size. Pixel colours are then compared with the Red and Blue halves of those pictures. Each test
 * builds its own TDocument. In GoldenBackgrounds the cases run in order on one page, each Setup
 * building on what the previous one left.
 */
#include "DocumentFixture.h"

#include "ImageCompare.h"
#include "TGR32_DarknessFilter.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGR32_Gradient.h"
#include "TGR32_LightnessFilter.h"
#include "TZelArchive.h"

#include <QCoreApplication>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Both colours are fully opaque, so painted pixels can be compared exactly.
constexpr TColor32 Red = 0xFFE02020;
constexpr TColor32 Blue = 0xFF2040E0;

// A picture file: left half red, right half blue (or a diagonal pattern for textures).
QString MakePicture(const QTemporaryDir& ADir, const QString& AName, int AW, int AH, bool ADiagonal = false)
{
    QImage image(AW, AH, QImage::Format_ARGB32);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x) {
            // For a width of 10, x from 0 to 4 is red and x from 5 to 9 is blue.
            TColor32 c = x < AW / 2 ? Red : Blue;
            if (ADiagonal)
                c = ((x + y) / 4) % 2 ? 0xFF30A050 : 0xFFF0E0A0;
            image.setPixel(x, y, c);
        }
    const QString name = ADir.filePath(AName);
    // EXPECT rather than ASSERT reports a failed save without leaving the helper, which returns a
    // path.
    EXPECT_TRUE(image.save(name));
    return name;
}

// The page painted for output at its own pixel size.
QImage PaintPage(TGR32_CorePage* APage)
{
    // A requested size of 0 gives the page's own pixel size, as ThumbnailsFitThePageProportions
    // shows with 400 x 300.
    const QSize size = APage->GetThumbnailSize(0);
    TBitmap32 out(size.width(), size.height(), 0xFF000000);
    EXPECT_TRUE(APage->PaintTo(out, out.BoundsRect()));
    return out.Image().copy();
}

} // namespace

TEST(Page, TexturesTileAtTheirScaleOrTheirOwnSize)
{
    QTemporaryDir dir;
    TDocument doc(100, 60);
    doc.Page->FillTexture().SetName(MakePicture(dir, QStringLiteral("t.png"), 10, 8));
    doc.Page->SetFillType(pftTexture);

    // At its own size the 10-pixel tile repeats, so x % 10 < 5 falls in the red half.
    doc.Page->SetFillTextureScale(0); // the texture's own size
    QImage image = PaintPage(doc.Page);
    ASSERT_EQ(image.size(), QSize(100, 60));
    // Every third pixel is sampled, enough to cross each tile's red and blue halves.
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(TColor32(image.pixel(x, y)), x % 10 < 5 ? Red : Blue) << x << "," << y;

    doc.Page->SetFillTextureScale(50); // tiles of 50 x 40
    image = PaintPage(doc.Page);
    // With 50 x 40 tiles, x = 10 lies in the first tile's red half (below 25). x = 40 lies in its
    // blue half, and x = 60 and 90 repeat this in the next tile, on the second tile row at y = 50.
    EXPECT_EQ(TColor32(image.pixel(10, 20)), Red);
    EXPECT_EQ(TColor32(image.pixel(40, 20)), Blue);
    EXPECT_EQ(TColor32(image.pixel(60, 50)), Red);
    EXPECT_EQ(TColor32(image.pixel(90, 50)), Blue);

    // A texture larger than the page still starts at the corner and covers it.
    doc.Page->FillTexture().SetName(MakePicture(dir, QStringLiteral("big.png"), 300, 200));
    doc.Page->SetFillTextureScale(0);
    image = PaintPage(doc.Page);
    EXPECT_EQ(TColor32(image.pixel(0, 0)), Red);
    EXPECT_EQ(TColor32(image.pixel(99, 59)), Red);
}

TEST(Page, PicturesStretchCentreOrFit)
{
    QTemporaryDir dir;
    TDocument doc(100, 100);
    doc.Page->FillPictureFromFile().SetName(MakePicture(dir, QStringLiteral("p.png"), 200, 100));
    // White shows wherever the picture leaves the page uncovered.
    doc.Page->SetFillSolidColor(0xFFFFFFFF);
    doc.Page->SetFillType(pftPictureFromFile);

    // The 200 x 100 picture is halved to fit, becoming 100 x 50 on rows 25 to 74, so y = 10 and y
    // = 90 stay white.
    doc.Page->SetFillPictureFromFileType(pfptCenter); // letterboxed: 100 x 50 in the middle
    QImage image = PaintPage(doc.Page);
    EXPECT_EQ(TColor32(image.pixel(50, 10)), 0xFFFFFFFFu);
    EXPECT_EQ(TColor32(image.pixel(50, 90)), 0xFFFFFFFFu);
    EXPECT_EQ(TColor32(image.pixel(10, 50)), Red);
    EXPECT_EQ(TColor32(image.pixel(90, 50)), Blue);

    // At scale 1 the picture hangs 50 pixels past each side. Page x 0..49 shows picture x 50..99
    // (red), and page x 50..99 shows picture x 100..149 (blue).
    doc.Page->SetFillPictureFromFileType(pfptFit); // covers the page: 200 x 100 centred, the sides cut off
    image = PaintPage(doc.Page);
    EXPECT_EQ(TColor32(image.pixel(50, 2)) != 0xFFFFFFFFu, true);
    EXPECT_EQ(TColor32(image.pixel(10, 50)), Red);
    EXPECT_EQ(TColor32(image.pixel(90, 50)), Blue);
    EXPECT_EQ(TColor32(image.pixel(10, 2)), Red);

    // Squeezed to 100 x 100, the red half still fills x below 50 at every row.
    doc.Page->SetFillPictureFromFileType(pfptStretch);
    image = PaintPage(doc.Page);
    EXPECT_EQ(TColor32(image.pixel(10, 2)), Red);
    EXPECT_EQ(TColor32(image.pixel(90, 97)), Blue);

    // A picture whose file is gone leaves the solid colour.
    QFile::remove(dir.filePath(QStringLiteral("p.png")));
    image = PaintPage(doc.Page);
    EXPECT_EQ(TColor32(image.pixel(50, 50)), 0xFFFFFFFFu);
}

TEST(Page, FilterValuesSwitchTheirFilters)
{
    TDocument doc;
    TGR32_CorePage* page = doc.Page;
    // A blur value above 0 enables the blur filter, and 0 disables it.
    page->SetFillPictureGaussianBlurValue(3);
    EXPECT_TRUE(page->FillPictureGaussianBlur().Enable());
    page->SetFillPictureGaussianBlurValue(0);
    EXPECT_FALSE(page->FillPictureGaussianBlur().Enable());
    // A single signed value drives two filters: positive enables lightness only, and negative
    // enables darkness only with its magnitude as the amount. Zero disables both.
    page->SetFillPictureLightnessOrDarknessValue(40);
    EXPECT_TRUE(page->FillPictureLightnessFilter().Enable());
    EXPECT_FALSE(page->FillPictureDarknessFilter().Enable());
    page->SetFillPictureLightnessOrDarknessValue(-25);
    EXPECT_FALSE(page->FillPictureLightnessFilter().Enable());
    EXPECT_TRUE(page->FillPictureDarknessFilter().Enable());
    EXPECT_EQ(page->FillPictureDarknessFilter().Amount(), 25);
    page->SetFillPictureLightnessOrDarknessValue(0);
    EXPECT_FALSE(page->FillPictureLightnessFilter().Enable());
    EXPECT_FALSE(page->FillPictureDarknessFilter().Enable());
}

TEST(Page, ThumbnailsFitThePageProportions)
{
    TDocument doc(400, 300);
    TBitmap32 thumb;
    // A requested size of 0 x 0 gives the page's own 400 x 300.
    doc.Page->GetThumbnail(thumb, QSize(0, 0));
    EXPECT_EQ(QSize(thumb.Width(), thumb.Height()), QSize(400, 300));
    doc.Page->GetThumbnail(thumb, QSize(100, 100));
    // A 100 x 100 box scales by 0.25 to 100 x 75. A 1000 x 30 box is limited by height to 0.1,
    // giving 40 x 30.
    EXPECT_EQ(QSize(thumb.Width(), thumb.Height()), QSize(100, 75));
    doc.Page->GetThumbnail(thumb, QSize(1000, 30));
    EXPECT_EQ(QSize(thumb.Width(), thumb.Height()), QSize(40, 30));
    // Painting for output leaves the project as it was: design mode, rendering enabled, no update open.
    EXPECT_TRUE(doc.Project.Designed());
    EXPECT_TRUE(doc.Project.RenderedEnable());
    EXPECT_LE(doc.Project.UpdateCount(), 0);
}

TEST(Page, TagsRoundTripInTheirOrder)
{
    QTemporaryDir dir;
    TDocument doc;
    TGR32_CorePage* page = doc.Page;
    page->SetCaption(QStringLiteral("Первая"));
    page->SetFillType(pftGradient);
    // The alpha of 0x80 is kept, and the colour is saved as hex with a leading $.
    page->SetFillSolidColor(0x80123456);
    page->SetContureEnable(true);
    page->SetContureSize({1, 2, 3, 4});
    page->SetFillPictureLightnessOrDarknessValue(-12);
    page->SetFillPictureGaussianBlurValue(2.5f);
    // True is saved as -1.
    page->SetFillPictureGrayScaleFilterValue(true);
    page->SetFrameAndContureDrawOnForeground(false);
    page->SetFillTextureCategory(QStringLiteral("Бумага"));
    // A layer gives the Layers tag content to round-trip.
    doc.AddLayer({10, 20, 110, 80});
    TZelSon first;
    page->SaveSonTags(first.Root());
    QStringList names;
    for (TZelSonTag* tag = first.Root()->FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    EXPECT_EQ(names, (QStringList{"Caption",
                                  "PageFormat",
                                  "FillType",
                                  "FillSolidColor",
                                  "FillGradient",
                                  "FillTexture",
                                  "FillTextureScale",
                                  "FillPicture",
                                  "FillPictureFromFile",
                                  "FillPictureType",
                                  "FillPictureFromFileType",
                                  "Frame",
                                  "ContureEnable",
                                  "ContureSize",
                                  "ContureColor",
                                  "FFillPictureLightnessOrDarknessValue",
                                  "FillPictureGaussianBlurValue",
                                  "FillPictureGrayScaleFilterValue",
                                  "FrameAndContureDrawOnForeground",
                                  "FillPictureCategory",
                                  "FillTextureCategory",
                                  "Layers"}));
    // Values are compared as the saved strings, not as numbers.
    EXPECT_EQ(first.Root()->FindValue(QStringLiteral("FillSolidColor")), QStringLiteral("$80123456"));
    EXPECT_EQ(first.Root()->FindValue(QStringLiteral("FillPictureGrayScaleFilterValue")), QStringLiteral("-1"));

    TDocument other;
    // The tags are loaded into another page and saved again; IsEqual compares the two trees, so
    // anything lost or reordered fails.
    other.Page->LoadSonTags(first.Root());
    TZelSon second;
    other.Page->SaveSonTags(second.Root());
    EXPECT_TRUE(first.Root()->IsEqual(*second.Root()));
    EXPECT_EQ(other.Page->Layers().Count(), 1);
    EXPECT_EQ(other.Page->ContureSize(), (TGR32_ContureSize{1, 2, 3, 4}));
}

TEST(Page, ATemplateOfAnotherPageClassChangesNothing)
{
    QTemporaryDir dir;
    TDocument doc;
    // A program name with the process id gives this run its own temp folder, which ClearTemp
    // prepares.
    doc.Project.SetCompanyName(QStringLiteral("PlimsorTests"));
    doc.Project.SetProgramName(QStringLiteral("Page%1").arg(QCoreApplication::applicationPid()));
    doc.Project.ClearTemp();
    ASSERT_FALSE(doc.Project.TempFolder().isEmpty());

    // A template is a son file whose root holds a Pages tag with one page tag named by its class.
    // It is saved into a folder and packed alone into a .ztm archive.
    const auto makeTemplate = [&](const QString& APageClass, const QString& AName) {
        TZelSon son;
        son.Root()->SetName(QStringLiteral("TGR32_ZelProjectView"));
        TZelSonTag* page = son.Root()->CreateTag(QStringLiteral("Pages"))->CreateTag(APageClass);
        page->AddString(QStringLiteral("Caption"), QStringLiteral("FromTemplate"));
        page->AddInt(QStringLiteral("FillType"), pftGradient);
        const QString folder = dir.filePath(AName + QStringLiteral(".src/"));
        QDir().mkpath(folder);
        EXPECT_TRUE(son.SaveTo(folder + QStringLiteral("Project.son")));
        TZelArchive archive;
        archive.AddFile(folder + QStringLiteral("Project.son"), QStringLiteral("Project.son"));
        const QString file = dir.filePath(AName + QStringLiteral(".ztm"));
        EXPECT_TRUE(archive.Compress(file));
        return file;
    };
    const QString caption = doc.Page->Caption();
    // A page tag of another class returns false and leaves the caption and fill type as they were.
    // Project.son is still unpacked into the temp folder.
    EXPECT_FALSE(doc.Page->LoadFromTemplate(makeTemplate(QStringLiteral("TOtherPage"), "other"), nullptr));
    EXPECT_EQ(doc.Page->Caption(), caption);
    EXPECT_EQ(doc.Page->FillType(), pftSolid);
    EXPECT_TRUE(QFileInfo::exists(doc.Project.TempFolder() + QStringLiteral("Project.son")));

    // A template of the page's own class applies its FillType.
    EXPECT_TRUE(doc.Page->LoadFromTemplate(makeTemplate(QStringLiteral("TGR32_CorePage"), "page"), nullptr));
    EXPECT_EQ(doc.Page->FillType(), pftGradient);
}

TEST(Page, GoldenBackgrounds)
{
    QTemporaryDir dir;
    TDocument doc(120, 90);
    TGR32_CorePage* page = doc.Page;
    const QString texture = MakePicture(dir, QStringLiteral("texture.png"), 16, 16, true);
    const QString picture = MakePicture(dir, QStringLiteral("picture.png"), 160, 90);
    QImage tile(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            tile.setPixel(x, y, qRgba(120 + y * 4, 80 + y * 3, 40, 255));
    const QString frameTile = dir.filePath(QStringLiteral("frame.png"));
    ASSERT_TRUE(tile.save(frameTile));

    struct TCase {
        const char* Name;
        std::function<void()> Setup;
    };
    const TCase cases[] = {
        {"PageSolidWithContour",
         [&] {
             page->SetFillSolidColor(0xFF6A8CAF);
             page->SetContureEnable(true);
             page->SetContureColor(0xFFFFF0D0);
             // The contour has unequal sides so each side's width shows in the golden image.
             page->SetContureSize({3, 3, 3, 6});
         }},
        {"PageGradient",
         [&] {
             // Each case undoes what the previous one enabled if it must not show, here the
             // contour.
             page->SetContureEnable(false);
             page->FillGradient().SetColors({0xFF203060, 0xFFE0A040, 0xFFFFFFFF});
             page->FillGradient().SetStyle(gsRadialC);
             page->SetFillType(pftGradient);
         }},
        {"PageTextureLightened",
         [&] {
             page->FillTexture().SetName(texture);
             page->SetFillTextureScale(20);
             page->SetFillPictureLightnessOrDarknessValue(60);
             page->SetFillType(pftTexture);
         }},
        {"PagePictureFitGreyBlurred",
         [&] {
             // Resets the lightening of the texture case before the picture is painted.
             page->SetFillPictureLightnessOrDarknessValue(0);
             page->FillPictureFromFile().SetName(picture);
             page->SetFillPictureFromFileType(pfptFit);
             page->SetFillPictureGrayScaleFilterValue(true);
             page->SetFillPictureGaussianBlurValue(2);
             page->SetFillType(pftPictureFromFile);
         }},
        {"PagePictureCentredDarkenedWithFrame",
         [&] {
             // Clears the grey scale and blur that the previous case set.
             page->SetFillPictureGrayScaleFilterValue(false);
             page->SetFillPictureGaussianBlurValue(0);
             page->FillPicture().SetName(picture);
             page->SetFillPictureType(pfptCenter);
             page->SetFillPictureLightnessOrDarknessValue(-50);
             page->SetFillType(pftPicture);
             page->Frame().SetTypes(fbtExt);
             page->Frame().Frame().SetName(frameTile);
             page->Frame().SetSize(8);
             page->Frame().SetEnable(true);
         }},
    };
    for (const TCase& c : cases) {
        c.Setup();
        // The golden image is named by the case under document/, and 2 is passed through to
        // ImageMatchesGolden as its third argument.
        EXPECT_TRUE(ImageMatchesGolden(PaintPage(page), QStringLiteral("document/%1").arg(c.Name), 2)) << c.Name;
    }
}
