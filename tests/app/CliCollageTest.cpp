/*
 * Runs the command-line "collage" command end to end on photos made in a temporary folder. Before
 * each test the fixture draws six PNG photos. Render puts the command name in front of the test's
 * own arguments, adds --out and --render paths in the same folder, and loads the rendered picture.
 * The tests compare renders with goldens, check stderr for counts and reasons, and check that bad
 * arguments, masks, templates and outputs are refused with the expected exit code.
 */
#include "CliRunner.h"
#include "ImageCompare.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Photos drawn here, so that the pictures are the same on every machine: flat colours with a disc and a bar,
// landscape and portrait, as PNG (no lossy decoding between the test and the golden).
class CollageCli : public ::testing::Test
{
protected:
    // Each test gets its own folder, removed together with the fixture, so no file from one test
    // reaches another.
    QTemporaryDir FDir;
    QStringList FPhotos;

    void SetUp() override
    {
        const QRgb colours[] = {0xFFD04030, 0xFF30A050, 0xFF3050C0, 0xFFE0B020, 0xFF8040A0, 0xFF20A0B0};
        for (int i = 0; i < 6; ++i) {
            // Photos 2 and 5 are portrait, 80 by 120; the other four are landscape, 120 by 80.
            const bool wide = i % 3 != 2;
            QImage photo(wide ? 120 : 80, wide ? 80 : 120, QImage::Format_ARGB32);
            photo.fill(colours[i]);
            QPainter p(&photo);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255));
            // The disc is 30 pixels wide whatever the photo's size, with its corner at 30 percent
            // of the width and height. The dark bar below fills the bottom 12 rows of the left
            // half.
            p.drawEllipse(QRectF(photo.width() * 0.3, photo.height() * 0.3, 30, 30));
            p.setBrush(QColor(20, 20, 20));
            p.drawRect(QRect(0, photo.height() - 12, photo.width() / 2, 12));
            p.end();
            // Every photo lies in the photos subfolder, so a test can pass that folder as its only
            // input.
            const QString file = FDir.filePath(QStringLiteral("photos/p%1.png").arg(i));
            QDir().mkpath(QFileInfo(file).absolutePath());
            // An ASSERT in SetUp stops the test before its body when a photo cannot be saved.
            ASSERT_TRUE(photo.save(file));
            FPhotos << file;
        }
    }
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    // Runs "collage" with AArgs and renders into NAME.png; the picture (null when there is none).
    QImage Render(const QString& AName, QStringList AArgs, TCliResult* AResult = nullptr)
    {
        // The command name must come first. The output paths are added after the caller's
        // arguments, derived from AName, so two renders with different names never overwrite each
        // other.
        AArgs.prepend(QStringLiteral("collage"));
        AArgs << QStringLiteral("--out") << Path(AName + QStringLiteral(".zpj")) << QStringLiteral("--render")
              << Path(AName + QStringLiteral(".png"));
        const TCliResult result = RunCli(AArgs);
        if (AResult)
            *AResult = result;
        // A non-zero exit fails the test, yet the picture is still loaded; it is null when nothing
        // was rendered.
        EXPECT_EQ(result.Code, 0) << result.Err.toStdString();
        return QImage(Path(AName + QStringLiteral(".png")));
    }
    QString Mask(const QString& AName, QSize ASize, const std::function<void(QPainter&)>& ADraw)
    {
        QImage mask(ASize, QImage::Format_ARGB32);
        // The mask starts all white, so only what ADraw paints in black is dark.
        mask.fill(0xFFFFFFFF);
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        ADraw(p);
        p.end();
        const QString file = Path(AName);
        EXPECT_TRUE(mask.save(file));
        return file;
    }
};

} // namespace

TEST_F(CollageCli, GridMatchesGolden)
{
    TCliResult result;
    const QImage page = Render(QStringLiteral("grid"),
                               {Path(QStringLiteral("photos")), QStringLiteral("--grid"), QStringLiteral("4x4"),
                                QStringLiteral("--center"), QStringLiteral("48x48"), QStringLiteral("--margin"),
                                QStringLiteral("2"), QStringLiteral("--spacing"), QStringLiteral("1.5"),
                                QStringLiteral("--border"), QStringLiteral("4:#FFFFF0"), QStringLiteral("--size"),
                                QStringLiteral("400x300px"), QStringLiteral("--background"), QStringLiteral("#335577")},
                               &result);
    // Thirteen places from six photos means some photos fill more than one place.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("13 photo places from 6 photos"))) << result.Err.toStdString();
    EXPECT_TRUE(ImageMatchesGolden(page, QStringLiteral("collage/grid"), 3, 40));
}

