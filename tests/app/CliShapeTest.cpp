// plimsor-cli shape render: a shape file drawn into a PNG, read back through the program as a BMP.
#include "CliRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels as 0xAARRGGBB, row by row from the top; At reads index y × Width + x, with size_t so the
// product cannot overflow int. A failed read leaves it 0 × 0 and empty.
struct TShapePixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Data;
    uint32_t At(int AX, int AY) const { return Data[size_t(AY) * size_t(Width) + size_t(AX)]; }
};

// Little-endian 32-bit read: bytes 3C 00 00 00 give 60; the uint8_t cast stops bytes of 0x80 and
// up from sign-extending.
uint32_t Le32(const QByteArray& AIn, int AAt)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(AIn[AAt + i])) << (8 * i);
    return v;
}

// The 32-bit bottom-up BMPs plimsor-cli writes for pictures with alpha.
TShapePixels ReadBmp32(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray in = f.readAll();
    // 54 bytes is the BMP file header plus the info header; offset 28 holds bits per pixel, 18 and
    // 22 the width and height, and 10 the start of the pixel data.
    if (in.size() < 54 || !in.startsWith("BM") || uint8_t(in[28]) != 32)
        return {};
    TShapePixels p;
    p.Width = int(Le32(in, 18));
    p.Height = int(Le32(in, 22));
    const int offset = int(Le32(in, 10));
    // Returns empty unless the file holds Width × Height four-byte pixels after the data offset.
    if (in.size() < offset + p.Width * 4 * p.Height)
        return {};
    // BMP rows are stored bottom-up, so row y of the result comes from file row Height − 1 − y;
    // the B, G, R, A bytes read little-endian give 0xAARRGGBB.
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            p.Data.push_back(Le32(in, offset + ((p.Height - 1 - y) * p.Width + x) * 4));
    return p;
}

bool WriteText(const QString& APath, const QByteArray& AText)
{
    QFile f(APath);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(AText) == AText.size();
}

} // namespace

TEST(CliShape, RendersAShapeFile)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("Rect.son.txt"), son = dir.filePath("Rect.son");
    // A green rectangle with a red contour of length 5, built into a shape file, rendered to PNG
    // at 60 × 40 and converted to BMP so its pixels can be read back.
    ASSERT_TRUE(WriteText(text, "TGR32_Shape\n"
                                "  Builder\n"
                                "    TGR32_RectangleShape\n"
                                "  FillSolid = $FF00FF00\n"
                                "  ContureColor = $FFFF0000\n"
                                "  ContureLength = 5\n"));
    ASSERT_EQ(RunCli({"son", "build", text, son}).Code, 0);
    const QString png = dir.filePath("out.png"), bmp = dir.filePath("out.bmp");
    const TCliResult r = RunCli({"shape", "render", son, png, "--size", "60x40"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    ASSERT_EQ(RunCli({"image", "convert", png, bmp}).Code, 0);
    const TShapePixels p = ReadBmp32(bmp);
    ASSERT_EQ(p.Width, 60);
    ASSERT_EQ(p.Height, 40);
    EXPECT_EQ(p.At(30, 20), 0xFF00FF00u); // inside
    EXPECT_EQ(p.At(1, 20), 0xFFFF0000u);  // contour band, w = 5 × (60 + 80) / 100 = 7
    // Two pixels above the bottom edge, inside the 7-pixel contour band.
    EXPECT_EQ(p.At(30, 38), 0xFFFF0000u);
}

TEST(CliShape, ShippedShapesRender)
{
    const QString data = BinDir() + QStringLiteral("/Data/LayerShape/");
    QTemporaryDir dir;
    // Each shipped shape renders at the default size; all write the same s.png, and only the exit
    // code is checked.
    for (const char* name : {"Star", "Ellipse", "Heart", "RoundedRectangle"}) {
        const TCliResult r =
            RunCli({"shape", "render", data + name + QStringLiteral(".son"), dir.filePath(QStringLiteral("s.png"))});
        EXPECT_EQ(r.Code, 0) << name << ": " << r.Err.toStdString();
    }
}

TEST(CliShape, WrongUsageAndBadInput)
{
    QTemporaryDir dir;
    const QString notShape = dir.filePath("x.son");
    // A valid tag tree whose root is Gradient, not a shape.
    ASSERT_TRUE(WriteText(dir.filePath("x.son.txt"), "Gradient\n  Style = 1\n"));
    ASSERT_EQ(RunCli({"son", "build", dir.filePath("x.son.txt"), notShape}).Code, 0);
    const struct {
        QStringList Args;
        int Code;
    } cases[] = {
        {{"shape"}, 1},
        {{"shape", "paint", notShape, "o.png"}, 1},
        {{"shape", "render", notShape}, 1},
        {{"shape", "render", notShape, dir.filePath("o.jpg")}, 1},
        {{"shape", "render", notShape, dir.filePath("o.png"), "--size", "0x5"}, 1},
        {{"shape", "render", dir.filePath("missing.son"), dir.filePath("o.png")}, 2},
        {{"shape", "render", notShape, dir.filePath("o.png")}, 2},
        {{"shape", "--help"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunCli(c.Args).Code, c.Code) << c.Args.join(' ').toStdString();
}
