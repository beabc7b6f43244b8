#include "TZelImageCodec.h"
#include "TestSupport.h"
#include "ZelImageTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// x265 (the HEVC encoder the HEIF test writes with) keeps one small global block that only x265_cleanup frees, and
// libheif never calls it: not a leak of this program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}
#endif

namespace {

// A smooth picture with sharp edges, 64 x 48; alpha 255 / 128 / 0 in three bands when AAlpha.
QImage Picture(bool AAlpha)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int a = 255;
            if (AAlpha)
                a = x < 20 ? 255 : x < 40 ? 128 : 0;
            const bool block = (x / 8 + y / 8) % 2 == 0;
            image.setPixel(x, y, qRgba(x * 4, y * 5, block ? 200 : 40, a));
        }
    return image;
}

// A picture of exactly 200 colours, with fully transparent pixels when AAlpha.
QImage FewColours(bool AAlpha)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int i = (x + y * 40) % 200;
            const bool clear = AAlpha && x < 5;
            image.setPixel(x, y, clear ? qRgba(0, 0, 0, 0) : qRgb(i, 255 - i, (i * 7) % 256));
        }
    return image;
}

QByteArray ReadAll(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& APath, const QByteArray& ABytes)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
}

struct TRoundTrip {
    const char* Ext;
    bool Alpha;      // write with alpha
    bool KeepsAlpha; // the file keeps it
    int Tolerance;   // per channel, on pixels whose alpha is not 0; -1: lossy, compared by the mean difference
    bool FewColours; // the picture has 200 colours (GIF)
};

class ZelImageRoundTrip : public ::testing::TestWithParam<TRoundTrip>
{
};

} // namespace

TEST_P(ZelImageRoundTrip, WritesAndReadsBack)
{
    const TRoundTrip& c = GetParam();
    if (QByteArray(c.Ext) == "webp" && !QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "no WebP plugin";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(c.Ext));
    const QImage source = c.FewColours ? FewColours(c.Alpha) : Picture(c.Alpha);
    TZelJpegProps props;
    props.Compress = 95;
    QString error;
    ASSERT_TRUE(TZelImageCodec::Encode(source, c.Alpha, path, props, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    const TZelImageDecoded back = TZelImageCodec::Decode(path);
    ASSERT_FALSE(back.Image.isNull()) << back.Error.toStdString();
    EXPECT_EQ(back.Image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(back.HasAlpha, c.KeepsAlpha);
    EXPECT_EQ(TZelImageCodec::ReadSize(path), source.size());
    // What the file should hold: the alpha as kept (GIF: one bit), or opaque.
    QImage expected = source;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb p = expected.pixel(x, y);
            int a = c.KeepsAlpha ? qAlpha(p) : 255;
            if (QByteArray(c.Ext) == "gif" && c.KeepsAlpha)
                a = a < 128 ? 0 : 255;
            expected.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), a));
        }
    if (c.Tolerance >= 0) {
        EXPECT_TRUE(ImagesClose(back.Image, expected, c.Tolerance, c.Tolerance)) << c.Ext;
    } else {
        // Loose enough for chroma subsampling at the picture's hard edges, far below a channel mix-up.
        EXPECT_LT(MeanDifference(back.Image, expected), 8.0) << c.Ext;
        EXPECT_TRUE(ImagesClose(back.Image, expected, 255, 2)) << c.Ext << ": alpha";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ZelImageFormats, ZelImageRoundTrip,
    ::testing::Values(TRoundTrip{"jpg", false, false, -1, false},
                      TRoundTrip{"jpeg", true, false, -1, false}, // alpha dropped
                      TRoundTrip{"png", false, false, 0, false}, TRoundTrip{"png", true, true, 0, false},
                      TRoundTrip{"bmp", false, false, 0, false}, TRoundTrip{"bmp", true, true, 0, false},
                      TRoundTrip{"tga", false, false, 0, false}, TRoundTrip{"tga", true, true, 0, false},
                      TRoundTrip{"tif", false, false, 0, false},
                      // Qt's TIFF reader gives premultiplied pixels: rounding at alpha 128.
                      TRoundTrip{"tiff", true, true, 1, false}, TRoundTrip{"gif", false, false, 0, true},
                      TRoundTrip{"gif", true, true, 0, true}, TRoundTrip{"webp", true, true, -1, false}),
    [](const auto& AInfo) { return std::string(AInfo.param.Ext) + (AInfo.param.Alpha ? "_alpha" : "_opaque"); });

