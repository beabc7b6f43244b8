/*
 * Tests the picture, clipart, image and crop layers: crop clamping and undo, auto crop,
 * placeholders, contours, template saves, tag round trips, setter undo, the loading thread pool,
 * and golden images. The ImageLayers fixture points the base resource folder at the built Data
 * folder and the user folder at a temporary folder. It also switches the thread loader off and
 * gives each test a project with one page. Photo and its helpers draw picture files pixel by pixel
 * into that folder. Output paints a whole page into a black bitmap, and Painted paints one layer
 * and returns its cached bitmap. BuildCollage fills a page with six slots whose features differ.
 */
#include "GR32_ZelPictureCut.h"
#include "ImageCompare.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_CropLayer.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_ImageLayer.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_SoftShadow.h"
#include "TManagerFolder.h"
#include "TThreadLoader.h"
#include "TZelSonTag.h"
#include "TestSupport.h"
#include "ZelValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// A rebuild on a loading thread that always fails: the layer must rebuild itself on the painting thread.
class TFailingPictureLayer : public TGR32_PictureLayer
{
public:
    using TGR32_PictureLayer::TGR32_PictureLayer;
    // Runs on a loader thread. It counts the attempt, then throws, so a pooled paint never gets
    // this layer's bitmap from a worker. Attempts is atomic because workers increment it.
    void DoRebuildByThread(QPoint) override
    {
        ++Attempts;
        throw std::runtime_error("decoder failed");
    }
    std::atomic<int> Attempts{0};
};

// Saves a picture layer's tags and file list whenever the page paints (the way a template is saved), with the
// paint flags of that moment.
class TSaveProbe : public TGR32_CoreLayer
{
public:
    // One record per paint of the probe. Blank tells whether that paint carried pptfBlankImage.
    struct TSave {
        bool Blank = false;
        QString Name;
        TGR32_UsesFileList Uses;
    };
    TSaveProbe(TGR32_LayerCollection* ACollection, TGR32_PictureLayer* ATarget)
        : TGR32_CoreLayer(ACollection), Target(ATarget)
    {
    }
    // Draws nothing on the canvas. It captures the target's saved picture name and used-file list
    // at the moment the page paints it.
    void Paint(TBitmap32&) override
    {
        TSave save;
        save.Blank = (Page()->PaintToFlag() & pptfBlankImage) != 0;
        TZelSonTag tags(QStringLiteral("Layer"), QString());
        Target->SaveSonTags(&tags);
        save.Name = tags.FindTag(QStringLiteral("Picture"))->FindValue(QStringLiteral("Name"));
        Target->GetUsesFile(save.Uses);
        Saves.push_back(save);
    }
    TGR32_PictureLayer* Target;
    std::vector<TSave> Saves;
};

// Renders a tag tree as indented text, one "name=value" line per tag and two spaces per level, so
// two trees compare as strings and a mismatch shows where they differ.
QString Dump(const TZelSonTag* ATag, int ADepth = 0)
{
    QString text = QString(ADepth * 2, u' ') + ATag->Name() + QStringLiteral("=") + ATag->Value() + u'\n';
    for (const TZelSonTag* child = ATag->FirstTag(); child; child = child->Next())
        text += Dump(child, ADepth + 1);
    return text;
}

class ImageLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedBase = TManagerFolder::Global().BaseFolder();
        FSavedUser = TManagerFolder::Global().AdvanceFolder();
        TManagerFolder::Global().SetBaseFolder({BinDir() + QStringLiteral("/Data")});
        // The photos live in the user's resource folder, so that their names survive a save and load of tags.
        TManagerFolder::Global().SetAdvanceFolder({FFiles.path()});
        TGR32_Bitmap::ClearMissingFiles();
        // Tests paint on one thread unless they switch the loader on. TearDown switches it off
        // again in case a test stopped early.
        TThreadLoader::Instance().SetActive(false);
        FProject = NewProject(FPage);
    }
    void TearDown() override
    {
        TThreadLoader::Instance().SetActive(false);
        FProject.reset();
        TManagerFolder::Global().SetBaseFolder(FSavedBase);
        TManagerFolder::Global().SetAdvanceFolder(FSavedUser);
        TGR32_Bitmap::ClearMissingFiles();
    }

    // Makes a project on an 800 x 600 canvas, with one page created in its page collection and
    // made active. The page comes back through APage.
    static std::unique_ptr<TGR32_CoreProject> NewProject(TGR32_CorePage*& APage)
    {
        auto project = std::make_unique<TGR32_CoreProject>();
        project->SetCanvasSize({800, 600});
        APage = new TGR32_CorePage(&project->Pages());
        project->SetActivePage(APage);
        return project;
    }

    // A picture file drawn pixel by pixel.
    QString Photo(const QString& AName, int AW, int AH, const std::function<TColor32(int, int)>& AColor)
    {
        TGR32_Bitmap bitmap;
        bitmap.SetSize(AW, AH);
        for (int y = 0; y < AH; ++y)
            for (int x = 0; x < AW; ++x)
                bitmap.SetPixel(x, y, AColor(x, y));
        const QString path = FFiles.filePath(AName);
        // A failed write fails the test, but the path is still returned.
        EXPECT_TRUE(bitmap.SaveImageEn(path));
        return path;
    }
    QString Solid(const QString& AName, int AW, int AH, TColor32 AColor)
    {
        return Photo(AName, AW, AH, [AColor](int, int) { return AColor; });
    }
    // A smooth picture whose colour tells where in it a pixel is.
    QString Gradient(const QString& AName, int AW, int AH, int ASeed)
    {
        return Photo(AName, AW, AH, [=](int x, int y) {
            // Red follows x, green follows y and blue follows x + y, each offset by a multiple of
            // the seed and wrapped to a byte. For example, AW 240, x 120 and seed 3 give r = (127
            // + 120) & 0xFF = 247.
            const int r = (x * 255 / AW + ASeed * 40) & 0xFF, g = (y * 255 / AH + ASeed * 70) & 0xFF;
            const int b = ((x + y) * 255 / (AW + AH) + ASeed * 90) & 0xFF;
            return TColor32(0xFF000000u | (r << 16) | (g << 8) | b);
        });
    }
    // White ellipse on black: the mask of an oval slot.
    QString OvalMask(const QString& AName)
    {
        return Photo(AName, 64, 64, [](int x, int y) {
            // Pixel centres are normalised to [-1, 1] around (32, 32). Those inside the unit
            // circle are white.
            const double dx = (x + 0.5 - 32) / 32, dy = (y + 0.5 - 32) / 32;
            return dx * dx + dy * dy <= 1 ? 0xFFFFFFFFu : 0xFF000000u;
        });
    }
    // A square frame tile whose top side is the outer edge.
    QString FrameTile(const QString& AName)
    {
        return Photo(AName, 32, 32, [](int x, int y) {
            (void)x;
            // Three horizontal bands of 10, 10 and 12 rows. Every column is the same.
            return y < 10 ? 0xFF5A3A1Au : (y < 20 ? 0xFFC8A060u : 0xFF7A5A30u);
        });
    }

    TGR32_PictureLayer* NewPicture(const QString& AFile, const TFloatRect& ALocation, TGR32_CorePage* APage = nullptr)
    {
        auto* layer = new TGR32_PictureLayer(&(APage ? APage : FPage)->Layers());
        layer->SetLocation(ALocation);
        // An empty AFile leaves the picture unnamed.
        if (!AFile.isEmpty())
            layer->Picture().SetName(AFile);
        return layer;
    }

    static QImage Output(TGR32_CorePage* APage, QSize ASize)
    {
        // The page is painted over an opaque black bitmap covering the whole output. copy()
        // detaches the image from the bitmap before it goes out of scope.
        TBitmap32 dest(ASize.width(), ASize.height(), 0xFF000000);
        EXPECT_TRUE(APage->PaintTo(dest, QRect(QPoint(), ASize)));
        return dest.Image().copy();
    }
    // The layer's cached bitmap after a screen paint.
    static QImage Painted(TGR32_CoreLayer* ALayer)
    {
        // The canvas is discarded. Only the layer's own cached bitmap is returned.
        TBitmap32 canvas(800, 600);
        ALayer->Paint(canvas);
        return ALayer->Bitmap().Image().copy();
    }

    QTemporaryDir FFiles;
    QStringList FSavedBase, FSavedUser;
    std::unique_ptr<TGR32_CoreProject> FProject;
    TGR32_CorePage* FPage = nullptr;
};

