/*
 * Turns one exported page into the bytes of its file and writes them. FormatOf, Extension and Name
 * map between file names, formats and the names used in messages, and CheckSize refuses a size a
 * format cannot store before any painting starts. Encode and EncodeWindow both go through
 * EncodeRows, which checks the size and hands the picture to the library codecs (JPEG, PNG, BMP,
 * TGA, GIF) or to Qt's image writer (TIFF, WebP). It then patches the resolution into the finished
 * JPEG, PNG or BMP bytes. WriteFile makes the folder and writes the bytes through TZelAtomicFile.
 */
#include "TGR32_PageEncoder.h"

#include "TZelAtomicFile.h"
#include "TZelImageBmp.h"
#include "TZelImageCodec.h"
#include "TZelImageGif.h"
#include "TZelImageJpeg.h"
#include "TZelImagePng.h"
#include "TZelImageTga.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Writes the low 16 bits of AValue at AAt, high byte first: 300 gives 0x01 0x2C. The caller makes
// sure both bytes lie inside AData.
void PutBE16(QByteArray& AData, qsizetype AAt, unsigned AValue)
{
    AData[AAt] = char((AValue >> 8) & 0xFF);
    AData[AAt + 1] = char(AValue & 0xFF);
}

// Writes AValue at AAt, low byte first, as BMP header fields are stored: 11811 (0x2E23) gives 23
// 2E 00 00.
void PutLE32(QByteArray& AData, qsizetype AAt, quint32 AValue)
{
    for (int i = 0; i < 4; ++i)
        AData[AAt + i] = char((AValue >> (8 * i)) & 0xFF);
}

// Four bytes of AValue, high byte first, as PNG stores lengths, densities and CRCs: 9 gives 00 00
// 00 09.
QByteArray BE32(quint32 AValue)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((AValue >> (8 * (3 - i))) & 0xFF);
    return b;
}

// One inch is 0.0254 m, so 300 dpi gives 300 / 0.0254 = 11811.02, rounded to 11811, and 72 dpi
// gives 2834.6, rounded to 2835.
int DotsPerMeter(int ADpi)
{
    return int(std::lround(ADpi / 0.0254));
}

// The JFIF header our JPEG writer puts first: "FF D8 FF E0 len 'JFIF\0' major minor units Xdensity Ydensity". Its
// density becomes ADpi dots per inch.
void SetJfifDensity(QByteArray& AData, int ADpi)
{
    // The bytes are left alone unless an APP0 marker naming JFIF comes right after the start
    // marker and the data reaches past the Y density at bytes 16 and 17.
    if (AData.size() < 18 || uchar(AData[2]) != 0xFF || uchar(AData[3]) != 0xE0 ||
        AData.mid(6, 5) != QByteArray("JFIF\0", 5))
        return;
    // Each density field holds 16 bits, so the value is clamped to 1..65535; EncodeRows calls this
    // only with ADpi > 0.
    const unsigned dpi = unsigned(std::clamp(ADpi, 1, 65535));
    AData[13] = 1; // dots per inch
    // X density at 14 and Y density at 16, each big-endian, after the units byte at 13.
    PutBE16(AData, 14, dpi);
    PutBE16(AData, 16, dpi);
}

// A pHYs chunk (pixels per metre) right after the 13-byte IHDR chunk, which every PNG starts with.
void SetPngDensity(QByteArray& AData, int ADpi)
{
    // The 8-byte signature, then IHDR's length and type (8), its 13-byte body and its 4-byte CRC,
    // so pHYs is inserted at byte 33.
    constexpr qsizetype afterHeader = 8 + 8 + 13 + 4;
    // The chunk type at 12 must read IHDR; otherwise the data is not a PNG this code knows, and it
    // is left unchanged.
    if (AData.size() < afterHeader || AData.mid(12, 4) != "IHDR")
        return;
    const quint32 ppm = quint32(DotsPerMeter(ADpi));
    // The pHYs data is X and Y pixels per metre followed by unit 1 (metre); 300 dpi puts 11811 in
    // both.
    QByteArray body = QByteArray("pHYs") + BE32(ppm) + BE32(ppm) + QByteArray(1, 1);
    // The PNG CRC covers the chunk type and data but not the length, so it is taken over these 13
    // bytes, starting at "pHYs".
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    // The length 9 counts only the data after the type: two 4-byte densities and the unit byte.
    AData.insert(afterHeader, BE32(9) + body + BE32(crc));
}