TEST(ZelImageCodec, JpegSettingsReachTheEncoder)
{
    QTemporaryDir dir;
    const QImage source = Picture(false);
    auto sizeWith = [&](TZelJpegProps AProps, const char* AName) {
        const QString path = dir.filePath(QLatin1String(AName));
        EXPECT_TRUE(TZelImageCodec::Encode(source, false, path, AProps));
        return QFileInfo(path).size();
    };
    const qint64 q95 = sizeWith({95, 0, true}, "q95.jpg");
    const qint64 q30 = sizeWith({30, 0, true}, "q30.jpg");
    const qint64 q95plain = sizeWith({95, 0, false}, "q95plain.jpg");
    sizeWith({95, 60, true}, "q95smooth.jpg");
    EXPECT_LT(q30, q95);
    EXPECT_LT(q95, q95plain); // optimal Huffman tables are smaller
    EXPECT_NE(ReadAll(dir.filePath(QStringLiteral("q95smooth.jpg"))), ReadAll(dir.filePath(QStringLiteral("q95.jpg"))));
    // Parts of frames and masks are JPEG under their own extensions.
    for (const char* name : {"a.mask", "a.frame", "a.texture", "a.jpe", "a.jfif"}) {
        ASSERT_TRUE(TZelImageCodec::Encode(source, false, dir.filePath(QLatin1String(name))));
        EXPECT_TRUE(ReadAll(dir.filePath(QLatin1String(name))).startsWith("\xFF\xD8\xFF")) << name;
    }
}

TEST(ZelImageCodec, FailedEncodesLeaveNoFile)
{
    QTemporaryDir dir;
    QString error;
    const QString unknown = dir.filePath(QStringLiteral("out.xyz"));
    EXPECT_FALSE(TZelImageCodec::Encode(Picture(false), false, unknown, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("xyz"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unknown));
    EXPECT_FALSE(TZelImageCodec::CanEncode(unknown));

    error.clear();
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    EXPECT_FALSE(TZelImageCodec::Encode(QImage(), false, empty, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(empty));

    // A target whose folder cannot exist (a file stands in its place): nothing is written anywhere.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(WriteAll(blocker, "not a folder"));
    error.clear();
    EXPECT_FALSE(TZelImageCodec::Encode(Picture(false), false, blocker + QStringLiteral("/out.jpg"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(blocker), QByteArray("not a folder"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("blocker")});
}

TEST(ZelImageCodec, EncodeReplacesAnExistingFileOnlyWhenDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/folder/out.png"));
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, path)); // creates the folders
    const QByteArray before = ReadAll(path);
    // An encode that fails (here: an empty image) leaves the old file untouched.
    EXPECT_FALSE(TZelImageCodec::Encode(QImage(), false, path));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub/folder"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ZelImageCodec, BadInputFailsWithAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("good.jpg"))));
    const QByteArray jpeg = ReadAll(dir.filePath(QStringLiteral("good.jpg")));
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(true), true, dir.filePath(QStringLiteral("good.png"))));
    const QByteArray png = ReadAll(dir.filePath(QStringLiteral("good.png")));

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool HeaderReadable; // ReadSize still answers
    };
    const TCase cases[] = {
        {"zero.jpg", QByteArray(), false},
        {"zero.png", QByteArray(), false},
        {"header-only.jpg", jpeg.left(20), false},
        {"noise.jpg", QByteArray(500, 'x'), false},
        {"noise.bin", QByteArray(500, 'x'), false},
        {"cut.png", png.left(png.size() / 2), true},
        {"picture.wmf", QByteArray(100, '\0'), false}, // metafiles have no reader
        {"picture.EMF", QByteArray(100, '\0'), false},
    };
    for (const TCase& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(WriteAll(path, c.Bytes));
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_TRUE(r.Image.isNull()) << c.Name;
        EXPECT_FALSE(r.HasAlpha) << c.Name;
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.Name))) << c.Name << ": " << r.Error.toStdString();
        QString error;
        const QSize size = TZelImageCodec::ReadSize(path, &error);
        EXPECT_EQ(size.isEmpty(), !c.HeaderReadable) << c.Name;
        EXPECT_EQ(error.isEmpty(), c.HeaderReadable) << c.Name;
    }
    const TZelImageDecoded missing = TZelImageCodec::Decode(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(missing.Image.isNull());
    EXPECT_FALSE(missing.Error.isEmpty());
    const TZelImageDecoded metafile = TZelImageCodec::Decode(dir.filePath(QStringLiteral("picture.wmf")));
    EXPECT_TRUE(metafile.Error.contains(QLatin1String("metafile"))) << metafile.Error.toStdString();
}