void ExpectRect(const TFloatRect& AActual, const TFloatRect& AExpected)
{
    // Allows a tolerance of 1e-5 per edge.
    EXPECT_NEAR(AActual.Left, AExpected.Left, 1e-5);
    EXPECT_NEAR(AActual.Top, AExpected.Top, 1e-5);
    EXPECT_NEAR(AActual.Right, AExpected.Right, 1e-5);
    EXPECT_NEAR(AActual.Bottom, AExpected.Bottom, 1e-5);
}

} // namespace

TEST_F(ImageLayers, CropRectIsMovedInsideThePhotoAndUndone)
{
    auto* layer = NewPicture(QString(), {10, 10, 210, 110});
    layer->SetAutoCrop(false);
    FProject->History().SetEnable(true);
    // A window that sticks out is shifted inside with its size kept. For example, {0.5, 0.6, 1.2,
    // 1.1} moves left by 0.2 and up by 0.1 to {0.3, 0.5, 1, 1}. A window wider than the photo, as
    // in the last case, is cut to {0, 0, 1, 1}.
    const struct {
        TFloatRect In, Out;
    } cases[] = {
        {{-0.2f, 0, 0.8f, 1}, {0, 0, 1, 1}},
        {{0.5f, 0.6f, 1.2f, 1.1f}, {0.3f, 0.5f, 1, 1}},
        {{0.1f, -0.3f, 0.4f, 0.2f}, {0.1f, 0, 0.4f, 0.5f}},
        {{-0.5f, 0, 1.5f, 1}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // A known crop is set first, so each undo has a fixed state to return to.
        layer->SetCropRect({0.25f, 0.25f, 0.75f, 0.75f});
        layer->SetCropRect(c.In);
        ExpectRect(layer->CropRect(), c.Out);
        FProject->History().Undo();
        ExpectRect(layer->CropRect(), {0.25f, 0.25f, 0.75f, 0.75f});
        FProject->History().Redo();
        ExpectRect(layer->CropRect(), c.Out);
    }
    // A locked layer keeps its crop.
    layer->SetLock(true);
    layer->SetCropRect({0.1f, 0.1f, 0.2f, 0.2f});
    // cases[3].Out is the crop the last loop pass left after its redo.
    ExpectRect(layer->CropRect(), cases[3].Out);
}

TEST_F(ImageLayers, AutoCropShowsTheMiddleBandOfATallPhotoInAWideSlot)
{
    // Red top quarter, green middle half, blue bottom quarter.
    const QString tall = Photo(QStringLiteral("tall.png"), 100, 200,
                               [](int, int y) { return y < 50 ? 0xFFFF0000u : (y < 150 ? 0xFF00FF00u : 0xFF0000FFu); });
    auto* layer = NewPicture(tall, {100, 100, 500, 200});
    ASSERT_TRUE(layer->AutoCrop());
    const QImage image = Painted(layer);
    // The slot is 400 x 100, a 4:1 ratio, and the photo is 100 x 200. The full width shows, and
    // 100 / 4 = 25 rows of 200, or 0.125, are centred: top (1 - 0.125) / 2 = 0.4375. Rows 87.5 to
    // 112.5 lie in the green band.
    ExpectRect(layer->CropRect(), {0, 0.4375f, 1, 0.5625f});
    ASSERT_EQ(image.size(), QSize(400, 100));
    // (The outermost pixels fade out: the placement resamples with transparent edges.)
    for (const QPoint p : {QPoint(2, 2), QPoint(397, 2), QPoint(200, 50), QPoint(2, 97), QPoint(397, 97)})
        EXPECT_EQ(image.pixel(p), 0xFF00FF00u) << p.x() << "," << p.y();
    // The photo's pixels are dropped once the slot image is built.
    EXPECT_TRUE(layer->Picture().Empty());
    // The name is kept even though the pixels are gone.
    EXPECT_EQ(layer->Picture().Name(), tall);
}

TEST_F(ImageLayers, ImageLayerWithoutImageShowsAStretchedGreySquare)
{
    auto* layer = new TGR32_ImageLayer(&FPage->Layers());
    layer->SetLocation({10, 20, 310, 120});
    const QImage image = Painted(layer);
    // With no image, the 300 x 100 slot is filled with mid-grey 0x7F7F7F.
    ASSERT_EQ(image.size(), QSize(300, 100));
    for (const QPoint p : {QPoint(2, 2), QPoint(297, 2), QPoint(150, 50), QPoint(2, 97), QPoint(297, 97)})
        EXPECT_EQ(image.pixel(p), 0xFF7F7F7Fu) << p.x() << "," << p.y();
}

TEST_F(ImageLayers, TurningAPictureOnlyTurnsItsImageAgain)
{
    // The photo's file is gone before the turn: a layer that read it again would lose its picture.
    const QString photo = Gradient(QStringLiteral("turned.png"), 240, 160, 3);
    const auto make = [&](float AAngle) {
        auto* layer = NewPicture(photo, {100, 100, 340, 260});
        layer->SetContureEnable(true);
        layer->Shadow().SetEnable(true);
        layer->SetAngle(AAngle);
        return layer;
    };
    // The expected image comes from a fresh layer turned while the file still exists.
    const QImage expected = Painted(make(25));
    auto* layer = make(0);
    const QImage upright = Painted(layer);
    ASSERT_TRUE(QFile::remove(photo));
    // The file was removed just before. A matching result shows the turn reused the built slot
    // image instead of reading the file again.
    layer->SetAngle(25);
    EXPECT_EQ(Painted(layer), expected);
    layer->SetAngle(0);
    EXPECT_EQ(Painted(layer), upright);
    // A real change still rebuilds: without its file the photo is gone from the slot.
    layer->SetContureEnable(false);
    // A contour change rebuilds from the missing file, so the result differs from the upright
    // image.
    EXPECT_NE(Painted(layer), upright);
}

TEST_F(ImageLayers, RectangleContourIsABorderOfThreeHundredthsOfTheSmallerSide)
{
    const QString red = Solid(QStringLiteral("red.png"), 300, 200, 0xFFFF0000);
    for (const QSize slot : {QSize(300, 200), QSize(200, 300), QSize(150, 150), QSize(250, 180)}) {
        auto* layer = NewPicture(red, {0, 0, float(slot.width()), float(slot.height())});
        layer->SetContureEnable(true);
        layer->SetContureColor(0xFF0000FF);
        const QImage image = Painted(layer);
        ASSERT_EQ(image.size(), slot);
        // Halves round to even: a 150 pixel side gets 4.
        const int border = int(RoundHalfEven(3.0 * std::min(slot.width(), slot.height()) / 100));
        const int cx = slot.width() / 2, cy = slot.height() / 2;
        for (int i = 0; i < border; ++i) {
            EXPECT_EQ(image.pixel(i, cy), 0xFF0000FFu) << "left " << i;
            EXPECT_EQ(image.pixel(slot.width() - 1 - i, cy), 0xFF0000FFu) << "right " << i;
            EXPECT_EQ(image.pixel(cx, i), 0xFF0000FFu) << "top " << i;
            EXPECT_EQ(image.pixel(cx, slot.height() - 1 - i), 0xFF0000FFu) << "bottom " << i;
        }
        // Inside the border, the check skips one pixel and expects the photo's red.
        EXPECT_EQ(image.pixel(border + 1, cy), 0xFFFF0000u);
        EXPECT_EQ(image.pixel(cx, slot.height() - border - 2), 0xFFFF0000u);
        layer->Delete();
    }
}

TEST_F(ImageLayers, ATemplateStoresTheBlankPlaceholderInsteadOfThePhoto)
{
    const QString photo = Solid(QStringLiteral("user photo.png"), 120, 80, 0xFFFF0000);
    auto* layer = NewPicture(photo, {0, 0, 120, 80});
    auto* probe = new TSaveProbe(&FPage->Layers(), layer);

    // A normal paint produces saves with the user photo.
    Output(FPage, QSize(200, 150));
    TBitmap32 dest(200, 150);
    // A paint with pptfBlankImage produces the saves a template would make.
    ASSERT_TRUE(FPage->PaintTo(dest, dest.BoundsRect(), pptfBlankImage));
    int blank = 0, normal = 0;
    for (const TSaveProbe::TSave& save : probe->Saves) {
        if (save.Blank) {
            ++blank;
            EXPECT_EQ(save.Name, TGR32_Bitmap::ImageBlank);
            EXPECT_TRUE(save.Uses.empty()); // the placeholder is an installed file: nothing to copy
        } else {
            ++normal;
            EXPECT_EQ(save.Name, QStringLiteral("user photo.png"));
            ASSERT_EQ(save.Uses.size(), 1u);
            EXPECT_EQ(save.Uses[0].Path, photo);
        }
    }
    EXPECT_GE(blank, 1);
    EXPECT_GE(normal, 1);
    // The slot shows the placeholder, not the photo, and the layer keeps its photo.
    const TColor32 centre =
        dest.Pixel(RoundHalfEven(60 * 200.0 / FPage->Width()), RoundHalfEven(40 * 150.0 / FPage->Height()));
    EXPECT_NE(centre, 0xFFFF0000u);
    EXPECT_EQ(layer->Picture().Name(), photo);
    // The blank swap leaves the layer's photo and picture flags as they were.
    EXPECT_EQ(layer->Picture().Flags(), 0);
}

TEST_F(ImageLayers, TagsRoundTripForEveryClass)
{
    const QString photo = Gradient(QStringLiteral("a.png"), 60, 40, 1);
    const QString mask = OvalMask(QStringLiteral("mask.png"));

    auto* picture = NewPicture(photo, {10, 20, 200, 150});
    picture->SetOrder(ploPictureFrameMask);
    picture->SetAutoCrop(false);
    picture->SetCropRect({0.1f, 0.2f, 0.7f, 0.9f});
    picture->Mask().SetName(mask);
    picture->SetMaskEnable(true);
    picture->SetContureEnable(true);
    picture->SetContureSize({1, 2, 3, 4});
    picture->SetContureColor(0x80123456);
    picture->SetGroupID(7);
    picture->SetLastFigureCutInstrument(2);
    picture->SetSubMoveOffset({-5.5f, 3.25f});
    picture->SetFlipX(true);
    picture->Shadow().SetEnable(true);

    auto* clipart = new TGR32_ClipartLayer(&FPage->Layers());
    clipart->SetLocation({50, 60, 90, 120});
    clipart->Picture().SetName(photo);
    clipart->Mask().SetName(mask);
    clipart->SetMaskEnable(false);
    clipart->SetFlipY(true);

    auto* image = new TGR32_ImageLayer(&FPage->Layers());
    image->SetLocation({0, 0, 30, 40});
    image->SetFlipX(true);

    auto* crop = new TGR32_CropLayer(&FPage->Layers());
    crop->SetLocation({5, 5, 100, 100});

    TGR32_CorePage* otherPage = nullptr;
    auto other = NewProject(otherPage);
    // Each layer is saved, recreated by class name in a separate project, loaded, and saved again.
    // Both dumps must match, so every tag survives a load.
    for (TGR32_CoreLayer* layer : std::initializer_list<TGR32_CoreLayer*>{picture, clipart, image, crop}) {
        TZelSonTag first(layer->ClassName(), QString());
        layer->SaveSonTags(&first);
        TGR32_CoreLayer* copy = TGR32_CoreLayer::CreateByName(layer->ClassName(), &otherPage->Layers());
        ASSERT_NE(copy, nullptr) << layer->ClassName().toStdString();
        EXPECT_EQ(copy->ClassName(), layer->ClassName());
        copy->LoadSonTags(&first);
        TZelSonTag second(layer->ClassName(), QString());
        copy->SaveSonTags(&second);
        EXPECT_EQ(Dump(&second).toStdString(), Dump(&first).toStdString());
    }
    // The tags a picture layer adds, in their order.
    TZelSonTag tags(QStringLiteral("TGR32_PictureLayer"), QString());
    picture->SaveSonTags(&tags);
    QStringList names;
    bool own = false;
    // Names are collected from the first FlipX tag on, leaving out the tags that come before it.
    for (const TZelSonTag* tag = tags.FirstTag(); tag; tag = tag->Next()) {
        own = own || tag->Name() == QLatin1String("FlipX");
        if (own)
            names << tag->Name();
    }
    EXPECT_EQ(names.join(u' ').toStdString(),
              "FlipX FlipY Order AutoCrop CropRect Picture MaskEnable Mask FigureCutMask "
              "FFigureCutMaskSelectionFeather FFigureCutRect.Left FFigureCutRect.Top FFigureCutRect.Right "
              "FFigureCutRect.Bottom LastFigureCutInstrument Frame ContureEnable ContureSize ContureColor GroupId "
              "SubMoveOffset.X SubMoveOffset.Y");
    // The colour is saved as "$" followed by eight hex digits of ARGB.
    EXPECT_EQ(tags.FindValue(QStringLiteral("ContureColor")), QStringLiteral("$80123456"));
}

TEST_F(ImageLayers, UndoAndRedoRestoreEverySetterGroup)
{
    auto* picture = NewPicture(QString(), {10, 10, 110, 110});
    auto* clipart = new TGR32_ClipartLayer(&FPage->Layers());
    FProject->History().SetEnable(true);

    using TState = std::vector<double>;
    // The state holds every property the changes below touch, as doubles, so one vector comparison
    // covers them all.
    const auto state = [&]() -> TState {
        const TFloatRect c = picture->CropRect();
        const TGR32_ContureSize s = picture->ContureSize();
        return {double(picture->Order()),
                double(picture->AutoCrop()),
                c.Left,
                c.Top,
                c.Right,
                c.Bottom,
                double(picture->MaskEnable()),
                double(picture->ContureEnable()),
                double(s.Left),
                double(s.Top),
                double(s.Right),
                double(s.Bottom),
                double(picture->ContureColor()),
                double(picture->LastFigureCutInstrument()),
                picture->SubMoveOffset().X,
                picture->SubMoveOffset().Y,
                picture->OldSubMoveOffset().X,
                picture->OldSubMoveOffset().Y,
                double(picture->FlipX()),
                double(picture->FlipY()),
                double(clipart->MaskEnable()),
                double(clipart->FlipX())};
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Order", [&] { picture->SetOrder(ploPictureFrameMask); }},
        {"AutoCrop", [&] { picture->SetAutoCrop(false); }},
        {"CropRect",
         [&] {
             picture->SetCropRect({0.2f, 0.1f, 0.6f, 0.5f});
         }},
        {"MaskEnable", [&] { picture->SetMaskEnable(true); }},
        {"ContureEnable", [&] { picture->SetContureEnable(true); }},
        {"ContureSize",
         [&] {
             picture->SetContureSize({4, 5, 6, 7});
         }},
        {"ContureColor", [&] { picture->SetContureColor(0xFF00FF00); }},
        {"LastFigureCutInstrument", [&] { picture->SetLastFigureCutInstrument(3); }},
        {"SubMoveOffset",
         [&] {
             // The offset and its history record are made together and must count as one step.
             picture->SetSubMoveOffset({-10, 4});
             picture->SaveSubMoveOffsetInHistory();
         }},
        {"FlipX", [&] { picture->SetFlipX(true); }},
        {"FlipY", [&] { picture->SetFlipY(true); }},
        {"Clipart.MaskEnable", [&] { clipart->SetMaskEnable(false); }},
        {"Clipart.FlipX", [&] { clipart->SetFlipX(true); }},
    };
    // Changes run in order on the same layers, and each is left redone, so each starts from the
    // previous one's result. Each must add exactly one step and undo and redo exactly.
    for (const auto& [name, change] : changes) {
        const TState before = state();
        const int steps = FProject->History().Count();
        change();
        const TState after = state();
        EXPECT_NE(after, before) << name;
        EXPECT_EQ(FProject->History().Count(), steps + 1) << name;
        FProject->History().Undo();
        EXPECT_EQ(state(), before) << name;
        FProject->History().Redo();
        EXPECT_EQ(state(), after) << name;
    }
    // Switching auto crop back on and undoing it brings back the crop window it replaced.
    picture->SetAutoCrop(true);
    // The crop that auto crop computed is remembered. Undo must turn auto crop off and bring that
    // window back.
    const TFloatRect crop = picture->CropRect();
    FProject->History().Undo();
    EXPECT_FALSE(picture->AutoCrop());
    ExpectRect(picture->CropRect(), crop);
}

namespace {

// Six photo slots with everything a slot can do.
void BuildCollage(ImageLayers* ATest, TGR32_CorePage* APage, const std::function<QString(int)>& APhoto,
                  const QString& AMask, const QString& AFrame,
                  const std::function<TGR32_PictureLayer*(TGR32_LayerCollection*)>& AMake)
{
    (void)ATest;
    // Slots sit in a 3 x 2 grid, each inset by 4 from its cell: column i % 3 and row i / 3. Slots
    // 1 and 4 get a shadow and turn by 12 and 48 degrees. Slot 2 gets a yellow contour, slots 3
    // and 5 the mask, and slots 4 and 5 an outer frame of size 6. Slot 5 also puts the frame
    // before the mask.
    const int w = APage->Width(), h = APage->Height();
    for (int i = 0; i < 6; ++i) {
        TGR32_PictureLayer* layer = AMake(&APage->Layers());
        const float x = float(w) * (i % 3) / 3, y = float(h) * (i / 3) / 2;
        layer->SetLocation({x + 4, y + 4, x + float(w) / 3 - 4, y + float(h) / 2 - 4});
        layer->Picture().SetName(APhoto(i));
        if (i == 1 || i == 4) {
            layer->Shadow().SetEnable(true);
            layer->SetAngle(12.0f * i);
        }
        if (i == 2) {
            layer->SetContureEnable(true);
            layer->SetContureColor(0xFFFFFF00);
        }
        if (i == 3 || i == 5) {
            layer->Mask().SetName(AMask);
            layer->SetMaskEnable(true);
        }
        if (i == 4 || i == 5) {
            layer->Frame().SetTypes(fbtExt);
            layer->Frame().SetSize(6);
            layer->Frame().Frame().SetName(AFrame);
            layer->Frame().SetEnable(true);
        }
        if (i == 5)
            layer->SetOrder(ploPictureFrameMask);
    }
}

} // namespace

TEST_F(ImageLayers, LoadingPoolPaintsTheSameAsOneThread)
{
    const QString mask = OvalMask(QStringLiteral("mask.png"));
    const QString frame = FrameTile(QStringLiteral("tile.png"));
    QStringList photos;
    for (int i = 0; i < 6; ++i)
        photos << Gradient(QStringLiteral("p%1.png").arg(i), 90 + 30 * i, 140 - 10 * i, i);
    BuildCollage(
        this, FPage, [&](int i) { return photos[i]; }, mask, frame,
        [](TGR32_LayerCollection* c) { return new TGR32_PictureLayer(c); });

    const QSize size(480, 360);
    const QImage single = Output(FPage, size);
    TThreadLoader::Instance().SetActive(true);
    const int64_t done = TThreadLoader::Instance().WorksDone();
    const QImage pooled = Output(FPage, size);
    // Each of the six slots must have gone through the pool at least once.
    EXPECT_GE(TThreadLoader::Instance().WorksDone() - done, 6);
    // A third paint with the pool on must also match the single-thread output.
    const QImage again = Output(FPage, size);
    TThreadLoader::Instance().SetActive(false);
    EXPECT_TRUE(pooled == single);
    EXPECT_TRUE(again == single);
    // The screen paint afterwards still works from the main thread.
    for (int i = 0; i < FPage->Layers().Count(); ++i)
        EXPECT_FALSE(static_cast<TGR32_PictureLayer*>(FPage->Layers().Items(i))->RebuildByThread.load());
}

TEST_F(ImageLayers, APhotoThatFailsOnAWorkerIsRebuiltOnThePaintingThread)
{
    const QString mask = OvalMask(QStringLiteral("mask.png"));
    const QString frame = FrameTile(QStringLiteral("tile.png"));
    const QString photo = Gradient(QStringLiteral("p.png"), 120, 90, 3);
    std::vector<TFailingPictureLayer*> failing;
    BuildCollage(
        this, FPage, [&](int) { return photo; }, mask, frame,
        [&](TGR32_LayerCollection* c) -> TGR32_PictureLayer* {
            // The count is read before the new layer joins the empty page, so slots 0, 2 and 4 are
            // plain and 1, 3 and 5 fail on workers.
            if (c->Count() % 2 == 0)
                return new TGR32_PictureLayer(c);
            failing.push_back(new TFailingPictureLayer(c));
            return failing.back();
        });
    const QSize size(300, 200);
    const QImage single = Output(FPage, size);
    TThreadLoader::Instance().SetActive(true);
    const QImage pooled = Output(FPage, size);
    TThreadLoader::Instance().SetActive(false);
    EXPECT_TRUE(pooled == single);
    for (TFailingPictureLayer* layer : failing)
        EXPECT_GE(layer->Attempts.load(), 1);
}

TEST_F(ImageLayers, OutputGoldens)
{
    const QString photo = Gradient(QStringLiteral("photo.png"), 160, 120, 2);
    const QString mask = OvalMask(QStringLiteral("mask.png"));
    const QString frame = FrameTile(QStringLiteral("tile.png"));
    const QSize size(240, 180);
    const float w = float(FPage->Width()), h = float(FPage->Height());

    // Mask then frame, frame then mask, and a shadow.
    for (const TGR32_PictureLayerOrder order : {ploPictureMaskFrame, ploPictureFrameMask}) {
        TGR32_CorePage* page = nullptr;
        // Each golden gets its own project, so no layers from another case appear in it.
        auto project = NewProject(page);
        auto* layer = NewPicture(photo, {w * 0.1f, h * 0.1f, w * 0.9f, h * 0.9f}, page);
        layer->Mask().SetName(mask);
        layer->SetMaskEnable(true);
        layer->Frame().SetTypes(fbtExt);
        layer->Frame().SetSize(8);
        layer->Frame().Frame().SetName(frame);
        layer->Frame().SetEnable(true);
        layer->SetOrder(order);
        layer->Shadow().SetEnable(true);
        layer->Shadow().SetLength(2);
        layer->Shadow().SetColor(0xFF000000);
        EXPECT_TRUE(ImageMatchesGolden(Output(page, size), order == ploPictureMaskFrame
                                                               ? QStringLiteral("document/PictureMaskFrame")
                                                               : QStringLiteral("document/PictureFrameMask")));
    }
    {
        TGR32_CorePage* page = nullptr;
        auto project = NewProject(page);
        auto* layer = new TGR32_ClipartLayer(&page->Layers());
        layer->SetLocation({w * 0.2f, h * 0.1f, w * 0.8f, h * 0.9f});
        layer->Picture().SetName(photo);
        layer->Mask().SetName(mask);
        // Naming the clipart's mask is enough to show it on; SetMaskEnable is not called.
        EXPECT_TRUE(layer->MaskEnable());
        EXPECT_TRUE(ImageMatchesGolden(Output(page, size), QStringLiteral("document/ClipartMask")));
    }
    {
        TGR32_CorePage* page = nullptr;
        auto project = NewProject(page);
        auto* layer = new TGR32_ImageLayer(&page->Layers());
        layer->SetLocation({w * 0.2f, h * 0.2f, w * 0.8f, h * 0.7f});
        // The image layer loads the photo's pixels straight into its image instead of naming a
        // file.
        layer->Image().LoadImageEn(photo);
        layer->SetFlipX(true);
        layer->SetAngle(30);
        EXPECT_TRUE(ImageMatchesGolden(Output(page, size), QStringLiteral("document/ImageFlipRotate")));
    }
    {
        TGR32_CorePage* page = nullptr;
        auto project = NewProject(page);
        // A full-page picture with auto crop off lies under a crop layer covering the middle.
        NewPicture(photo, {0, 0, w, h}, page)->SetAutoCrop(false);
        auto* crop = new TGR32_CropLayer(&page->Layers());
        crop->SetLocation({w * 0.25f, h * 0.2f, w * 0.75f, h * 0.6f});
        const QImage image = Output(page, size);
        EXPECT_TRUE(ImageMatchesGolden(image, QStringLiteral("document/CropShade")));
    }
}