// BITMAPINFOHEADER's biXPelsPerMeter and biYPelsPerMeter, at 38 and 42 from the start of the file.
void SetBmpDensity(QByteArray& AData, int ADpi)
{
    // Needs the "BM" signature and all 46 bytes up to the end of biYPelsPerMeter (42 + 4).
    if (AData.size() < 46 || !AData.startsWith("BM"))
        return;
    PutLE32(AData, 38, quint32(DotsPerMeter(ADpi)));
    PutLE32(AData, 42, quint32(DotsPerMeter(ADpi)));
}

} // namespace

// Only the part after the last dot counts, lower-cased: "Page.JPEG" is Jpeg, while "page.tar.gz"
// or a name without a dot gives None.
TGR32_ExportFormat TGR32_PageEncoder::FormatOf(const QString& AFile)
{
    const QString ext = QFileInfo(AFile).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return TGR32_ExportFormat::Jpeg;
    if (ext == QLatin1String("png"))
        return TGR32_ExportFormat::Png;
    if (ext == QLatin1String("bmp"))
        return TGR32_ExportFormat::Bmp;
    if (ext == QLatin1String("tga"))
        return TGR32_ExportFormat::Tga;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return TGR32_ExportFormat::Tiff;
    if (ext == QLatin1String("gif"))
        return TGR32_ExportFormat::Gif;
    if (ext == QLatin1String("webp"))
        return TGR32_ExportFormat::Webp;
    if (ext == QLatin1String("pdf"))
        return TGR32_ExportFormat::Pdf;
    return TGR32_ExportFormat::None;
}

QString TGR32_PageEncoder::Extension(TGR32_ExportFormat AFormat)
{
    switch (AFormat) {
    case TGR32_ExportFormat::Jpeg: return QStringLiteral("jpg");
    case TGR32_ExportFormat::Png: return QStringLiteral("png");
    case TGR32_ExportFormat::Bmp: return QStringLiteral("bmp");
    case TGR32_ExportFormat::Tga: return QStringLiteral("tga");
    case TGR32_ExportFormat::Tiff: return QStringLiteral("tif");
    case TGR32_ExportFormat::Gif: return QStringLiteral("gif");
    case TGR32_ExportFormat::Webp: return QStringLiteral("webp");
    case TGR32_ExportFormat::Pdf: return QStringLiteral("pdf");
    case TGR32_ExportFormat::None: break;
    }
    return QString();
}

// Three formats have a spelling of their own. The rest use the upper-cased extension, such as
// "PNG", and None gives an empty name.
QString TGR32_PageEncoder::Name(TGR32_ExportFormat AFormat)
{
    return AFormat == TGR32_ExportFormat::Jpeg   ? QStringLiteral("JPEG")
           : AFormat == TGR32_ExportFormat::Tiff ? QStringLiteral("TIFF")
           : AFormat == TGR32_ExportFormat::Webp ? QStringLiteral("WebP")
                                                 : Extension(AFormat).toUpper();
}

