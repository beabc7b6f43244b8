/*
 * Reads and writes Truevision TGA images between raw file bytes and Qt's ARGB32 images. A header
 * is parsed into TTgaHeader, validated by its Check, and for decoding also matched against the
 * codec's size limits and the bytes present before any pixel memory is allocated. TPixelReader
 * then turns each raw or RLE pixel into a colour, and Decode places it according to the
 * descriptor's origin bits. Encode converts the image to 24- or 32-bit BGR(A) rows, packs each row
 * with EncodeRow and appends a TGA 2.0 footer.
 */
#include "TZelImageTga.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The fixed sizes of the TGA header, the TGA 2.0 footer and the TGA 2.0 extension area.
constexpr size_t KHeaderSize = 18;
constexpr size_t KFooterSize = 26;
constexpr size_t KExtensionSize = 495;
// The 18 bytes include the terminating zero, so a footer match covers the last 18 of its 26 bytes.
const char KFooterSignature[18] = "TRUEVISION-XFILE.";

uint16_t U16(const uint8_t* AData)
{
    // TGA stores multi-byte fields little-endian.
    return uint16_t(AData[0] | AData[1] << 8);
}
uint32_t U32(const uint8_t* AData)
{
    return uint32_t(AData[0]) | uint32_t(AData[1]) << 8 | uint32_t(AData[2]) << 16 | uint32_t(AData[3]) << 24;
}

struct TTgaHeader {
    int IdLength = 0;
    int MapType = 0;
    int Type = 0; // 1 colour-mapped, 2 true colour, 3 grey; + 8 for RLE
    int MapFirst = 0;
    int MapLength = 0;
    int MapBits = 0;
    int Width = 0;
    int Height = 0;
    int Bits = 0;
    int Descriptor = 0;

    // Strips the RLE flag, so types 9, 10 and 11 give the same kinds as 1, 2 and 3.
    int Kind() const { return Type & 7; }
    bool Rle() const { return (Type & 8) != 0; }
    // The low four descriptor bits give the number of alpha bits per pixel.
    int AlphaBits() const { return Descriptor & 0x0F; }
    bool RightToLeft() const { return (Descriptor & 0x10) != 0; }
    bool TopToBottom() const { return (Descriptor & 0x20) != 0; }
    int BytesPerPixel() const { return (Bits + 7) / 8; }
    // Zero when there is no colour map; for example, 256 entries of 24 bits take 256 × 3 = 768
    // bytes.
    size_t MapBytes() const { return MapType == 1 ? size_t(MapLength) * size_t((MapBits + 7) / 8) : 0; }

    // An error text, or empty when the header describes an image this reader handles.
    QString Check() const
    {
        if (Type != 1 && Type != 2 && Type != 3 && Type != 9 && Type != 10 && Type != 11)
            return QStringLiteral("TGA: image type %1 is not supported").arg(Type);
        if (MapType > 1)
            return QStringLiteral("TGA: bad colour map type %1").arg(MapType);
        if (Width == 0 || Height == 0)
            return QStringLiteral("TGA: the image is empty");
        switch (Kind()) {
        case 1:
            if (MapType != 1 || MapLength == 0)
                return QStringLiteral("TGA: a colour-mapped image without colour map");
            if (MapBits != 15 && MapBits != 16 && MapBits != 24 && MapBits != 32)
                return QStringLiteral("TGA: colour map entries of %1 bits are not supported").arg(MapBits);
            if (Bits != 8 && Bits != 16)
                return QStringLiteral("TGA: colour-mapped pixels of %1 bits are not supported").arg(Bits);
            break;
        case 2:
            if (Bits != 15 && Bits != 16 && Bits != 24 && Bits != 32)
                return QStringLiteral("TGA: true-colour pixels of %1 bits are not supported").arg(Bits);
            break;
        default:
            if (Bits != 8 && Bits != 16)
                return QStringLiteral("TGA: grey pixels of %1 bits are not supported").arg(Bits);
        }
        if (MapType == 1 && MapBits != 15 && MapBits != 16 && MapBits != 24 && MapBits != 32 && MapBits != 8)
            return QStringLiteral("TGA: colour map entries of %1 bits are not supported").arg(MapBits);
        return QString();
    }
};

// Reads the fixed fields only and validates nothing; returns false just when fewer than 18 bytes
// are given.
bool ParseHeader(const uint8_t* AData, size_t ASize, TTgaHeader& AHeader)
{
    if (ASize < KHeaderSize)
        return false;
    AHeader.IdLength = AData[0];
    AHeader.MapType = AData[1];
    AHeader.Type = AData[2];
    AHeader.MapFirst = U16(AData + 3);
    AHeader.MapLength = U16(AData + 5);
    AHeader.MapBits = AData[7];
    AHeader.Width = U16(AData + 12);
    AHeader.Height = U16(AData + 14);
    AHeader.Bits = AData[16];
    AHeader.Descriptor = AData[17];
    return true;
}

