/*
 * Writes a QImage as a BMP file to a QIODevice. The image is converted to ARGB32, and the padded
 * row size and total file size are worked out first. The headers are built in memory and written
 * in one call: the 14-byte file header, then a 40-byte info header, or a 108-byte V4 header with
 * channel masks when alpha is kept. Pixel rows follow, from the bottom up.
 */
#include "TZelImageBmp.h"

#include <QIODevice>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t KFileHeaderSize = 14;
constexpr uint32_t KInfoHeaderSize = 40;
constexpr uint32_t KV4HeaderSize = 108;
constexpr uint32_t KBiRgb = 0;
constexpr uint32_t KBiBitfields = 3;
constexpr uint32_t KPixelsPerMetre = 2835; // 72 dpi
constexpr uint32_t KSrgb = 0x73524742;     // 'sRGB'

// Little-endian: the low byte goes first.
void Put16(std::vector<uint8_t>& AOut, uint32_t AValue)
{
    AOut.push_back(uint8_t(AValue));
    AOut.push_back(uint8_t(AValue >> 8));
}
void Put32(std::vector<uint8_t>& AOut, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut.push_back(uint8_t(AValue >> (8 * i)));
}

} // namespace

bool TZelImageBmp::Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError)
{
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = QStringLiteral("BMP: ") + AText;
        return false;
    };
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1)
        return fail(QStringLiteral("the image is empty"));
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    const uint32_t bytes = AHasAlpha ? 4 : 3;
    // Rows are padded to a multiple of 4 bytes; e.g. width 5 at 3 bytes gives 15, rounded to 16.
    const uint64_t rowSize = (uint64_t(w) * bytes + 3) / 4 * 4;
    const uint32_t headerSize = KFileHeaderSize + (AHasAlpha ? KV4HeaderSize : KInfoHeaderSize);
    const uint64_t fileSize = headerSize + rowSize * h;
    // The BMP size field is 32 bits, so larger files cannot be described.
    if (fileSize > 0xFFFFFFFFu)
        return fail(QStringLiteral("the image is too large for a BMP file"));

    std::vector<uint8_t> head;
    head.reserve(headerSize);
    head.push_back('B');
    head.push_back('M');
    Put32(head, uint32_t(fileSize));
    Put32(head, 0);
    // The pixel offset equals the header size because no palette is written.
    Put32(head, headerSize);
    Put32(head, AHasAlpha ? KV4HeaderSize : KInfoHeaderSize);
    Put32(head, w);
    Put32(head, h); // positive: bottom-up
    Put16(head, 1);
    Put16(head, bytes * 8);
    Put32(head, AHasAlpha ? KBiBitfields : KBiRgb);
    Put32(head, uint32_t(rowSize * h));
    Put32(head, KPixelsPerMetre);
    Put32(head, KPixelsPerMetre);
    // Palette colour count and important colours are zero: there is no palette.
    Put32(head, 0);
    Put32(head, 0);
    if (AHasAlpha) {
        Put32(head, 0x00FF0000); // red mask
        Put32(head, 0x0000FF00);
        Put32(head, 0x000000FF);
        Put32(head, 0xFF000000); // alpha mask
        Put32(head, KSrgb);
        for (int i = 0; i < 9 + 3; ++i) // endpoints and gamma, unused with sRGB
            Put32(head, 0);
    }
    if (AOut.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) != qint64(head.size()))
        return fail(QStringLiteral("cannot write: ") + AOut.errorString());

    // Zero-filled once, so the padding bytes past w * bytes stay zero in every row.
    std::vector<uint8_t> row(size_t(rowSize), 0);
    // The last scan line goes first, matching the positive height in the header.
    for (int y = int(h) - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* q = row.data();
        for (uint32_t x = 0; x < w; ++x) {
            *q++ = uint8_t(qBlue(line[x]));
            *q++ = uint8_t(qGreen(line[x]));
            *q++ = uint8_t(qRed(line[x]));
            if (AHasAlpha)
                *q++ = uint8_t(qAlpha(line[x]));
        }
        if (AOut.write(reinterpret_cast<const char*>(row.data()), qint64(rowSize)) != qint64(rowSize))
            return fail(QStringLiteral("cannot write: ") + AOut.errorString());
    }
    return true;
}
