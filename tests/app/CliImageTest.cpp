/*
 * Runs plimsor-cli's image convert on BMP inputs made by the test and checks each output format by
 * its first bytes and by converting it back to BMP to see that the two coloured halves stay in
 * place. Further checks cover --size with --fit, the size kept without --size, --quality making a
 * smaller JPEG, and photos being shown upright. Wrong usage must exit 1, an unreadable input 2 and
 * an unwritable output 3, each naming the problem on stderr with nothing on stdout and no file
 * written. Helpers compare decoded pixels, read a file's first bytes and put the subcommand before
 * the arguments.
 */
#include "CliRunner.h"
#include "TestBmp.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Averages the absolute difference of the three low bytes of every pixel, so the result runs from
// 0 to 255; one pixel 0x101010 against 0x000000 gives (16 + 16 + 16) / 3 = 16. Differing sizes or
// no pixels give 255, which fails any lower limit.
double MeanDifference(const TPixels& AA, const TPixels& AB)
{
    if (AA.Width != AB.Width || AA.Height != AB.Height || AA.Data.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < AA.Data.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(int((AA.Data[i] >> shift) & 0xFF) - int((AB.Data[i] >> shift) & 0xFF));
    return sum / (3.0 * double(AA.Data.size()));
}

QByteArray Head(const QString& APath, int ACount)
{
    QFile f(APath);
    // A file that can't be opened yields an empty array, which fails a comparison with a non-empty
    // signature.
    return f.open(QIODevice::ReadOnly) ? f.read(ACount) : QByteArray();
}

TCliResult Convert(QStringList AArgs)
{
    // Prepended in reverse, so the arguments become image convert followed by AArgs.
    AArgs.prepend(QStringLiteral("convert"));
    AArgs.prepend(QStringLiteral("image"));
    return RunCli(AArgs);
}

} // namespace

