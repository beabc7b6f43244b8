#include "TGR32_Bitmap.h"
#include "TZelImageCodec.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct TResampling {
    const char* Resampler;
    TPixelAccessMode Mode;
    const char* Kernel;
};

// The slot as the picture layer makes it from a photo loaded whole.
QImage LoadedAndCropped(const QString& AFile, QPoint AHint, const TResampling& AR, const TFloatRect& ACrop,
                        QPoint ASlot, float AOffsetX, float AOffsetY)
{
    TGR32_Bitmap image, picture;
    image.ApplyResampler(QString::fromLatin1(AR.Resampler), AR.Mode, QString::fromLatin1(AR.Kernel));
    picture.ApplyResampler(image);
    picture.LoadImageEn(AFile, AHint);
    image.DrawCrop(picture, ACrop, ASlot, AOffsetX, AOffsetY);
    return image.Image().copy();
}

// The same read a few rows at a time; a null image when the file is not read so.
QImage ReadInRows(const QString& AFile, QPoint AHint, const TResampling& AR, const TFloatRect& ACrop, QPoint ASlot,
                  float AOffsetX, float AOffsetY)
{
    TGR32_Bitmap image, picture;
    image.ApplyResampler(QString::fromLatin1(AR.Resampler), AR.Mode, QString::fromLatin1(AR.Kernel));
    picture.ApplyResampler(image);
    if (!image.DrawCropFromFile(AFile, AHint, picture, ACrop, ASlot, AOffsetX, AOffsetY))
        return QImage();
    return image.Image().copy();
}

// A noisy photo, so that a row or column off by one, or a chroma sample taken from the wrong block, shows.
QString NoisyPhoto(const QString& AFolder, int AW, int AH)
{
    TGR32_Bitmap photo;
    photo.SetSize(AW, AH);
    uint32_t seed = 12345;
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 26); // 0..63
            photo.SetPixel(x, y,
                           0xFF000000u | uint32_t((x * 255 / AW + n) & 0xFF) << 16 |
                               uint32_t((y * 255 / AH + 2 * n) & 0xFF) << 8 | uint32_t((x + y + n) & 0xFF));
        }
    const QString path = QDir(AFolder).filePath(QStringLiteral("noisy.jpg"));
    TGR32_ImageEnSaveProp prop;
    prop.JPEG.Compress = 95;
    photo.SaveImageEn(path, &prop);
    return path;
}

// Copies of AJpeg for the reading of the file itself: one cut short (the rows beyond come out as the whole decode
// gives them) and one with 250 KB of application segments after its start, which the reader skips over (they hold
// end markers, so that a skip that lands wrong ends the file).
QStringList ReshapedCopies(const QString& AJpeg)
{
    QFile in(AJpeg);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const QString cut = AJpeg + QStringLiteral(".cut.jpg"), padded = AJpeg + QStringLiteral(".padded.jpg");
    QFile cutFile(cut), paddedFile(padded);
    if (!cutFile.open(QIODevice::WriteOnly) || !paddedFile.open(QIODevice::WriteOnly))
        return {};
    cutFile.write(bytes.left(bytes.size() * 3 / 5));
    QByteArray segments;
    // 50,000 bytes each, so that the segments straddle the reader's buffers.
    for (int i = 0; i < 5; ++i)
        segments += QByteArray::fromHex("FFE9C352") + QByteArray::fromHex("FFD9").repeated(25000);
    paddedFile.write(bytes.left(2) + segments + bytes.mid(2));
    return {cut, padded};
}

} // namespace