TEST_F(CollageCli, MaskWithRandomAnglesMatchesGoldenAndRepeatsWithASeed)
{
    // A heart in a 200 by 150 mask: two overlapping discs on top of a triangle that points down.
    const QString mask = Mask(QStringLiteral("heart.png"), {200, 150}, [](QPainter& p) {
        p.drawEllipse(QRectF(40, 20, 70, 70));
        p.drawEllipse(QRectF(90, 20, 70, 70));
        p.drawPolygon(QPolygonF({QPointF(44, 70), QPointF(156, 70), QPointF(100, 140)}));
    });
    const QStringList args{FPhotos[0], FPhotos[2], FPhotos[4], QStringLiteral("--mask"), mask,
                           QStringLiteral("--cell"), QStringLiteral("8"), QStringLiteral("--rotate"),
                           QStringLiteral("25"), QStringLiteral("--seed"), QStringLiteral("11"),
                           QStringLiteral("--border"), QStringLiteral("3"), QStringLiteral("--size"),
                           QStringLiteral("400x300px"), QStringLiteral("--background"), QStringLiteral("white")};
    // The same arguments with seed 11 are rendered twice under different names, so the second run
    // cannot reuse the first one's files.
    const QImage first = Render(QStringLiteral("mask1"), args);
    const QImage second = Render(QStringLiteral("mask2"), args);
    // Despite the random angles, the fixed seed must give the same picture pixel for pixel.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(ImageMatchesGolden(first, QStringLiteral("collage/mask"), 3, 60));
}

TEST_F(CollageCli, TextMatchesGolden)
{
    TCliResult result;
    const QImage page = Render(QStringLiteral("text"),
                               {Path(QStringLiteral("photos")), QStringLiteral("--text"), QStringLiteral("HI"),
                                QStringLiteral("--font"), QStringLiteral("DejaVu Sans"), QStringLiteral("--cell"),
                                QStringLiteral("4"), QStringLiteral("--seed"), QStringLiteral("5"),
                                QStringLiteral("--size"), QStringLiteral("400x300px"), QStringLiteral("--background"),
                                QStringLiteral("#F0F0F0")},
                               &result);
    // The word and its cell grid are reported on stderr; the golden depends on the DejaVu Sans
    // font named above.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("text \"HI\", 25 x 25 cells"))) << result.Err.toStdString();
    EXPECT_TRUE(ImageMatchesGolden(page, QStringLiteral("collage/text"), 3, 60));
}

TEST_F(CollageCli, MasksWithoutDarkPartsOrAllDark)
{
    struct TCase {
        const char* Name;
        QSize Size;
        bool Black;
        const char* Said;
    };
    // A white mask gives no photos. A black 64 by 48 mask and a single black pixel are both
    // expected to give 100 places.
    for (const TCase& c : {TCase{"white.png", {64, 48}, false, "has no dark part: the collage has no photos"},
                           TCase{"black.png", {64, 48}, true, "100 photo places"},
                           TCase{"dot.png", {1, 1}, true, "100 photo places"}}) {
        SCOPED_TRACE(c.Name);
        const QString mask = Mask(QLatin1String(c.Name), c.Size, [&](QPainter& p) {
            if (c.Black)
                p.drawRect(QRect(QPoint(), c.Size));
        });
        TCliResult result;
        // Every case renders under the name "m", overwriting the previous one. Render still
        // expects exit 0, so even the white mask must succeed.
        Render(QStringLiteral("m"),
               {FPhotos[0], QStringLiteral("--mask"), mask, QStringLiteral("--cell"), QStringLiteral("10"),
                QStringLiteral("--size"), QStringLiteral("200x150px")},
               &result);
        EXPECT_TRUE(result.Err.contains(QLatin1String(c.Said))) << result.Err.toStdString();
    }
}