TEST(ZelImageCodec, ContentDecidesOverTheExtension)
{
    QTemporaryDir dir;
    const QImage source = Picture(true);
    ASSERT_TRUE(TZelImageCodec::Encode(source, true, dir.filePath(QStringLiteral("a.png"))));
    ASSERT_TRUE(TZelImageCodec::Encode(source, false, dir.filePath(QStringLiteral("a.jpg"))));
    ASSERT_TRUE(TZelImageCodec::Encode(source, true, dir.filePath(QStringLiteral("a.tga"))));
    const struct {
        const char* From;
        const char* As;
        bool Alpha;
    } cases[] = {
        {"a.png", "png-as.jpg", true}, {"a.jpg", "jpeg-as.png", false}, {"a.jpg", "jpeg-as.mask", false},
        {"a.png", "png-as.txt", true}, {"a.tga", "tga-as.png", true},   {"a.jpg", "JPEG-AS.FRAME", false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.As));
        ASSERT_TRUE(QFile::copy(dir.filePath(QLatin1String(c.From)), path));
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_EQ(r.Image.size(), source.size()) << c.As << ": " << r.Error.toStdString();
        EXPECT_EQ(r.HasAlpha, c.Alpha) << c.As;
        EXPECT_EQ(TZelImageCodec::ReadSize(path), source.size()) << c.As;
    }
}

TEST(ZelImageCodec, RefusesHugeDeclaredSizesBeforeAllocating)
{
    QTemporaryDir dir;
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("small.jpg"))));
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("small.png"))));
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("small.tga"))));
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // 30000 x 30000 = 900 megapixels, declared in otherwise valid headers.
    const QByteArray jpeg = WithJpegSize(ReadAll(dir.filePath(QStringLiteral("small.jpg"))), 30000, 30000);
    const QByteArray png = WithPngSize(ReadAll(dir.filePath(QStringLiteral("small.png"))), 30000, 30000);
    QByteArray tga = ReadAll(dir.filePath(QStringLiteral("small.tga")));
    tga[12] = char(30000 & 0xFF);
    tga[13] = char(30000 >> 8);
    tga[14] = char(30000 & 0xFF);
    tga[15] = char(30000 >> 8);
    // The largest side libjpeg accepts, with a pixel count over the limit.
    const QByteArray wideJpeg = WithJpegSize(jpeg, 65500, 10000);
    const TCase cases[] = {{"big.jpg", jpeg}, {"big.png", png}, {"big.tga", tga}, {"wide.jpg", wideJpeg}};
    for (const TCase& c : cases) {
        ASSERT_FALSE(c.Bytes.isEmpty()) << c.Name;
        const QString path = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(WriteAll(path, c.Bytes));
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_TRUE(r.Image.isNull()) << c.Name;
        EXPECT_TRUE(r.Error.contains(QLatin1String("refused"))) << c.Name << ": " << r.Error.toStdString();
        QString error;
        EXPECT_EQ(TZelImageCodec::ReadSize(path, &error), QSize(0, 0)) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String("refused"))) << c.Name << ": " << error.toStdString();
    }
    EXPECT_TRUE(TZelImageCodec::CheckSize(25000, 20000)); // exactly 500 megapixels
    EXPECT_FALSE(TZelImageCodec::CheckSize(25000, 20001));
    EXPECT_FALSE(TZelImageCodec::CheckSize(65536, 1));
    EXPECT_TRUE(TZelImageCodec::CheckSize(65535, 1));
}

