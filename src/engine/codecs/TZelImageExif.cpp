#include "TZelImageExif.h"

#include <algorithm>
#include <utility>

namespace {

// A bounded reader of a TIFF structure in either byte order.
class TTiffReader
{
public:
    TTiffReader(const uint8_t* AData, size_t ASize, bool ALittle) : FData(AData), FSize(ASize), FLittle(ALittle) {}

    bool U16(size_t AOffset, uint16_t& AValue) const
    {
        if (AOffset > FSize || FSize - AOffset < 2)
            return false;
        const uint8_t* p = FData + AOffset;
        AValue = FLittle ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
        return true;
    }
    bool U32(size_t AOffset, uint32_t& AValue) const
    {
        if (AOffset > FSize || FSize - AOffset < 4)
            return false;
        const uint8_t* p = FData + AOffset;
        AValue = FLittle ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                         : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        return true;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    bool FLittle;
};

constexpr uint16_t KTagOrientation = 0x0112;
constexpr uint16_t KTypeShort = 3;

} // namespace

int TZelImageExif::Orientation(const uint8_t* AData, size_t ASize)
{
    static const uint8_t KExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!AData || ASize < 6 + 8 || !std::equal(KExif, KExif + 6, AData))
        return 1;
    const uint8_t* tiff = AData + 6;
    const size_t size = ASize - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 1;
    const TTiffReader r(tiff, size, little);
    uint16_t magic = 0;
    uint32_t ifd = 0;
    if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd))
        return 1;
    uint16_t count = 0;
    if (!r.U16(ifd, count))
        return 1;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        uint16_t tag = 0, type = 0, value = 0;
        if (!r.U16(entry, tag))
            return 1;
        if (tag != KTagOrientation)
            continue;
        // A SHORT with a count of 1 sits in the first two bytes of the value field.
        if (!r.U16(entry + 2, type) || type != KTypeShort || !r.U16(entry + 8, value))
            return 1;
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

QImage TZelImageExif::Apply(QImage AImage, int AOrientation)
{
    switch (AOrientation) {
    case 2: return std::move(AImage).mirrored(true, false);
    case 3: return std::move(AImage).mirrored(true, true);
    case 4: return std::move(AImage).mirrored(false, true);
    case 5:
    case 6:
    case 7:
    case 8: break;
    default: return AImage;
    }
    const QImage src = AImage.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    QImage dst(h, w, QImage::Format_ARGB32);
    if (dst.isNull())
        return QImage();
    // Destination pixel (x, y) takes the source pixel (sx, sy):
    //   5 transpose (sx = y, sy = x), 6 quarter turn clockwise (sx = y, sy = h-1-x),
    //   7 transverse (sx = w-1-y, sy = h-1-x), 8 quarter turn anticlockwise (sx = w-1-y, sy = x).
    const bool flipX = AOrientation == 7 || AOrientation == 8; // source column runs backwards along dst rows
    const bool flipY = AOrientation == 6 || AOrientation == 7; // source row runs backwards along dst columns
    const uint8_t* srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    uint8_t* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    constexpr int KBlock = 64; // keeps the column walks of the source inside the cache
    for (int by = 0; by < w; by += KBlock) {
        const int ey = std::min(by + KBlock, w);
        for (int bx = 0; bx < h; bx += KBlock) {
            const int ex = std::min(bx + KBlock, h);
            for (int y = by; y < ey; ++y) {
                QRgb* out = reinterpret_cast<QRgb*>(dstBits + y * dstStride);
                const int sx = flipX ? w - 1 - y : y;
                for (int x = bx; x < ex; ++x) {
                    const int sy = flipY ? h - 1 - x : x;
                    out[x] = reinterpret_cast<const QRgb*>(srcBits + sy * srcStride)[sx];
                }
            }
        }
    }
    return dst;
}