TEST_F(CollageCli, BadInputIsRefusedWithItsReason)
{
    QDir().mkpath(Path(QStringLiteral("empty")));
    // A real 20000 x 20000 mask: one-bit grey, white, deflated row by row (a few hundred kilobytes).
    const auto chunk = [](const QByteArray& AType, const QByteArray& AData) {
        // A PNG chunk is the data's length in big-endian order, the type and the data, then a
        // big-endian CRC-32 over the type and data.
        QByteArray body = AType + AData, out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((AData.size() >> shift) & 0xFF);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
        out += body;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((crc >> shift) & 0xFF);
        return out;
    };
    const int side = 20000;
    QByteArray idat;
    {
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, 1), Z_OK);
        // Each row is a filter byte of 0 followed by side / 8 bytes of set bits: 20000 / 8 = 2500,
        // so 2501 bytes a row.
        QByteArray row(1 + side / 8, char(0xFF));
        row[0] = 0;
        QByteArray buffer(1 << 16, 0);
        // The loop runs side + 1 times: the extra pass feeds no input and calls Z_FINISH to end
        // the stream.
        for (int y = 0; y <= side; ++y) {
            const bool last = y == side;
            z.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
            z.avail_in = last ? 0 : uInt(row.size());
            // Output is drained in 64 KiB pieces for as long as deflate fills the whole buffer; a
            // buffer left part-empty means it has nothing more for now.
            do {
                z.next_out = reinterpret_cast<Bytef*>(buffer.data());
                z.avail_out = uInt(buffer.size());
                deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                idat.append(buffer.constData(), buffer.size() - int(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    const QByteArray ihdr("\0\0\x4e\x20\0\0\x4e\x20\x01\0\0\0\0", 13);
    const QByteArray huge = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
                            chunk("IEND", QByteArray());
    // The file takes little room on disk, but its pixel size is what the "too large" case is
    // refused for.
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("huge.png")), huge));
    // One template is cut off inside a tag, and the other is well formed but has a different root
    // element; both must be refused.
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("damaged.son")), "<?xml version=\"1.0\"?><CollageGridGenerate><La"));
    ASSERT_TRUE(WriteAll(Path(QStringLiteral("other.son")), "<?xml version=\"1.0\"?><Other/>"));
    const QString out = Path(QStringLiteral("out.zpj"));
    struct TCase {
        QStringList Args;
        int Code;
        const char* Said;
    };
    const QString photo = FPhotos[0];
    // The cases expect exit 1 for wrong or conflicting arguments, 2 for input that cannot be used,
    // and 3 when the output cannot be written.
    for (const TCase& c : {
             TCase{{Path(QStringLiteral("empty")), QStringLiteral("--out"), out}, 2, "holds no photos"},
             TCase{{Path(QStringLiteral("nothing")), QStringLiteral("--out"), out}, 2, "no such photo or folder"},
             TCase{{photo}, 1, "collage needs --out"},
             TCase{{photo, QStringLiteral("--out"), Path(QStringLiteral("x.jpg"))}, 1, "project file"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--grid"), QStringLiteral("0x3")}, 1, "--grid"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--grid"), QStringLiteral("1000000000x2")},
                   1, "--grid"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--text"), QString()}, 1, "needs a word"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--text"), QString(500, QLatin1Char('A'))},
                   1, "at most 100"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--mask"), Path(QStringLiteral("huge.png"))},
                   2, "too large"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--mask"), Path(QStringLiteral("none.png"))},
                   2, "cannot use the mask"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--template"),
                    Path(QStringLiteral("damaged.son"))},
                   2, "refused"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--template"), Path(QStringLiteral("other.son"))},
                   2, "refused"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--mask"), photo, QStringLiteral("--text"),
                    QStringLiteral("A")},
                   1, "exclude each other"},
             TCase{{photo, QStringLiteral("--out"), out, QStringLiteral("--background"), QStringLiteral("#12")}, 2,
                   "neither a colour nor a picture"},
             // Below a file, where no folder can be made.
             TCase{{photo, QStringLiteral("--out"), photo + QStringLiteral("/out.zpj")}, 3, "cannot write"},
         }) {
        // The trace is cut to 200 characters because one case passes a word of 500 letters.
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).left(200).toStdString());
        // RunCli is called directly, not Render, so no --render path is added and a non-zero exit
        // is not reported as a failure.
        const TCliResult result = RunCli(QStringList{QStringLiteral("collage")} + c.Args);
        EXPECT_EQ(result.Code, c.Code) << result.Err.toStdString();
        EXPECT_TRUE(result.Err.contains(QLatin1String(c.Said))) << result.Err.toStdString();
    }
}

TEST_F(CollageCli, UnreadableAndHostilePhotosGetPlaceholdersAndAreNamed)
{
    const QString broken = TestDataDir() + QStringLiteral("/broken");
    // The hostile images come from the test data folder; without it, the test is skipped rather
    // than failed.
    if (!QFileInfo(broken).isDir())
        GTEST_SKIP() << "no hostile images at " << broken.toStdString();
    QStringList hostile;
    // Top-level files are all taken except the .md notes.
    for (const QFileInfo& f : QDir(broken).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (f.suffix() != QLatin1String("md"))
            hostile << f.absoluteFilePath();
    for (const QFileInfo& d : QDir(broken).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QFileInfo& f : QDir(d.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name))
            if (hostile.size() < 40 && f.size() < 4'000'000)
                hostile << f.absoluteFilePath();
    ASSERT_FALSE(hostile.isEmpty());
    const TCliResult result =
        RunCli(QStringList{QStringLiteral("collage"), FPhotos[0]} + hostile +
                   QStringList{QStringLiteral("--grid"), QStringLiteral("8x6"), QStringLiteral("--size"),
                               QStringLiteral("400x300px"), QStringLiteral("--out"), Path(QStringLiteral("h.zpj")),
                               QStringLiteral("--render"), Path(QStringLiteral("h.png"))},
               300000);
    // Bad input, said per photo, yet the project and its picture are written.
    EXPECT_EQ(result.Code, 2) << result.Err.toStdString();
    // Each unreadable photo is named on stderr, and its places show a placeholder instead of
    // stopping the collage.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("its places show a placeholder"))) << result.Err.toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("h.zpj"))).size() > 0);
    // The picture still has the full 400 by 300 size that --size asked for.
    EXPECT_EQ(QImage(Path(QStringLiteral("h.png"))).size(), QSize(400, 300));
}