TEST(PlimsorCliImage, ConvertsToEveryFormatAndSize)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bmp"));
    // Left half red, right half blue, 64 x 32.
    ASSERT_TRUE(WriteBmp(in, 64, 32, [](int AX, int) { return AX < 32 ? 0xFFE01010u : 0xFF1010E0u; }));

    const struct {
        const char* Name;
        QByteArray Magic;
    } outputs[] = {
        {"out.jpg", "\xFF\xD8\xFF"},  {"out.png", "\x89PNG"}, {"out.bmp", "BM"},
        {"out.tif", "II*"},           {"out.gif", "GIF89a"},  {"out.tga", "\0\0\x0A"},
        {"out.mask", "\xFF\xD8\xFF"},
    };
    for (const auto& o : outputs) {
        const QString out = dir.filePath(QLatin1String(o.Name));
        const TCliResult r = Convert({in, out, QStringLiteral("--size"), QStringLiteral("32x16")});
        ASSERT_EQ(r.Code, 0) << o.Name << ": " << r.Err.toStdString();
        // Exactly one line on stdout: the output path and its new size.
        EXPECT_EQ(r.Out, out + QStringLiteral(": 32 x 16\n"));
        EXPECT_TRUE(Head(out, int(o.Magic.size())) == o.Magic) << o.Name;
        // Read back through the program itself, as a BMP: the halves stay where they were.
        const QString back = dir.filePath(QLatin1String(o.Name) + QStringLiteral(".bmp"));
        ASSERT_EQ(Convert({out, back}).Code, 0) << o.Name;
        const TPixels p = ReadBmp(back);
        ASSERT_EQ(p.Width, 32) << o.Name;
        ASSERT_EQ(p.Height, 16) << o.Name;
        // At half size the split lies at x = 16; (4, 8) is well inside the left half and (28, 8)
        // inside the right, past any blending at the edge.
        EXPECT_GT((p.At(4, 8) >> 16) & 0xFF, 0xB0u) << o.Name << " left is red";
        EXPECT_GT(p.At(28, 8) & 0xFF, 0xB0u) << o.Name << " right is blue";
    }

    // --fit keeps the proportions inside the box; without --size the size stays.
    const QString fit = dir.filePath(QStringLiteral("fit.png"));
    TCliResult r = Convert({in, fit, QStringLiteral("--size"), QStringLiteral("100x100"), QStringLiteral("--fit")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // 64 x 32 fitted into 100 x 100 is scaled by 100 / 64, giving 100 x 50.
    EXPECT_EQ(r.Out, fit + QStringLiteral(": 100 x 50\n"));
    r = Convert({in, dir.filePath(QStringLiteral("same.png"))});
    EXPECT_TRUE(r.Out.endsWith(QStringLiteral(": 64 x 32\n"))) << r.Out.toStdString();

    // --quality reaches the JPEG encoder.
    const QString low = dir.filePath(QStringLiteral("low.jpg")), high = dir.filePath(QStringLiteral("high.jpg"));
    // A noisy 200 x 200 picture, so the quality setting changes the JPEG size a lot; low must be
    // less than half of high.
    ASSERT_TRUE(WriteBmp(in, 200, 200,
                         [](int AX, int AY) { return 0xFF000000u | uint32_t(AX * 37 ^ AY * 91) * 2654435761u >> 8; }));
    ASSERT_EQ(Convert({in, low, QStringLiteral("--quality"), QStringLiteral("10")}).Code, 0);
    ASSERT_EQ(Convert({in, high, QStringLiteral("--quality"), QStringLiteral("95")}).Code, 0);
    EXPECT_LT(QFileInfo(low).size() * 2, QFileInfo(high).size());
}

TEST(PlimsorCliImage, PhotosComeOutUprightAndSmall)
{
    PLIMSOR_REQUIRE_TESTDATA("exif-orientation");
    QTemporaryDir dir;
    const QString folder = TestDataDir() + QStringLiteral("/exif-orientation/");
    std::vector<TPixels> shown;
    for (const char* name : {"Landscape_1.jpg", "Landscape_6.jpg", "Landscape_7.jpg", "Portrait_8.jpg"}) {
        const QString out = dir.filePath(QLatin1String(name) + QStringLiteral(".bmp"));
        const TCliResult r = Convert({folder + QLatin1String(name), out, QStringLiteral("--size"),
                                      QStringLiteral("300x300"), QStringLiteral("--fit")});
        ASSERT_EQ(r.Code, 0) << name << ": " << r.Err.toStdString();
        shown.push_back(ReadBmp(out));
    }
    // Landscapes fit the 300 x 300 box as 300 x 200 and the portrait as 200 x 300.
    EXPECT_EQ(shown[0].Width, 300);
    EXPECT_EQ(shown[0].Height, 200);
    EXPECT_EQ(shown[3].Width, 200);
    EXPECT_EQ(shown[3].Height, 300);
    // The turned and mirrored files show what orientation 1 shows (their drawn digits differ a little).
    EXPECT_LT(MeanDifference(shown[1], shown[0]), 10.0);
    EXPECT_LT(MeanDifference(shown[2], shown[0]), 10.0);
}

TEST(PlimsorCliImage, WrongUsageAndBadFiles)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bmp"));
    ASSERT_TRUE(WriteBmp(in, 8, 8, [](int, int) { return 0xFF808080u; }));
    const QString out = dir.filePath(QStringLiteral("out.png"));

    const TCliResult help = RunCli({QStringLiteral("image"), QStringLiteral("--help")});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("image convert IN OUT")));
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).Out.contains(QStringLiteral("image convert")));

    const struct {
        QStringList Args;
        int Code;
        const char* Says;
    } cases[] = {
        {{QStringLiteral("image")}, 1, "Usage"},
        {{QStringLiteral("image"), QStringLiteral("shrink"), in, out}, 1, "unknown image command"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in}, 1, "IN and OUT"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--size"), QStringLiteral("0x5")},
         1,
         "--size"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--size"),
          QStringLiteral("70000x5")},
         1,
         "--size"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--size")}, 1, "needs a value"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--fit")},
         1,
         "--fit needs --size"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--quality"),
          QStringLiteral("0")},
         1,
         "--quality"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, out, QStringLiteral("--sharpen")},
         1,
         "unknown option"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, dir.filePath(QStringLiteral("out.xyz"))},
         1,
         "out.xyz"},
        {{QStringLiteral("image"), QStringLiteral("convert"), dir.filePath(QStringLiteral("missing.jpg")), out},
         2,
         "missing.jpg"},
        {{QStringLiteral("image"), QStringLiteral("convert"), dir.filePath(QStringLiteral("blocker")), out},
         2,
         "blocker"},
        {{QStringLiteral("image"), QStringLiteral("convert"), in, dir.filePath(QStringLiteral("blocker/out.png"))},
         3,
         "out.png"},
    };
    {
        // The blocker file is made before the cases run; it is both an input that is no picture
        // and a regular file where the output folder would go.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not an image, and not a folder");
    }
    for (const auto& c : cases) {
        const TCliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(u' ').toStdString() << ": " << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QLatin1String(c.Says)))
            << c.Args.join(u' ').toStdString() << ": " << r.Err.toStdString();
        // A failed run must print nothing on stdout.
        EXPECT_TRUE(r.Out.isEmpty()) << c.Args.join(u' ').toStdString();
    }
    // Nothing was written by the failed runs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("blocker"), QStringLiteral("in.bmp")}));
}