TEST(ZelImageCodec, RefusesSmallFilesDeclaringLargePictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("small.jpg"))));
    // 400 megapixels is within the limit, but a file of a few kilobytes cannot hold them.
    const QString bomb = dir.filePath(QStringLiteral("bomb.jpg"));
    ASSERT_TRUE(WriteAll(bomb, WithJpegSize(ReadAll(dir.filePath(QStringLiteral("small.jpg"))), 20000, 20000)));
    const TZelImageDecoded r = TZelImageCodec::Decode(bomb);
    EXPECT_TRUE(r.Image.isNull());
    EXPECT_TRUE(r.Error.contains(QLatin1String("cannot hold"))) << r.Error.toStdString();
    // The same file declaring a plausible size decodes, grey where its data ends.
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(WriteAll(cut, WithJpegSize(ReadAll(dir.filePath(QStringLiteral("small.jpg"))), 128, 96)));
    const TZelImageDecoded partial = TZelImageCodec::Decode(cut);
    EXPECT_EQ(partial.Image.size(), QSize(128, 96)) << partial.Error.toStdString();
    EXPECT_FALSE(partial.Warning.isEmpty());
}

TEST(ZelImageCodec, ScaledJpegIsNeverSmallerThanTheHint)
{
    QTemporaryDir dir;
    QImage big(1000, 600, QImage::Format_ARGB32);
    big.fill(qRgb(90, 120, 150));
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(TZelImageCodec::Encode(big, false, path));
    const struct {
        QSize Hint;
        QSize Expected; // the largest reduction n/8 that still covers the hint
    } cases[] = {
        {QSize(), QSize(1000, 600)},        {QSize(125, 75), QSize(125, 75)},  {QSize(126, 75), QSize(250, 150)},
        {QSize(100, 76), QSize(250, 150)},  {QSize(300, 10), QSize(375, 225)}, {QSize(500, 300), QSize(500, 300)},
        {QSize(501, 300), QSize(625, 375)}, {QSize(999, 1), QSize(1000, 600)}, {QSize(4000, 4000), QSize(1000, 600)},
        {QSize(0, 300), QSize(1000, 600)},
    };
    for (const auto& c : cases) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path, c.Hint);
        EXPECT_EQ(r.Image.size(), c.Expected) << c.Hint.width() << "x" << c.Hint.height();
    }
}

TEST(ZelImageCodec, HeifAndAvifDecodeThroughLibheif)
{
    QTemporaryDir dir;
    const QImage source = Picture(false);
    const struct {
        heif_compression_format Format;
        const char* Name;
    } cases[] = {{heif_compression_HEVC, "a.heic"}, {heif_compression_AV1, "a.avif"}};
    int tried = 0;
    for (const auto& c : cases) {
        if (!heif_have_encoder_for_format(c.Format) || !heif_have_decoder_for_format(c.Format))
            continue;
        ++tried;
        const QString path = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(WriteHeif(source, c.Format, path)) << c.Name;
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        ASSERT_EQ(r.Image.size(), source.size()) << c.Name << ": " << r.Error.toStdString();
        EXPECT_FALSE(r.HasAlpha);
        EXPECT_LT(MeanDifference(r.Image, source), 6.0) << c.Name;
        EXPECT_EQ(TZelImageCodec::ReadSize(path), source.size()) << c.Name;
    }
    if (tried == 0)
        GTEST_SKIP() << "libheif has no HEVC or AV1 encoder here";
}

// A project stores a frame or mask picture under its part name (".frame", ".mask", ".texture") whatever its format:
// those names read as JPEG unless the bytes are a picture of another kind.
TEST(ZelImageCodec, PartNamesReadTheirBytesFormat)
{
    QTemporaryDir dir;
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 128));
    for (const char* format : {"PNG", "BMP", "JPEG"}) {
        const QString name = dir.filePath(QStringLiteral("part-%1.frame").arg(QLatin1String(format)));
        ASSERT_TRUE(picture.save(name, format));
        TZelImageDecoded decoded;
        EXPECT_TRUE(TZelImageCodec::Decode(name, QSize(), decoded)) << format << ": " << decoded.Error.toStdString();
        EXPECT_EQ(decoded.Image.size(), QSize(8, 6)) << format;
    }
}