QRgb From16(uint16_t AValue, bool AAlpha)
{
    // Bits 10-14 hold red, 5-9 green and 0-4 blue.
    const int r = (AValue >> 10) & 31, g = (AValue >> 5) & 31, b = AValue & 31;
    // Widens 5 bits to 8 by repeating the top bits, so 31 becomes 248 | 7 = 255 and 16 becomes 128
    // | 4 = 132. Bit 15 is the alpha bit, used only when AAlpha is set.
    return qRgba(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2, !AAlpha || (AValue & 0x8000) ? 255 : 0);
}

// The TGA 2.0 extension area's attribute type, or -1 when the file has none.
int AttributesType(const uint8_t* AData, size_t ASize)
{
    if (ASize < KHeaderSize + KFooterSize)
        return -1;
    // The footer's first four bytes hold the extension area's offset, and the signature starts at
    // byte 8.
    const uint8_t* footer = AData + ASize - KFooterSize;
    if (std::memcmp(footer + 8, KFooterSignature, sizeof(KFooterSignature)) != 0)
        return -1;
    const uint32_t ext = U32(footer);
    // The extension area must begin after the header and fit completely before the footer. ASize
    // is at least 44 here, so the subtractions cannot wrap.
    if (ext < KHeaderSize || ext > ASize - KFooterSize || ASize - KFooterSize - ext < KExtensionSize)
        return -1;
    // The extension area's first field is its own size, and the attribute type is its last byte,
    // at offset 494.
    if (U16(AData + ext) < KExtensionSize)
        return -1;
    return AData[ext + 494];
}

// Turns the file's pixel bytes into colours.
class TPixelReader
{
public:
    // Keeps a reference to AHeader, so the header must outlive the reader.
    TPixelReader(const TTgaHeader& AHeader, bool AAlpha) : FHeader(AHeader), FAlpha(AAlpha) {}

    // Needs MapLength entries of (MapBits + 7) / 8 bytes at AData. Decode has checked that these
    // bytes lie inside the file before calling this.
    bool ReadMap(const uint8_t* AData)
    {
        const int bytes = (FHeader.MapBits + 7) / 8;
        FMap.resize(size_t(FHeader.MapLength));
        for (int i = 0; i < FHeader.MapLength; ++i, AData += bytes)
            FMap[size_t(i)] = Colour(AData, FHeader.MapBits, 2);
        return true;
    }

    QRgb Pixel(const uint8_t* AData) const
    {
        if (FHeader.Kind() == 1) {
            // Indices count from MapFirst. An index outside the map gives opaque black instead of
            // failing.
            const int index = (FHeader.Bits == 16 ? U16(AData) : AData[0]) - FHeader.MapFirst;
            return index >= 0 && index < int(FMap.size()) ? FMap[size_t(index)] : qRgb(0, 0, 0);
        }
        return Colour(AData, FHeader.Bits, FHeader.Kind());
    }

private:
    QRgb Colour(const uint8_t* AData, int ABits, int AKind) const
    {
        if (AKind == 3) {
            const uint8_t v = AData[0];
            // 16-bit grey carries its alpha in the second byte.
            return qRgba(v, v, v, ABits == 16 && FAlpha ? AData[1] : 255);
        }
        switch (ABits) {
        case 8: return qRgb(AData[0], AData[0], AData[0]);
        case 15:
        case 16: return From16(U16(AData), ABits == 16 && FAlpha);
        case 24: return qRgb(AData[2], AData[1], AData[0]);
        // The 32-bit case reads BGRA byte order.
        default: return qRgba(AData[2], AData[1], AData[0], FAlpha ? AData[3] : 255);
        }
    }

    const TTgaHeader& FHeader;
    bool FAlpha;
    std::vector<QRgb> FMap;
};

