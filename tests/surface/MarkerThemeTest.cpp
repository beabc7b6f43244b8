#include "SurfaceFixture.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_MarkerTheme.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

void WritePicture(const QString& AFile, int ASize, QRgb AColour)
{
    QDir().mkpath(QFileInfo(AFile).path());
    QImage image(ASize, ASize, QImage::Format_ARGB32);
    image.fill(AColour);
    ASSERT_TRUE(image.save(AFile));
}

// A marker folder: a rotate handle red when enabled and blue when disabled (10 pixels, 20 in its @2x form),
// corner handles of the page layers, an oversized side handle, and one stipple.
std::shared_ptr<TGR32_MarkerTheme> MakeTheme(const QString& AFolder)
{
    WritePicture(AFolder + "/Enabled/TransformLayerRotate.png", 10, 0xFFFF0000);
    WritePicture(AFolder + "/Disabled/TransformLayerRotate.png", 10, 0xFF0000FF);
    WritePicture(AFolder + "/Enabled/TransformLayerRotate@2x.png", 20, 0xFFFF0000);
    WritePicture(AFolder + "/Enabled/TransformLayerCornerBR.png", 9, 0xFF00FF00);
    WritePicture(AFolder + "/Enabled/TransformLayerSideT.png", 300, 0xFF00FF00);
    WritePicture(AFolder + "/Enabled/CoreLayerCornerTL.png", 6, 0xFF00FF00);
    QFile broken(AFolder + "/Enabled/TransformLayerSideB.png");
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    TGR32_BitmapStripple stipple;
    stipple.SetPatternArray({0xFF000000, 0xFFFFFFFF});
    stipple.SaveSon(AFolder + "/TransformLayerStipple.son");
    auto theme = std::make_shared<TGR32_MarkerTheme>();
    theme->Load(AFolder);
    return theme;
}

QRgb PixelAt(const QImage& AImage, const TFloatPoint& APoint)
{
    return AImage.pixel(int(APoint.X), int(APoint.Y));
}

} // namespace

TEST(MarkerTheme, LoadsWhatExistsAndToleratesTheRest)
{
    QTemporaryDir dir;
    const auto theme = MakeTheme(dir.path());
    EXPECT_TRUE(theme->HasHandle("TransformLayerRotate"));
    EXPECT_TRUE(theme->HasHandle("TransformLayerCornerBR"));
    EXPECT_FALSE(theme->HasHandle("TransformLayerSideT")); // too large for a handle
    EXPECT_FALSE(theme->HasHandle("TransformLayerSideB")); // not a picture
    EXPECT_FALSE(theme->HasHandle("TransformLayerSideL")); // missing
    EXPECT_EQ(theme->Enabled2x("TransformLayerRotate").deviceIndependentSize(), QSizeF(10, 10));
    // A missing disabled picture falls back to the enabled one.
    EXPECT_EQ(theme->Disabled("TransformLayerCornerBR").pixel(0, 0), 0xFF00FF00);
    EXPECT_TRUE(theme->HasStipple("TransformLayerStipple"));
    EXPECT_FALSE(theme->HasStipple("CoreLayerStipple"));
    EXPECT_TRUE(theme->Stipple("CoreLayerStipple").Pattern().empty());

    TGR32_MarkerTheme missing;
    EXPECT_FALSE(missing.Load(dir.path() + "/nowhere"));
}

TEST(MarkerTheme, ShippedMarkerFolderGivesItsStipplesAndHandles)
{
    TGR32_MarkerTheme theme;
    const QString folder = BinDir() + "/Data/Marker/Classic";
    if (!QDir(folder).exists())
        GTEST_SKIP() << "no built data folder at " << folder.toStdString();
    ASSERT_TRUE(theme.Load(folder));
    for (const QString& name : TGR32_MarkerTheme::StippleNames())
        EXPECT_TRUE(theme.HasStipple(name)) << name.toStdString();
    for (const QString& name : TGR32_MarkerTheme::HandleNames())
        EXPECT_TRUE(theme.HasHandle(name)) << name.toStdString();
}

TEST(MarkerTheme, HandlesTakeTheThemePicturesTheirHitBoxesAndTheLockedLook)
{
    QTemporaryDir dir;
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer({300, 200, 500, 300});
    s.Select(layer);
    s.Surface.SetMarkerTheme(MakeTheme(dir.path()));
    // The page layers' corners borrow the theme's pictures.
    ASSERT_TRUE(layer->TLCornerHandle().Current());
    EXPECT_EQ(layer->TLCornerHandle().Current()->Width(), 6);
    // The rotate handle (at 400, 150) now reaches half its 10-pixel picture.
    EXPECT_EQ(s.Frame().GetDragState({404, 154}), tldsRotate);
    EXPECT_EQ(s.Frame().GetDragState({406, 150}), tldsNone);

    for (bool locked : {false, true}) {
        {
            TGR32_HistoryPause pause(&s.History());
            layer->SetLock(locked);
        }
        QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            s.Surface.Paint(painter);
        }
        EXPECT_EQ(PixelAt(canvas, s.Frame().RotateHandle().Point()), locked ? 0xFF0000FFu : 0xFFFF0000u);
        // Handles without pictures are drawn all the same, and the frame's outline is stippled.
        EXPECT_NE(qAlpha(PixelAt(canvas, s.Frame().LSideHandle().Point())), 0);
        EXPECT_NE(qAlpha(canvas.pixel(350, 200)) + qAlpha(canvas.pixel(351, 200)), 0);
        EXPECT_EQ(qAlpha(canvas.pixel(350, 250)), 0); // nothing inside the frame
    }

    // Without a theme the layers stop borrowing.
    s.Surface.SetMarkerTheme(nullptr);
    EXPECT_FALSE(layer->TLCornerHandle().Current());
}

TEST(MarkerTheme, HighDensityPaintersUseTheDoubleSizedPicture)
{
    QTemporaryDir dir;
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer({300, 200, 500, 300});
    s.Select(layer);
    s.Surface.SetMarkerTheme(MakeTheme(dir.path()));
    QImage canvas(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        s.Surface.Paint(painter);
    }
    // The 20-pixel picture covers 10 logical pixels: 20 device pixels around (800, 300).
    EXPECT_EQ(canvas.pixel(791, 291), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(808, 308), 0xFFFF0000u);
    EXPECT_NE(canvas.pixel(811, 300), 0xFFFF0000u);
}