// The PNG writer keeps what the reader needs: RGB for opaque pictures, RGBA with alpha, an sRGB chunk and no gamma
// chunk (the pixels are sRGB as they are); pictures in other layouts are converted first, straight alpha kept.
TEST(ZelImageCodec, PngWriterLayoutAndColourSpace)
{
    QTemporaryDir dir;
    const struct {
        const char* Name;
        QImage Image;
        bool Alpha;
        char ColourType; // IHDR: 2 RGB, 6 RGBA
    } cases[] = {
        {"opaque.png", Picture(false), false, 2},
        {"alpha.png", Picture(true), true, 6},
        {"alpha-dropped.png", Picture(true), false, 2},
        {"premultiplied.png", Picture(true).convertToFormat(QImage::Format_ARGB32_Premultiplied), true, 6},
        {"rgb888.png", Picture(false).convertToFormat(QImage::Format_RGB888), false, 2},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(TZelImageCodec::Encode(c.Image, c.Alpha, path)) << c.Name;
        const QByteArray bytes = ReadAll(path);
        ASSERT_GT(bytes.size(), 33) << c.Name;
        EXPECT_EQ(bytes[25], c.ColourType) << c.Name;
        EXPECT_TRUE(bytes.contains("sRGB")) << c.Name;
        EXPECT_FALSE(bytes.contains("gAMA")) << c.Name;
        const TZelImageDecoded back = TZelImageCodec::Decode(path);
        EXPECT_EQ(back.HasAlpha, c.Alpha) << c.Name;
        QImage expected = c.Image.convertToFormat(QImage::Format_ARGB32);
        if (!c.Alpha)
            expected = expected.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(ImagesClose(back.Image, expected, 0, 0)) << c.Name;
    }
}

// A PNG whose compressed data could not hold its declared pixels even at deflate's best ratio is refused before
// the pixels are allocated; its header still gives the size.
TEST(ZelImageCodec, PngDeclaringMorePixelsThanItsDataHoldsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(TZelImageCodec::Encode(Picture(false), false, dir.filePath(QStringLiteral("small.png"))));
    const QByteArray small = ReadAll(dir.filePath(QStringLiteral("small.png")));
    const QString bomb = dir.filePath(QStringLiteral("bomb.png"));
    ASSERT_TRUE(WriteAll(bomb, WithPngSize(small, 20000, 20000))); // 400 megapixels: within the size limit
    const TZelImageDecoded r = TZelImageCodec::Decode(bomb);
    EXPECT_TRUE(r.Image.isNull());
    EXPECT_TRUE(r.Error.contains(QLatin1String("cannot hold"))) << r.Error.toStdString();
    EXPECT_EQ(TZelImageCodec::ReadSize(bomb), QSize(20000, 20000));
    // A plausible size with too little data fails as a damaged file.
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    ASSERT_TRUE(WriteAll(cut, WithPngSize(small, 640, 480)));
    const TZelImageDecoded damaged = TZelImageCodec::Decode(cut);
    EXPECT_TRUE(damaged.Image.isNull());
    EXPECT_FALSE(damaged.Error.isEmpty());
}