QString TGR32_PageEncoder::CheckSize(TGR32_ExportFormat AFormat, QSize ASize)
{
    const qint64 w = ASize.width(), h = ASize.height();
    // A zero or negative side is refused for every format, None included.
    if (w < 1 || h < 1)
        return QStringLiteral("the picture is empty");
    // 0 means no side limit of the format's own; PNG, BMP and TIFF only meet the BMP size test and
    // the codec limit below.
    qint64 maxSide = 0;
    switch (AFormat) {
    case TGR32_ExportFormat::Jpeg:
    case TGR32_ExportFormat::Pdf:
    case TGR32_ExportFormat::Gif:
    case TGR32_ExportFormat::Tga: maxSide = 65535; break;
    case TGR32_ExportFormat::Webp: maxSide = 16383; break;
    default: break;
    }
    // A 70000-pixel-wide GIF fails here. For BMP, the next test refuses 40000 x 40000: 54 + 120000
    // * 40000 bytes is about 4.8 GB, more than 0xFFFFFFFF.
    if (maxSide > 0 && (w > maxSide || h > maxSide))
        return QStringLiteral("%1 allows at most %2 pixels a side").arg(Name(AFormat)).arg(maxSide);
    // 24-bit rows padded to 4 bytes behind a 54-byte header, counted in 32 bits.
    if (AFormat == TGR32_ExportFormat::Bmp && 54 + (w * 3 + 3) / 4 * 4 * h > qint64(0xFFFFFFFF))
        return QStringLiteral("a BMP file holds at most 4 GB");
    // The codec library's own limit is checked for every format, PNG and PDF included; the message
    // gives its pixel limit in whole megapixels.
    if (!TZelImageCodec::CheckSize(w, h))
        return QStringLiteral("at most %1 pixels a side and %2 megapixels are written")
            .arg(TZelImageCodec::MaxSide)
            .arg(TZelImageCodec::MaxPixels / 1'000'000);
    return QString();
}

// A whole picture is a window as tall as the picture with no row callback, so both entry points
// share one path.
QByteArray TGR32_PageEncoder::Encode(const QImage& AImage, TGR32_ExportFormat AFormat,
                                     const TGR32_ImageEnSaveProp& AProps, int ADpi, QString* AError, bool AInRun)
{
    return EncodeRows(AImage, AImage.height(), AFormat, AProps, ADpi, AError, AInRun, {});
}

bool TGR32_PageEncoder::EncodesRows(TGR32_ExportFormat AFormat)
{
    return AFormat == TGR32_ExportFormat::Jpeg || AFormat == TGR32_ExportFormat::Png;
}

QByteArray TGR32_PageEncoder::EncodeWindow(const QImage& AWindow, int AHeight, TGR32_ExportFormat AFormat,
                                           const TGR32_ImageEnSaveProp& AProps, int ADpi, QString* AError, bool AInRun,
                                           const std::function<int(int AAtLeast)>& ARowsReady)
{
    // Only JPEG and PNG encode row by row, and the window must be Format_ARGB32; anything else
    // fails before the size check, with an empty result.
    if (!EncodesRows(AFormat) || AWindow.format() != QImage::Format_ARGB32) {
        if (AError)
            *AError = QStringLiteral("%1 is not written a window of rows at a time").arg(Name(AFormat));
        return {};
    }
    return EncodeRows(AWindow, AHeight, AFormat, AProps, ADpi, AError, AInRun, ARowsReady);
}

