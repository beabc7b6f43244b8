#include "CliRunner.h"
#include "TestBmp.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

TCliResult Filter(const QStringList& AArgs)
{
    return RunCli(QStringList{QStringLiteral("filter")} + AArgs);
}

// A copy of AFrom with one byte two thirds in flipped.
bool WriteDamagedCopy(const QString& AFrom, const QString& ATo)
{
    QFile in(AFrom), out(ATo);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray damaged = in.readAll();
    damaged[damaged.size() * 2 / 3] = char(damaged[damaged.size() * 2 / 3] ^ 0x5A);
    return out.write(damaged) == damaged.size();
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

// Lists of pixel-by-pixel filters run band by band while the picture is still being decoded; the result must be
// the file the whole-picture path writes (forced here by adding a blur of radius 0, which changes nothing but
// needs the whole picture). A file damaged two thirds in fails as unreadable and leaves no output.
TEST(PlimsorCliFilter, BandsFilteredWhileDecodingGiveTheWholePicturesResult)
{
    QTemporaryDir dir;
    QImage picture(701, 503, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3) & 0xFF, 255));
    const QString jpg = dir.filePath(QStringLiteral("in.jpg")), png = dir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(picture.save(jpg, "JPEG", 90));
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QStringList list = {QStringLiteral("--filter"), QStringLiteral("NegativeFilter"), QStringLiteral("--filter"),
                              QStringLiteral("HSLCorrectFilter:Hue=30,Saturation=20")};
    const QStringList whole = {QStringLiteral("--filter"), QStringLiteral("GausianBlurFilter:Radius=0")};
    auto bytes = [](const QString& APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QString& in : {jpg, png})
        for (const char* ext : {"jpg", "png", "bmp"}) {
            const QString banded = dir.filePath(QStringLiteral("banded.") + QLatin1String(ext));
            const QString full = dir.filePath(QStringLiteral("full.") + QLatin1String(ext));
            TCliResult r = Filter(QStringList{in, banded} + list);
            ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
            r = Filter(QStringList{in, full} + list + whole);
            ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
            EXPECT_FALSE(bytes(banded).isEmpty());
            EXPECT_EQ(bytes(banded), bytes(full)) << QFileInfo(in).fileName().toStdString() << " → " << ext;
        }
    const QString bad = dir.filePath(QStringLiteral("bad.png")), out = dir.filePath(QStringLiteral("bad-out.png"));
    ASSERT_TRUE(WriteDamagedCopy(png, bad));
    const TCliResult r = Filter(QStringList{bad, out} + list);
    EXPECT_EQ(r.Code, 2) << r.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A blur among pixel-by-pixel filters, written as JPEG or PNG, runs through windows of rows (far fewer than the
// picture's); the file must be the one the whole-picture path writes (forced by a second blur of radius 0, which
// changes nothing but is not taken through windows). Damage two thirds into the input fails as unreadable and leaves
// no output even though the first rows were already written out.
TEST(PlimsorCliFilter, BlurThroughWindowsGivesTheWholePicturesResult)
{
    QTemporaryDir dir;
    QImage picture(701, 503, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3) & 0xFF, (x + y) & 0xFF));
    const QString jpg = dir.filePath(QStringLiteral("in.jpg")), png = dir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(picture.save(jpg, "JPEG", 90));
    ASSERT_TRUE(picture.save(png, "PNG"));
    auto f = [](const char* AItem) { return QStringList{QStringLiteral("--filter"), QLatin1String(AItem)}; };
    // A radius of 1 of the half perimeter is 24 pixels here; 3 is 72 (a window of 274 rows of 503).
    const std::vector<QStringList> lists = {
        f("GausianBlurFilter:Radius=1"), f("GausianBlurFilter:Radius=3"),
        f("NegativeFilter") + f("GausianBlurFilter:Radius=0,2") + f("HSLCorrectFilter:Hue=30,Saturation=20"),
        f("GausianBlurFilter:Enable=0,Radius=2") + f("LightnessFilter:Amount=40") + f("GausianBlurFilter:Radius=1")};
    const QStringList whole = f("GausianBlurFilter:Radius=0");
    auto bytes = [](const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QStringList& list : lists)
        for (const QString& in : {jpg, png})
            for (const char* ext : {"jpg", "png"}) {
                SCOPED_TRACE(list.join(u' ').toStdString() + " " + QFileInfo(in).fileName().toStdString() + " → " + ext);
                const QString windowed = dir.filePath(QStringLiteral("windowed.") + QLatin1String(ext));
                const QString full = dir.filePath(QStringLiteral("full.") + QLatin1String(ext));
                TCliResult r = Filter(QStringList{in, windowed} + list);
                ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
                EXPECT_TRUE(r.Out.contains(QStringLiteral("701 x 503"))) << r.Out.toStdString();
                r = Filter(QStringList{in, full} + list + whole);
                ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
                EXPECT_FALSE(bytes(windowed).isEmpty());
                EXPECT_EQ(bytes(windowed), bytes(full));
            }
    const QString bad = dir.filePath(QStringLiteral("bad.png")), out = dir.filePath(QStringLiteral("bad-out.jpg"));
    ASSERT_TRUE(WriteDamagedCopy(png, bad));
    const TCliResult r = Filter(QStringList{bad, out} + lists[0]);
    EXPECT_EQ(r.Code, 2) << r.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}
