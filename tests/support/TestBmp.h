#pragma once

// Tiny BMP files for end-to-end tests of the command-line tool: the simplest pictures a test can write and read
// without going through the codecs under test.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Pixels as 0xAARRGGBB, row by row from the top.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Data;

    uint32_t At(int AX, int AY) const { return Data[size_t(AY) * size_t(Width) + size_t(AX)]; }
};

inline void Put32(QByteArray& AOut, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut.append(char(AValue >> (8 * i)));
}

inline uint32_t Get32(const QByteArray& AIn, int AAt)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(AIn[AAt + i])) << (8 * i);
    return v;
}

// A 24-bit bottom-up BMP: the simplest input a test can write without an image library.
inline bool WriteBmp(const QString& APath, int AWidth, int AHeight, const std::function<uint32_t(int, int)>& APixel)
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
inline TPixels ReadBmp(const QString& APath)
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