QByteArray TGR32_PageEncoder::EncodeRows(const QImage& AImage, int AHeight, TGR32_ExportFormat AFormat,
                                         const TGR32_ImageEnSaveProp& AProps, int ADpi, QString* AError, bool AInRun,
                                         const std::function<int(int AAtLeast)>& ARowsReady)
{
    // The size check uses AHeight, the full picture's height, not the window's height.
    QString error = CheckSize(AFormat, QSize(AImage.width(), AHeight));
    QByteArray bytes;
    if (error.isEmpty()) {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TZelJpegProps jpeg;
        jpeg.Compress = AProps.JPEG.Compress;
        jpeg.Smooth = AProps.JPEG.Smooth;
        jpeg.Optimaze = AProps.JPEG.Optimaze;
        jpeg.TablesByLibrary = AInRun;
        // Qt writer path for TIFF and WebP. Converting to RGB32 drops alpha, the density goes on
        // the image itself, and compression and quality are set only when they are not negative.
        // It reads AImage whole, which is fine because EncodeWindow never allows these formats.
        auto writeQt = [&](const char* AQtFormat, int ACompression, int AQuality) {
            QImage image = AImage.convertToFormat(QImage::Format_RGB32);
            if (ADpi > 0) {
                image.setDotsPerMeterX(DotsPerMeter(ADpi));
                image.setDotsPerMeterY(DotsPerMeter(ADpi));
            }
            QImageWriter writer(&out, AQtFormat);
            if (ACompression >= 0)
                writer.setCompression(ACompression);
            if (AQuality >= 0)
                writer.setQuality(AQuality);
            if (writer.write(image))
                return true;
            error = writer.errorString();
            return false;
        };
        bool ok = false;
        switch (AFormat) {
        case TGR32_ExportFormat::Jpeg:
            ok = TZelImageJpeg::Encode(AImage, jpeg, out, &error, ARowsReady, AHeight);
            break;
        case TGR32_ExportFormat::Png: ok = TZelImagePng::Encode(AImage, false, out, &error, ARowsReady, AHeight); break;
        case TGR32_ExportFormat::Bmp: ok = TZelImageBmp::Encode(AImage, false, out, &error); break;
        case TGR32_ExportFormat::Tga: ok = TZelImageTga::Encode(AImage, false, out, &error); break;
        case TGR32_ExportFormat::Tiff: ok = writeQt("tiff", 1, -1); break; // 1: LZW
        case TGR32_ExportFormat::Gif: ok = TZelImageGif::Encode(AImage, false, out, &error); break;
        case TGR32_ExportFormat::Webp:
            // WebP is tried only when Qt lists a webp plugin. Its quality is the JPEG compression
            // setting clamped to 0..100, so 120 becomes 100.
            ok = QImageWriter::supportedImageFormats().contains("webp") &&
                 writeQt("webp", -1, std::clamp(AProps.JPEG.Compress, 0, 100));
            // When the plugin is missing, writeQt never ran and error is still empty, which
            // selects this message; a failed write keeps Qt's own text.
            if (!ok && error.isEmpty())
                error = QStringLiteral("WebP is not supported (the Qt image format plugins are missing)");
            break;
        case TGR32_ExportFormat::Pdf:
        // PDF and None have no encoder here and always fail with this message.
        case TGR32_ExportFormat::None: error = QStringLiteral("no image format is written for this extension"); break;
        }
        // Partial bytes are dropped, so an empty result is the only sign of failure. A generic
        // message is used when the encoder gave none.
        if (!ok) {
            bytes.clear();
            if (error.isEmpty())
                error = QStringLiteral("the encoder failed");
        } else if (ADpi > 0) {
            // The resolution is patched into the finished bytes for JPEG, PNG and BMP only: TIFF
            // and WebP got it through QImage, and TGA and GIF get none. A patch that does not find
            // its header leaves the bytes as they are.
            if (AFormat == TGR32_ExportFormat::Jpeg)
                SetJfifDensity(bytes, ADpi);
            else if (AFormat == TGR32_ExportFormat::Png)
                SetPngDensity(bytes, ADpi);
            else if (AFormat == TGR32_ExportFormat::Bmp)
                SetBmpDensity(bytes, ADpi);
        }
    }
    // AError is written only when the result is empty, including a failed size check, so a success
    // leaves the caller's string untouched.
    if (bytes.isEmpty() && AError)
        *AError = error;
    return bytes;
}

bool TGR32_PageEncoder::WriteFile(const QString& AFile, const QByteArray& ABytes, QString* AError)
{
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    const QString folder = QFileInfo(AFile).absolutePath();
    // mkpath also succeeds when the folder already exists; when it fails, errno supplies the
    // system's reason.
    if (!QDir().mkpath(folder))
        return fail(
            QStringLiteral("cannot make the folder \"%1\": %2").arg(folder, TZelAtomicFile::SystemReason(errno)));
    TZelAtomicFile target(AFile);
    // Open, Write and Commit run in order and stop at the first failure, whose text TZelAtomicFile
    // reports.
    if (!target.Open() || !target.Write(ABytes) || !target.Commit())
        return fail(target.ErrorString());
    return true;
}