// RLE packets of one row of 3- or 4-byte pixels (BGR or BGRA).
void EncodeRow(const uint8_t* ARow, int AWidth, int ABytes, QByteArray& AOut)
{
    // Compares two whole pixels of ABytes bytes each.
    auto same = [&](int A, int B) { return std::memcmp(ARow + A * ABytes, ARow + B * ABytes, size_t(ABytes)) == 0; };
    int x = 0;
    while (x < AWidth) {
        int run = 1;
        // A packet's count field has 7 bits and stores count − 1, so a packet holds at most 128
        // pixels.
        while (x + run < AWidth && run < 128 && same(x, x + run))
            ++run;
        if (run >= 2) {
            // Run packet: the high bit set plus count − 1, followed by one pixel.
            AOut.append(char(0x80 | (run - 1)));
            AOut.append(reinterpret_cast<const char*>(ARow + x * ABytes), ABytes);
            x += run;
            continue;
        }
        // A raw packet up to the next pair of equal pixels.
        int raw = 1;
        // A raw packet stops before two equal pixels so that they can start a run. For example, A
        // A A B C D D gives a run of 3 A, a raw packet of B C, and a run of 2 D.
        while (x + raw < AWidth && raw < 128 && !(x + raw + 1 < AWidth && same(x + raw, x + raw + 1)))
            ++raw;
        AOut.append(char(raw - 1));
        AOut.append(reinterpret_cast<const char*>(ARow + x * ABytes), raw * ABytes);
        x += raw;
    }
}

} // namespace

bool TZelImageTga::IsTga(const uint8_t* AData, size_t ASize)
{
    TTgaHeader h;
    if (!ParseHeader(AData, ASize, h) || !h.Check().isEmpty())
        return false;
    // Colour map fields must be zero without a colour map, except in files that carry an unused one.
    if (h.MapType == 0 && (h.MapLength != 0 || h.MapBits != 0) && h.Kind() == 1)
        return false;
    // The top two descriptor bits must be zero.
    return (h.Descriptor & 0xC0) == 0;
}

QSize TZelImageTga::ReadSize(const uint8_t* AData, size_t ASize, QString* AError)
{
    TTgaHeader h;
    // Returns QSize(0, 0) on any error. Decode relies on this empty size to detect failure.
    QString error = ParseHeader(AData, ASize, h) ? h.Check() : QStringLiteral("TGA: the file is too short");
    if (error.isEmpty() && !TZelImageCodec::CheckSize(h.Width, h.Height, &error))
        error = QStringLiteral("TGA: ") + error;
    if (!error.isEmpty()) {
        if (AError)
            *AError = error;
        return QSize(0, 0);
    }
    return QSize(h.Width, h.Height);
}

