// The codec against image files that nobody here wrote (../shared/testdata): conformance suites with reference
// pictures, EXIF orientations, JPEG and JPEG 2000 variants.

#include "TZelImageCodec.h"
#include "TestSupport.h"
#include "ZelImageTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Data(const QString& ASub)
{
    return TestDataDir() + QStringLiteral("/") + ASub;
}

QStringList Files(const QString& AFolder, const QStringList& APatterns)
{
    QStringList out;
    const QDir dir(AFolder);
    for (const QString& name : dir.entryList(APatterns, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// A small copy, for comparing pictures whose drawn labels or scales differ a little.
QImage Thumb(const QImage& AImage, QSize ASize = QSize(90, 60))
{
    return AImage.scaled(ASize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The reference picture through Qt's own PNG reader, as ARGB32.
QImage Reference(const QString& APath)
{
    return QImage(APath).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each file, decoded, shows the same picture as AUpright: closer to it than a mirrored or half-turned copy of
// AUpright is. The files may be scaled copies of each other; they are compared as small thumbnails.
void ExpectUpright(const QImage& AUpright, const QStringList& APaths)
{
    const QSize thumb(90, 90 * AUpright.height() / AUpright.width());
    const QImage reference = Thumb(AUpright, thumb);
    const double wrong = std::min(MeanDifference(reference.mirrored(true, false), reference),
                                  MeanDifference(reference.mirrored(true, true), reference));
    for (const QString& path : APaths) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        ASSERT_FALSE(r.Image.isNull()) << path.toStdString() << ": " << r.Error.toStdString();
        EXPECT_TRUE(r.Warning.isEmpty()) << path.toStdString();
        ASSERT_EQ(r.Image.width() > r.Image.height(), AUpright.width() > AUpright.height()) << path.toStdString();
        const double d = MeanDifference(Thumb(r.Image, thumb), reference);
        EXPECT_LT(d, wrong / 4) << path.toStdString() << " differs from the upright picture by " << d;
        EXPECT_EQ(TZelImageCodec::ReadSize(path), r.Image.size()) << path.toStdString();
    }
}

TEST(ZelImageSuites, ExifOrientationsLoadUpright)
{
    PLIMSOR_REQUIRE_TESTDATA("exif-orientation");
    for (const QString& kind : {QStringLiteral("Landscape"), QStringLiteral("Portrait")}) {
        const QString base = Data(QStringLiteral("exif-orientation/") + kind + QStringLiteral("_%1.jpg"));
        const QSize upright = kind == QLatin1String("Landscape") ? QSize(1800, 1200) : QSize(1200, 1800);
        QStringList paths;
        for (int o = 0; o <= 8; ++o) { // 0 is an invalid value: shown as stored
            paths << base.arg(o);
            EXPECT_EQ(TZelImageCodec::Decode(base.arg(o)).Image.size(), upright) << base.arg(o).toStdString();
        }
        ExpectUpright(TZelImageCodec::Decode(base.arg(1)).Image, paths);
    }
}

TEST(ZelImageSuites, ScaledDecodeComparesTheHintUpright)
{
    PLIMSOR_REQUIRE_TESTDATA("exif-orientation");
    // Stored 1200 x 1800, shown 1800 x 1200 (orientation 6).
    const QString path = Data(QStringLiteral("exif-orientation/Landscape_6.jpg"));
    const struct {
        QSize Hint;
        QSize Expected;
    } cases[] = {
        {QSize(400, 300), QSize(450, 300)},
        {QSize(300, 400), QSize(675, 450)},
        {QSize(225, 150), QSize(225, 150)},
        {QSize(1800, 1200), QSize(1800, 1200)},
    };
    for (const auto& c : cases) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path, c.Hint);
        EXPECT_EQ(r.Image.size(), c.Expected) << c.Hint.width() << "x" << c.Hint.height();
    }
    // A smaller decode shows the same picture.
    const QImage full = Thumb(TZelImageCodec::Decode(path).Image);
    EXPECT_LT(MeanDifference(Thumb(TZelImageCodec::Decode(path, QSize(225, 150)).Image), full), 4.0);
}

TEST(ZelImageSuites, JpegVariants)
{
    PLIMSOR_REQUIRE_TESTDATA("jpeg-variants");
    const QString dir = Data(QStringLiteral("jpeg-variants/"));
    // Files that must decode, with the size they show.
    const struct {
        const char* File;
        QSize Size;
    } good[] = {
        {"libjpeg-turbo/testorig.jpg", QSize(227, 149)},
        {"libjpeg-turbo/testimgint.jpg", QSize(227, 149)},
        {"libjpeg-turbo/testimgari.jpg", QSize(227, 149)},
        {"subsampling/tuba_restart_prog.jpg", QSize()},
        {"subsampling/subsampling_444.jpg", QSize()},
        {"subsampling/subsampling_422.jpg", QSize()},
        {"subsampling/subsampling_420.jpg", QSize()},
        {"subsampling/subsampling_440.jpg", QSize()},
        {"subsampling/subsampling_411.jpg", QSize()},
        {"subsampling/subsampling_410.jpg", QSize()},
        {"subsampling/grayscale_sample0.jpg", QSize()},
        {"pillow/pil_sample_cmyk.jpg", QSize(100, 100)},
        {"pillow/hopper_16bit_qtables.jpg", QSize()},
        {"pillow/icc_profile_big.jpg", QSize()},
        {"pillow/icc-after-SOF.jpg", QSize()},
        {"libvips/cd1.1.jpg", QSize(531, 373)},
        {"libvips/sample.jpg", QSize(290, 442)},
    };
    for (const auto& g : good) {
        const QString path = dir + QLatin1String(g.File);
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        ASSERT_FALSE(r.Image.isNull()) << g.File << ": " << r.Error.toStdString();
        if (g.Size.isValid()) {
            EXPECT_EQ(r.Image.size(), g.Size) << g.File;
        }
        EXPECT_FALSE(r.HasAlpha);
    }

    // The reference decode of testorig.jpg, and the arithmetic-coded copy of the same picture.
    const QImage ppm = Reference(dir + QStringLiteral("libjpeg-turbo/testorig.ppm"));
    EXPECT_LT(MeanDifference(TZelImageCodec::Decode(dir + QStringLiteral("libjpeg-turbo/testorig.jpg")).Image, ppm),
              2.0);
    EXPECT_LT(MeanDifference(TZelImageCodec::Decode(dir + QStringLiteral("libjpeg-turbo/testimgari.jpg")).Image, ppm),
              3.0);
    // Progressive with restart markers decodes to the same picture as the baseline file.
    EXPECT_LT(MeanDifference(TZelImageCodec::Decode(dir + QStringLiteral("subsampling/tuba_restart_prog.jpg")).Image,
                             TZelImageCodec::Decode(dir + QStringLiteral("subsampling/tuba.jpg")).Image),
              3.0);
    // Adobe CMYK (inverted, YCCK-coded) looks like the RGB version of the same picture.
    const QImage cmyk = TZelImageCodec::Decode(dir + QStringLiteral("pillow/pil_sample_cmyk.jpg")).Image;
    const QImage rgb = TZelImageCodec::Decode(dir + QStringLiteral("pillow/pil_sample_rgb.jpg")).Image;
    EXPECT_LT(MeanDifference(cmyk, rgb), 20.0);
    {
        // A non-inverted reading would give the negative: far off.
        QImage negative = cmyk;
        negative.invertPixels();
        EXPECT_GT(MeanDifference(negative, rgb), 60.0);
    }

    // 12-bit precision: refused cleanly with the decoder's reason.
    const TZelImageDecoded twelve = TZelImageCodec::Decode(dir + QStringLiteral("libjpeg-turbo/testorig12.jpg"));
    EXPECT_TRUE(twelve.Image.isNull());
    EXPECT_TRUE(twelve.Error.contains(QLatin1String("12"))) << twelve.Error.toStdString();

    // EXIF orientations 1..8 on progressive 4:4:4 files (5..8 are stored at a smaller scale), and on 128 x 128.
    QStringList rotations, hoppers;
    for (int o = 1; o <= 8; ++o) {
        rotations << dir + QStringLiteral("libvips/rotation/%1.jpg").arg(o);
        if (o >= 2)
            hoppers << dir + QStringLiteral("pillow/hopper_orientation_%1.jpg").arg(o);
    }
    ExpectUpright(TZelImageCodec::Decode(rotations.first()).Image, rotations);
    ExpectUpright(TZelImageCodec::Decode(dir + QStringLiteral("pillow/hopper.jpg")).Image, hoppers);
    // Odd or broken EXIF blocks never stop the picture.
    for (const QString& path : Files(dir + QStringLiteral("pillow"), {QStringLiteral("*exif*.jpg")})) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_FALSE(r.Image.isNull()) << path.toStdString() << ": " << r.Error.toStdString();
    }
}

TEST(ZelImageSuites, Tiff)
{
    PLIMSOR_REQUIRE_TESTDATA("tiff");
    // The orientation tag, through the Qt plugin's automatic transformation.
    QStringList oriented;
    for (int o = 1; o <= 8; ++o)
        oriented << Data(QStringLiteral("tiff/pillow/g4_orientation_%1.tif").arg(o));
    ExpectUpright(TZelImageCodec::Decode(oriented.first()).Image, oriented);
    // Bit depths, photometrics, compressions, tiles, IFD loops: an image or an error, in bounded time.
    QDirIterator it(Data(QStringLiteral("tiff")), {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int decoded = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_NE(r.Image.isNull(), r.Error.isEmpty()) << path.toStdString();
        decoded += r.Image.isNull() ? 0 : 1;
    }
    EXPECT_GT(decoded, 50);
}

TEST(ZelImageSuites, PngSuite)
{
    PLIMSOR_REQUIRE_TESTDATA("pngsuite");
    int compared = 0;
    for (const QString& path : Files(Data(QStringLiteral("pngsuite/png")), {QStringLiteral("*.png")})) {
        const QString name = QFileInfo(path).completeBaseName();
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        if (name.startsWith(u'x')) {
            EXPECT_TRUE(r.Image.isNull()) << name.toStdString();
            EXPECT_FALSE(r.Error.isEmpty()) << name.toStdString();
            continue;
        }
        ASSERT_FALSE(r.Image.isNull()) << name.toStdString() << ": " << r.Error.toStdString();
        EXPECT_EQ(TZelImageCodec::ReadSize(path), r.Image.size()) << name.toStdString();
        // Expected RGBA values (8-bit; 16-bit files through their "_to8" reduction, rounding may differ by 1).
        const QString json = Data(QStringLiteral("pngsuite/json/") + name);
        QFile f(QFile::exists(json + QStringLiteral("_to8.json")) ? json + QStringLiteral("_to8.json")
                                                                  : json + QStringLiteral(".json"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray values = QJsonDocument::fromJson(f.readAll()).array();
        if (values.size() != r.Image.width() * r.Image.height() * 4)
            continue;
        // Some files list 16-bit values.
        const bool wide =
            std::any_of(values.begin(), values.end(), [](const QJsonValue& V) { return V.toInt() > 255; });
        auto at = [&](int AIndex) {
            const int v = values[AIndex].toInt();
            return wide ? (v * 255 + 32767) / 65535 : v;
        };
        QImage expected(r.Image.size(), QImage::Format_ARGB32);
        for (int i = 0; i < r.Image.width() * r.Image.height(); ++i)
            expected.setPixel(i % r.Image.width(), i / r.Image.width(),
                              qRgba(at(i * 4), at(i * 4 + 1), at(i * 4 + 2), at(i * 4 + 3)));
        // Gamma chunks are not applied (no colour management); those files are compared only for decoding. Qt's
        // PNG reader ignores the transparent colour (tRNS) of 16-bit RGB files, a rare case left as it is.
        if (name.startsWith(u'g') || name == QLatin1String("tbbn2c16") || name == QLatin1String("tbgn2c16"))
            continue;
        EXPECT_TRUE(ImagesClose(r.Image, expected, 1, 1)) << name.toStdString();
        if (expected.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32) != expected) {
            EXPECT_TRUE(r.HasAlpha) << name.toStdString() << " has transparent pixels";
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST(ZelImageSuites, BmpSuite)
{
    PLIMSOR_REQUIRE_TESTDATA("bmpsuite");
    const QString root = Data(QStringLiteral("bmpsuite/"));
    for (const QString& path : Files(root + QStringLiteral("g"), {QStringLiteral("*.bmp")})) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        ASSERT_FALSE(r.Image.isNull()) << path.toStdString() << ": " << r.Error.toStdString();
        // The size from the header alone (what resizing to fit asks first), top-down files included.
        EXPECT_EQ(TZelImageCodec::ReadSize(path), r.Image.size()) << path.toStdString();
        const QString reference =
            root + QStringLiteral("reference/") + QFileInfo(path).completeBaseName() + QStringLiteral(".png");
        if (QFile::exists(reference)) {
            // 16-bit files expand 5-bit channels a little differently from the reference.
            EXPECT_LT(MeanDifference(r.Image, Reference(reference)), 4.0) << path.toStdString();
        }
    }
    // Questionable and bad files: an image or an error, never a crash or an absurd allocation.
    for (const QString& sub : {QStringLiteral("q"), QStringLiteral("b"), QStringLiteral("x")})
        for (const QString& path : Files(root + sub, {QStringLiteral("*.bmp")})) {
            const TZelImageDecoded r = TZelImageCodec::Decode(path);
            EXPECT_NE(r.Image.isNull(), r.Error.isEmpty()) << path.toStdString();
        }
    const TZelImageDecoded big = TZelImageCodec::Decode(root + QStringLiteral("b/reallybig.bmp"));
    EXPECT_TRUE(big.Image.isNull());
    EXPECT_FALSE(big.Error.isEmpty());
}

TEST(ZelImageSuites, TgaSuiteMatchesItsReferences)
{
    PLIMSOR_REQUIRE_TESTDATA("tga");
    const QString root = Data(QStringLiteral("tga/"));
    struct TPair {
        QString Tga;
        QString Png;
    };
    std::vector<TPair> pairs;
    for (const QString& path : Files(root + QStringLiteral("gdk-pixbuf-reftests"), {QStringLiteral("*.tga")}))
        pairs.push_back({path, path + QStringLiteral(".ref.png")});
    for (const QString& path : Files(root + QStringLiteral("kimageformats"), {QStringLiteral("*.tga")})) {
        QString png = path.left(path.size() - 4) + QStringLiteral(".png");
        QFile json(path + QStringLiteral(".json"));
        if (json.open(QIODevice::ReadOnly))
            png = root + QStringLiteral("kimageformats/") +
                  QJsonDocument::fromJson(json.readAll())
                      .array()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("fileName"))
                      .toString();
        pairs.push_back({path, png});
    }
    for (const QString& path : Files(root + QStringLiteral("pillow"), {QStringLiteral("*x*_*_*.tga")})) {
        // "200x32_rgba_tl_rle.tga" against "200x32_rgba.png"
        const QStringList parts = QFileInfo(path).completeBaseName().split(u'_');
        pairs.push_back({path, root + QStringLiteral("pillow/") + parts[0] + u'_' + parts[1] + QStringLiteral(".png")});
    }
    int compared = 0;
    for (const TPair& p : pairs) {
        // rgba.tga declares 4 alpha bits over full alpha bytes; readers disagree about it.
        if (!QFile::exists(p.Png) || p.Tga.endsWith(QLatin1String("/rgba.tga")))
            continue;
        const TZelImageDecoded r = TZelImageCodec::Decode(p.Tga);
        ASSERT_FALSE(r.Image.isNull()) << p.Tga.toStdString() << ": " << r.Error.toStdString();
        EXPECT_TRUE(ImagesClose(r.Image, Reference(p.Png), 1, 1)) << p.Tga.toStdString();
        EXPECT_EQ(TZelImageCodec::ReadSize(p.Tga), r.Image.size()) << p.Tga.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 60);
    // The conformance files without references, and RLE packets that cross rows.
    for (const QString& path : Files(root + QStringLiteral("truevision-conformance"), {QStringLiteral("*.tga")})) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_FALSE(r.Image.isNull()) << path.toStdString() << ": " << r.Error.toStdString();
    }
    const QImage crossing = TZelImageCodec::Decode(root + QStringLiteral("pillow/cross_scan_line.tga")).Image;
    EXPECT_FALSE(crossing.isNull());
    const TZelImageDecoded cut = TZelImageCodec::Decode(root + QStringLiteral("pillow/cross_scan_line_truncated.tga"));
    EXPECT_TRUE(cut.Image.isNull());
    EXPECT_FALSE(cut.Error.isEmpty());
}

TEST(ZelImageSuites, Jpeg2000)
{
    PLIMSOR_REQUIRE_TESTDATA("jpeg2000");
    const QString root = Data(QStringLiteral("jpeg2000/"));
    // Test cards with references (CMYK is compared only for decoding: its reference is a CMYK TIFF).
    const char* cards[] = {"testcard_gray.jp2", "testcard_gray16.jp2", "testcard_rgb.jp2", "testcard_rgb16.jp2",
                           "testcard_rgba.jp2", "testcard_rgba16.jp2", "testcard_rgba.j2k"};
    for (const char* card : cards) {
        const QString path = root + QStringLiteral("kimageformats-testcards/") + QLatin1String(card);
        if (!QFile::exists(path))
            continue;
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        ASSERT_FALSE(r.Image.isNull()) << card << ": " << r.Error.toStdString();
        const QString png =
            QString(path).replace(QRegularExpression(QStringLiteral("\\.j(p2|2k)$")), QStringLiteral(".png"));
        if (QFile::exists(png)) {
            EXPECT_TRUE(ImagesClose(r.Image, Reference(png), 2, 2)) << card;
        }
        EXPECT_EQ(r.HasAlpha, QByteArray(card).contains("rgba")) << card;
    }
    for (const char* card : {"testcard_cmyk.jp2", "testcard_cmyk16.jp2"}) {
        const TZelImageDecoded r =
            TZelImageCodec::Decode(root + QStringLiteral("kimageformats-testcards/") + QLatin1String(card));
        EXPECT_NE(r.Image.isNull(), r.Error.isEmpty()) << card;
    }
    // Lossless and lossy tiled test cards against their reference.
    const QImage card = Reference(root + QStringLiteral("pillow/test-card.png"));
    EXPECT_TRUE(
        ImagesClose(TZelImageCodec::Decode(root + QStringLiteral("pillow/test-card-lossless.jp2")).Image, card, 1, 0));
    EXPECT_LT(
        MeanDifference(TZelImageCodec::Decode(root + QStringLiteral("pillow/test-card-lossy-tiled.jp2")).Image, card),
        4.0);
    // A size hint takes a smaller resolution level, never below the hint.
    const TZelImageDecoded reduced =
        TZelImageCodec::Decode(root + QStringLiteral("pillow/test-card-lossless.jp2"), QSize(150, 100));
    EXPECT_EQ(reduced.Image.size(), QSize(160, 120)); // 640 x 480 at a quarter
    EXPECT_LT(MeanDifference(reduced.Image, card.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              6.0);
    // The conformance files: sRGB, sYCC, grey, palettes, 12 and 16 bits.
    for (const QString& path :
         Files(root + QStringLiteral("iso-conformance"), {QStringLiteral("*.jp2"), QStringLiteral("*.j2k")})) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path);
        EXPECT_FALSE(r.Image.isNull()) << path.toStdString() << ": " << r.Error.toStdString();
        if (!r.Image.isNull()) {
            EXPECT_EQ(TZelImageCodec::ReadSize(path), r.Image.size()) << path.toStdString();
        }
    }
}

// Every hostile or damaged file gives an image or an error text; the test itself failing to finish (a crash, a
// hang, an allocation the sanitizers or the memory cap stop) is the fault this guards against.
TEST(ZelImageSuites, BrokenFilesNeverCrash)
{
    PLIMSOR_REQUIRE_TESTDATA("broken");
    QStringList paths;
    QDirIterator it(Data(QStringLiteral("broken")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".md")) && !path.contains(QLatin1String("LICENSE")))
            paths << path;
    }
    paths.sort();
    ASSERT_GT(paths.size(), 100);
    int decoded = 0;
    for (const QString& path : paths) {
        const TZelImageDecoded r = TZelImageCodec::Decode(path, QSize(64, 64));
        EXPECT_NE(r.Image.isNull(), r.Error.isEmpty()) << path.toStdString();
        if (!r.Image.isNull()) {
            ++decoded;
            EXPECT_EQ(r.Image.format(), QImage::Format_ARGB32) << path.toStdString();
        }
        QString error;
        const QSize size = TZelImageCodec::ReadSize(path, &error);
        EXPECT_NE(size.isEmpty(), error.isEmpty()) << path.toStdString();
    }
    // Known outcomes: truncated JPEGs give what they hold, with a warning; hostile sizes and cut files fail.
    const TZelImageDecoded truncated = TZelImageCodec::Decode(Data(QStringLiteral("broken/pillow/truncated_jpeg.jpg")));
    EXPECT_FALSE(truncated.Image.isNull()) << truncated.Error.toStdString();
    EXPECT_FALSE(truncated.Warning.isEmpty());
    const TZelImageDecoded bomb = TZelImageCodec::Decode(Data(QStringLiteral("broken/pillow/decompression_bomb.gif")));
    EXPECT_TRUE(bomb.Image.isNull());
    EXPECT_TRUE(TZelImageCodec::Decode(Data(QStringLiteral("broken/gdk-pixbuf-fail/empty-file.tga"))).Image.isNull());
    // A 57-byte PNG declaring a 1 GB chunk is refused before libpng would allocate the chunk.
    QString error;
    EXPECT_EQ(TZelImageCodec::ReadSize(Data(QStringLiteral("broken/libpng-crashers/huge_iTXt_chunk.png")), &error),
              QSize(0, 0));
    EXPECT_TRUE(error.contains(QLatin1String("runs past the end"))) << error.toStdString();
    EXPECT_GT(decoded, 0);
}