// A decode into a window of rows gives every row the whole decode gives, while the consumer holds back the rows it
// has not released; a consumer that gives up midway lets the decoder end (with a failure) instead of hanging it.
TEST(ZelImageCodec, WindowedDecodeGivesTheWholeDecodesRows)
{
    QTemporaryDir dir;
    QImage picture(97, 211, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 5 + y) & 0xFF, (x ^ (y * 3)) & 0xFF, (y * 7) & 0xFF, (x * y) & 0xFF));
    const QString jpg = dir.filePath(QStringLiteral("in.jpg")), png = dir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(TZelImageCodec::Encode(picture, false, jpg));
    ASSERT_TRUE(TZelImageCodec::Encode(picture, true, png));
    for (const QString& path : {jpg, png})
        for (const int window : {17, 64, 211, 500}) {
            SCOPED_TRACE(QFileInfo(path).fileName().toStdString() + " window " + std::to_string(window));
            const TZelImageDecoded whole = TZelImageCodec::Decode(path);
            ASSERT_FALSE(whole.Image.isNull());
            TZelRowFeed feed;
            feed.SetWindow(window);
            TZelImageDecoded decoded;
            bool ok = false;
            std::thread decoder([&] { ok = TZelImageCodec::Decode(path, QSize(), decoded, feed); });
            QImage buffer;
            bool alpha = false;
            ASSERT_TRUE(feed.WaitBegin(buffer, alpha));
            EXPECT_EQ(alpha, whole.HasAlpha);
            ASSERT_EQ(feed.Height(), whole.Image.height());
            EXPECT_EQ(buffer.height(), std::min(window, whole.Image.height()));
            int mismatched = 0;
            // Rows taken in uneven steps of 1 to 9, each released as soon as it is compared.
            for (int y = 0, step = 1; y < feed.Height(); step = step % 9 + 1) {
                const int rows = feed.WaitRows(std::min(feed.Height(), y + step));
                ASSERT_GT(rows, y);
                for (; y < rows; ++y) {
                    if (std::memcmp(feed.Row(y), whole.Image.constScanLine(y), size_t(buffer.width()) * 4) != 0)
                        ++mismatched;
                    feed.Release(y + 1);
                }
            }
            decoder.join();
            EXPECT_TRUE(ok) << decoded.Error.toStdString();
            EXPECT_EQ(mismatched, 0);
        }

    for (const QString& path : {jpg, png}) {
        TZelRowFeed feed;
        feed.SetWindow(16);
        TZelImageDecoded decoded;
        bool ok = true;
        std::thread decoder([&] { ok = TZelImageCodec::Decode(path, QSize(), decoded, feed); });
        QImage buffer;
        bool alpha = false;
        ASSERT_TRUE(feed.WaitBegin(buffer, alpha));
        EXPECT_EQ(feed.WaitRows(16), 16); // the window is full; nothing is released
        feed.Cancel();
        decoder.join();
        EXPECT_FALSE(ok) << QFileInfo(path).fileName().toStdString();
        EXPECT_FALSE(decoded.Error.isEmpty());
    }
}

// A picture written from a window of rows is the picture written whole, for both writers that take windows; the
// others refuse a window.
TEST(ZelImageCodec, EncodeFromAWindowOfRows)
{
    QTemporaryDir dir;
    QImage picture(53, 120, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 9 + y) & 0xFF, (y * 2) & 0xFF, (x * y) & 0xFF, (x * 4) & 0xFF));
    constexpr int window = 7;
    for (const char* ext : {"jpg", "png"}) {
        const QString whole = dir.filePath(QStringLiteral("whole.") + QLatin1String(ext));
        const QString windowed = dir.filePath(QStringLiteral("windowed.") + QLatin1String(ext));
        ASSERT_TRUE(TZelImageCodec::Encode(picture, true, whole));
        QImage rows(picture.width(), window, QImage::Format_ARGB32);
        // Written through a pointer taken before the writer shares the image (scanLine would detach it).
        uchar* bits = rows.bits();
        int given = 0, asked = 0;
        // Rows are copied into the window only when asked for, and never over one the writer may still read.
        auto ready = [&](int AAtLeast) {
            asked = std::max(asked, AAtLeast);
            const int upTo = std::min(picture.height(), AAtLeast - 1 + window);
            for (; given < upTo; ++given)
                std::memcpy(bits + rows.bytesPerLine() * (given % window), picture.constScanLine(given), size_t(picture.width()) * 4);
            return given;
        };
        QString error;
        ASSERT_TRUE(TZelImageCodec::EncodeWindow(rows, picture.height(), true, windowed, {}, &error, ready))
            << error.toStdString();
        EXPECT_EQ(asked, picture.height());
        EXPECT_EQ(ReadAll(windowed), ReadAll(whole)) << ext;
        EXPECT_TRUE(TZelImageCodec::CanEncodeWindow(windowed));
    }
    const QString bmp = dir.filePath(QStringLiteral("windowed.bmp"));
    EXPECT_FALSE(TZelImageCodec::CanEncodeWindow(bmp));
    EXPECT_FALSE(TZelImageCodec::EncodeWindow(QImage(53, window, QImage::Format_ARGB32), 120, true, bmp, {}, nullptr,
                                              [](int) { return 120; }));
    EXPECT_FALSE(QFileInfo::exists(bmp));
}