bool TZelImageTga::Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult)
{
    // Clears any previous result, so a failed decode leaves only Error set.
    AResult = TZelImageDecoded();
    TTgaHeader h;
    if (ReadSize(AData, ASize, &AResult.Error).isEmpty())
        return false;
    // Cannot fail here, because ReadSize has already parsed the same bytes.
    ParseHeader(AData, ASize, h);
    const size_t bytes = size_t(h.BytesPerPixel());
    const size_t mapAt = KHeaderSize + size_t(h.IdLength);
    // Pixel data follows the header, the image ID of IdLength bytes, and the colour map.
    const size_t dataAt = mapAt + h.MapBytes();
    const uint64_t pixels = uint64_t(h.Width) * uint64_t(h.Height);
    // The least the pixel data can take: every pixel raw, or every packet a full run of 128.
    const uint64_t least = h.Rle() ? (pixels + 127) / 128 * (1 + bytes) : pixels * bytes;
    if (dataAt > ASize || ASize - dataAt < least) {
        AResult.Error = QStringLiteral("TGA: the file ends before its pixel data");
        return false;
    }
    // Alpha as the descriptor declares it (a 32-bit colour map carries it whatever the descriptor says), unless the
    // extension area calls the alpha data undefined (1, 2). Writers that declare alpha in the descriptor but "no
    // alpha" (0) in the extension area are common; the descriptor wins.
    const int attributes = AttributesType(AData, ASize);
    const bool undefined = attributes == 1 || attributes == 2;
    bool alpha;
    switch (h.Kind()) {
    case 1: alpha = h.MapBits == 32 || (h.MapBits == 16 && h.AlphaBits() > 0); break;
    case 2: alpha = (h.Bits == 32 || h.Bits == 16) && h.AlphaBits() > 0; break;
    default: alpha = h.Bits == 16; break;
    }
    alpha = alpha && !undefined;
    TPixelReader reader(h, alpha);
    // Only colour-mapped images read the map; a map in other kinds is skipped through dataAt.
    if (h.Kind() == 1)
        reader.ReadMap(AData + mapAt);

    QImage image(h.Width, h.Height, QImage::Format_ARGB32);
    if (image.isNull()) {
        AResult.Error = QStringLiteral("TGA: not enough memory for %1 x %2 pixels").arg(h.Width).arg(h.Height);
        return false;
    }
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uint8_t* p = AData + dataAt;
    const uint8_t* const end = AData + ASize;
    uint64_t index = 0;
    auto put = [&](QRgb AColour) {
        // The running index continues across packets, so an RLE run may span row ends.
        const int row = int(index / uint64_t(h.Width)), column = int(index % uint64_t(h.Width));
        // With the top-to-bottom bit clear, the file's first row is the image's bottom row.
        const int y = h.TopToBottom() ? row : h.Height - 1 - row;
        const int x = h.RightToLeft() ? h.Width - 1 - column : column;
        reinterpret_cast<QRgb*>(bits + y * stride)[x] = AColour;
        ++index;
    };
    while (index < pixels) {
        if (!h.Rle()) {
            put(reader.Pixel(p));
            p += bytes;
            continue;
        }
        // Only RLE data is checked as it is read. Raw data was fully covered by the earlier check
        // against least.
        if (p >= end) {
            AResult.Error = QStringLiteral("TGA: the file ends inside the pixel data");
            return false;
        }
        const int header = *p++;
        // A packet reaching past the last pixel is cut short instead of writing outside the image.
        const uint64_t count = std::min<uint64_t>(uint64_t(header & 0x7F) + 1, pixels - index);
        // A run packet holds one pixel for all its count; a raw packet holds count pixels.
        const size_t need = header & 0x80 ? bytes : bytes * size_t(count);
        if (size_t(end - p) < need) {
            AResult.Error = QStringLiteral("TGA: the file ends inside the pixel data");
            return false;
        }
        if (header & 0x80) {
            const QRgb colour = reader.Pixel(p);
            for (uint64_t i = 0; i < count; ++i)
                put(colour);
        } else {
            for (uint64_t i = 0; i < count; ++i)
                put(reader.Pixel(p + i * bytes));
        }
        p += need;
    }

    bool hasAlpha = alpha;
    if (alpha) {
        // An alpha plane that is zero everywhere was never set by the writer: the image is opaque.
        hasAlpha = false;
        for (int y = 0; y < h.Height && !hasAlpha; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            hasAlpha = std::any_of(line, line + h.Width, [](QRgb C) { return qAlpha(C) != 0; });
        }
        // Forces alpha to 255 in every pixel, because the plane carried no alpha.
        if (!hasAlpha)
            for (int y = 0; y < h.Height; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
                for (int x = 0; x < h.Width; ++x)
                    line[x] |= 0xFF000000u;
            }
        else if (attributes == 4 && image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
            image.convertTo(QImage::Format_ARGB32);
    }
    AResult.Image = std::move(image);
    AResult.HasAlpha = hasAlpha;
    return true;
}

bool TZelImageTga::Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError)
{
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = QStringLiteral("TGA: ") + AText;
        return false;
    };
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1)
        return fail(QStringLiteral("the image is empty"));
    if (AImage.width() > 0xFFFF || AImage.height() > 0xFFFF)
        return fail(QStringLiteral("sides above 65535 pixels cannot be written"));
    // Converting to ARGB32 makes every scan line readable as QRgb, whatever the input format.
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int bytes = AHasAlpha ? 4 : 3;
    uint8_t header[KHeaderSize] = {};
    header[2] = 10; // RLE true colour
    // Width and height are stored little-endian; the earlier check keeps them within 16 bits.
    header[12] = uint8_t(w);
    header[13] = uint8_t(w >> 8);
    header[14] = uint8_t(h);
    header[15] = uint8_t(h >> 8);
    header[16] = uint8_t(bytes * 8);
    // Bit 5 is clear, so the origin is bottom-left and the rows are written from the last one up.
    header[17] = AHasAlpha ? 8 : 0; // alpha bits; origin bottom-left
    QByteArray out(reinterpret_cast<const char*>(header), KHeaderSize);
    std::vector<uint8_t> row(size_t(w) * size_t(bytes));
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* q = row.data();
        for (int x = 0; x < w; ++x) {
            *q++ = uint8_t(qBlue(line[x]));
            *q++ = uint8_t(qGreen(line[x]));
            *q++ = uint8_t(qRed(line[x]));
            if (AHasAlpha)
                *q++ = uint8_t(qAlpha(line[x]));
        }
        EncodeRow(row.data(), w, bytes, out);
        // Rows go out in pieces so that a large image never holds its whole file in memory.
        if (out.size() >= (1 << 20) || y == 0) {
            if (AOut.write(out) != out.size())
                return fail(QStringLiteral("cannot write: ") + AOut.errorString());
            out.clear();
        }
    }
    // The extension and developer offsets stay zero, so the footer names no extension area.
    uint8_t footer[KFooterSize] = {};
    std::memcpy(footer + 8, KFooterSignature, sizeof(KFooterSignature));
    if (AOut.write(reinterpret_cast<const char*>(footer), KFooterSize) != qint64(KFooterSize))
        return fail(QStringLiteral("cannot write: ") + AOut.errorString());
    return true;
}
