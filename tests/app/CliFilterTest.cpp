#include "CliRunner.h"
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

// Pixels as 0xAARRGGBB, row by row from the top.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Data;

    uint32_t At(int AX, int AY) const { return Data[size_t(AY) * size_t(Width) + size_t(AX)]; }
};

void Put32(QByteArray& AOut, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut.append(char(AValue >> (8 * i)));
}

uint32_t Get32(const QByteArray& AIn, int AAt)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(AIn[AAt + i])) << (8 * i);
    return v;
}

// A 24-bit bottom-up BMP: the simplest input a test can write without an image library.
bool WriteBmp(const QString& APath, int AWidth, int AHeight, const std::function<uint32_t(int, int)>& APixel)
{
    const int row = (AWidth * 3 + 3) / 4 * 4;
    QByteArray out("BM");
    Put32(out, uint32_t(54 + row * AHeight));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(AWidth));
    Put32(out, uint32_t(AHeight));
    out.append(char(1)).append(char(0)).append(char(24)).append(char(0));
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = AHeight - 1; y >= 0; --y) {
        QByteArray line(row, '\0');
        for (int x = 0; x < AWidth; ++x) {
            const uint32_t p = APixel(x, y);
            line[x * 3] = char(p);
            line[x * 3 + 1] = char(p >> 8);
            line[x * 3 + 2] = char(p >> 16);
        }
        out.append(line);
    }
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// Reads the BMPs plimsor-cli writes: 24-bit, or 32-bit with alpha, bottom-up.
TPixels ReadBmp(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray in = f.readAll();
    if (in.size() < 54 || !in.startsWith("BM"))
        return {};
    TPixels p;
    p.Width = int(Get32(in, 18));
    p.Height = int(Get32(in, 22));
    const int bits = uint8_t(in[28]);
    const int bytes = bits / 8;
    const int row = (p.Width * bytes + 3) / 4 * 4;
    const int offset = int(Get32(in, 10));
    if ((bits != 24 && bits != 32) || in.size() < offset + row * p.Height)
        return {};
    for (int y = 0; y < p.Height; ++y) {
        const char* line = in.constData() + offset + (p.Height - 1 - y) * row;
        for (int x = 0; x < p.Width; ++x) {
            const uint8_t* q = reinterpret_cast<const uint8_t*>(line + x * bytes);
            p.Data.push_back(uint32_t(bytes == 4 ? q[3] : 255) << 24 | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 |
                             q[0]);
        }
    }
    return p;
}

TCliResult Filter(const QStringList& AArgs)
{
    return RunCli(QStringList{QStringLiteral("filter")} + AArgs);
}

} // namespace

TEST(PlimsorCliFilter, RunsAFilterListInOrder)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bmp")), out = dir.filePath(QStringLiteral("out.bmp"));
    // (200, 100, 50) and (10, 20, 30).
    ASSERT_TRUE(WriteBmp(in, 2, 1, [](int AX, int) { return AX == 0 ? 0xFFC86432u : 0xFF0A141Eu; }));
    // Lightness 100 then negative: 200 → 221 → 34, 100 → 160 → 95, 50 → 130 → 125;
    // 10 → 106 → 149, 20 → 112 → 143, 30 → 118 → 137.
    TCliResult r = Filter({in, out, QStringLiteral("--filter"), QStringLiteral("GammaFilter:Gamma=1,0,Caption=a"),
                           QStringLiteral("--filter"), QStringLiteral("LightnessFilter:Amount=100"),
                           QStringLiteral("--filter"), QStringLiteral("TGR32_NegativeFilter")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("2 x 1, 3 filters"))) << r.Out.toStdString();
    TPixels p = ReadBmp(out);
    ASSERT_EQ(p.Data.size(), 2u);
    EXPECT_EQ(p.At(0, 0) & 0xFFFFFFu, 0x225F7Du);
    EXPECT_EQ(p.At(1, 0) & 0xFFFFFFu, 0x958F89u);

    // A preset file comes first; the same filter given twice runs twice.
    const QString preset = dir.filePath(QStringLiteral("p.son.txt"));
    {
        QFile f(preset);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TGR32_FilterCollection\n  TGR32_GrayScaleFilter\n    Enable = 1\n");
    }
    const QString presetSon = dir.filePath(QStringLiteral("p.son"));
    ASSERT_EQ(RunCli({QStringLiteral("son"), QStringLiteral("build"), preset, presetSon}).Code, 0);
    r = Filter(
        {in, out, QStringLiteral("--preset"), presetSon, QStringLiteral("--filter"), QStringLiteral("NegativeFilter")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    p = ReadBmp(out);
    // Grey of (200, 100, 50) = 60 + 59 + 5.5 = 124.5 → 124, negative 131.
    EXPECT_EQ(p.At(0, 0) & 0xFFFFFFu, 0x838383u);
}

TEST(PlimsorCliFilter, RejectsWrongUsage)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bmp")), out = dir.filePath(QStringLiteral("out.bmp"));
    ASSERT_TRUE(WriteBmp(in, 2, 2, [](int, int) { return 0xFF808080u; }));
    struct Case {
        QStringList Args;
        int Code;
        const char* Says;
    } cases[] = {
        {{in, out}, 1, "--filter"},
        {{in, out, QStringLiteral("--filter"), QStringLiteral("NoSuchFilter")}, 1, "unknown filter"},
        {{in, out, QStringLiteral("--filter"), QStringLiteral("GammaFilter:Gama=2")}, 1, "Gamma"},
        {{in, out, QStringLiteral("--filter"), QStringLiteral("LightnessFilter:Amount=x")}, 1, ""},
        {{dir.filePath(QStringLiteral("none.bmp")), out, QStringLiteral("--filter"), QStringLiteral("NegativeFilter")},
         2,
         ""},
        {{in, dir.filePath(QStringLiteral("out.xyz")), QStringLiteral("--filter"), QStringLiteral("NegativeFilter")},
         1,
         ""},
        {{in, out, QStringLiteral("--preset"), in}, 2, "no filter list"},
    };
    for (const Case& c : cases) {
        const TCliResult r = Filter(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(u' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Says))) << r.Err.toStdString();
    }
    // A list file whose integer is no number ends the reading with an error, not a crash.
    const QString text = dir.filePath(QStringLiteral("bad.son.txt")), bad = dir.filePath(QStringLiteral("bad.son"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TGR32_FilterCollection\n  TGR32_LightnessFilter\n    Amount = much\n");
    }
    ASSERT_EQ(RunCli({QStringLiteral("son"), QStringLiteral("build"), text, bad}).Code, 0);
    EXPECT_EQ(Filter({in, out, QStringLiteral("--preset"), bad}).Code, 2);

    const TCliResult help = Filter({QStringLiteral("--help")});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("GausianBlurFilter: Radius KernelSize")));
}