// Every part of a photo read in rows must come out as the whole decode cropped and resampled: each chroma layout,
// each DCT reduction, windows that touch an edge or lie inside (whose columns and rows above are skipped and whose
// rows below are never decoded), slots smaller and larger than the window, and each separable resampler.
TEST(PictureRows, DrawCropFromFileGivesThePixelsOfLoadingAndDrawCrop)
{
    QTemporaryDir dir;
    QStringList files{NoisyPhoto(dir.path(), 613, 411)};
    files << ReshapedCopies(files.front());
    ASSERT_EQ(files.size(), 3);
    const QString suite = TestDataDir() + QStringLiteral("/jpeg-variants/");
    if (QFileInfo::exists(suite)) {
        for (const char* name :
             {"subsampling/subsampling_444.jpg", "subsampling/subsampling_422.jpg", "subsampling/subsampling_420.jpg",
              "subsampling/subsampling_440.jpg", "subsampling/subsampling_411.jpg", "subsampling/subsampling_410.jpg",
              "subsampling/grayscale_sample0.jpg", "subsampling/tuba.jpg", "libjpeg-turbo/testimgari.jpg",
              "libvips/sample.jpg"})
            files << suite + QLatin1String(name);
    } else {
        std::printf("shared test data not found at %s: only the generated photo is read\n", qPrintable(suite));
    }
    const TResampling resamplings[] = {{"TKernelResampler", pamSafe, "TCubicKernel"},
                                       {"TKernelResampler", pamTransparentEdge, "TLanczosKernel"},
                                       {"TLinearResampler", pamSafe, "TBoxKernel"},
                                       {"TDraftResampler", pamSafe, "TBoxKernel"}};
    const struct {
        TFloatRect Crop;
        QPoint Slot;
        float OffsetX, OffsetY;
    } windows[] = {
        {{0, 0, 1, 1}, {97, 61}, 0, 0},                 // all of it, shrunk
        {{0.3f, 0.45f, 0.7f, 0.9f}, {80, 90}, 0, 0},    // inside: columns cut, rows skipped above and left below
        {{0.6f, 0.1f, 1, 0.5f}, {150, 140}, 0, 0},      // at the right edge, enlarged
        {{0, 0.7f, 0.35f, 1}, {51, 33}, 0, 0},          // at the bottom-left corner
        {{0.2f, 0.2f, 0.6f, 0.6f}, {70, 70}, -0.5f, 0}, // moved over the edge, slides back inside
    };
    for (const QString& file : files) {
        const QSize size = TZelImageCodec::ReadSize(file);
        ASSERT_FALSE(size.isEmpty()) << file.toStdString();
        for (const QPoint hint :
             {QPoint(), QPoint(size.width() / 2, size.height() / 2), QPoint(size.width() / 7, size.height() / 7)}) {
            for (const auto& w : windows) {
                for (const TResampling& r : resamplings) {
                    const QImage rows = ReadInRows(file, hint, r, w.Crop, w.Slot, w.OffsetX, w.OffsetY);
                    ASSERT_FALSE(rows.isNull()) << file.toStdString();
                    EXPECT_TRUE(rows == LoadedAndCropped(file, hint, r, w.Crop, w.Slot, w.OffsetX, w.OffsetY))
                        << file.toStdString() << " hint " << hint.x() << " crop " << w.Crop.Left << "," << w.Crop.Top
                        << " " << r.Resampler << " " << r.Kernel;
                }
            }
        }
    }
}

// Files that cannot be read in order of their rows are left to the whole decode.
TEST(PictureRows, FilesNotReadInRowsAreRefused)
{
    QTemporaryDir dir;
    const QString jpeg = NoisyPhoto(dir.path(), 64, 48);
    const TResampling cubic{"TKernelResampler", pamSafe, "TCubicKernel"};
    const TFloatRect all{0, 0, 1, 1};
    EXPECT_FALSE(ReadInRows(jpeg, {}, cubic, all, {20, 15}, 0, 0).isNull());
    // A wrapping edge reads the top rows again at the bottom; the nearest resampler is not a separable filter.
    EXPECT_TRUE(ReadInRows(jpeg, {}, {"TKernelResampler", pamWrap, "TCubicKernel"}, all, {20, 15}, 0, 0).isNull());
    EXPECT_TRUE(ReadInRows(jpeg, {}, {"TNearestResampler", pamSafe, "TBoxKernel"}, all, {20, 15}, 0, 0).isNull());
    // A window of the slot's own size is copied, not resampled.
    EXPECT_TRUE(ReadInRows(jpeg, {}, cubic, all, {64, 48}, 0, 0).isNull());
    TGR32_Bitmap png;
    png.SetSize(8, 8, 0xFF336699);
    const QString pngFile = dir.filePath(QStringLiteral("p.png"));
    png.SaveImageEn(pngFile);
    EXPECT_TRUE(ReadInRows(pngFile, {}, cubic, all, {4, 4}, 0, 0).isNull());
    EXPECT_TRUE(ReadInRows(dir.filePath(QStringLiteral("missing.jpg")), {}, cubic, all, {4, 4}, 0, 0).isNull());
    if (!QFileInfo::exists(TestDataDir() + QStringLiteral("/jpeg-variants")))
        GTEST_SKIP() << "shared test data not found at " << TestDataDir().toStdString() << "/jpeg-variants";
    for (const char* name : {"subsampling/tuba_restart_prog.jpg", "pillow/pil_sample_cmyk.jpg",
                             "pillow/hopper_orientation_6.jpg", "libjpeg-turbo/testorig12.jpg"}) {
        EXPECT_TRUE(ReadInRows(TestDataDir() + QStringLiteral("/jpeg-variants/") + QLatin1String(name), {}, cubic, all,
                               {10, 10}, 0, 0)
                        .isNull())
            << name;
    }
}
