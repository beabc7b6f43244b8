#include "TZelImageCodec.h"

#include "TZelAtomicFile.h"
#include "TZelImageBmp.h"
#include "TZelImageGif.h"
#include "TZelImageHeif.h"
#include "TZelImageJp2.h"
#include "TZelImageJpeg.h"
#include "TZelImagePng.h"
#include "TZelImageTga.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Every encoder the extension can name.
enum TEncodeKind { ekNone, ekJpeg, ekPng, ekBmp, ekTga, ekTiff, ekGif, ekWebp };

QString Suffix(const QString& APath)
{
    return QFileInfo(APath).suffix().toLower();
}

TEncodeKind EncodeKindOf(const QString& ASuffix)
{
    static const QStringList jpeg = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"),  QStringLiteral("jpe"),     QStringLiteral("jfif"),
        QStringLiteral("mask"), QStringLiteral("frame"), QStringLiteral("texture"),
    };
    if (jpeg.contains(ASuffix))
        return ekJpeg;
    if (ASuffix == QLatin1String("png"))
        return ekPng;
    if (ASuffix == QLatin1String("bmp"))
        return ekBmp;
    if (ASuffix == QLatin1String("tga"))
        return ekTga;
    if (ASuffix == QLatin1String("tif") || ASuffix == QLatin1String("tiff"))
        return ekTiff;
    if (ASuffix == QLatin1String("gif"))
        return ekGif;
    if (ASuffix == QLatin1String("webp"))
        return ekWebp;
    return ekNone;
}

// Parts of frames and masks are JPEG files whatever they hold.
bool IsForcedJpeg(const QString& ASuffix)
{
    return ASuffix == QLatin1String("mask") || ASuffix == QLatin1String("frame") || ASuffix == QLatin1String("texture");
}

bool IsMetafile(const QString& ASuffix)
{
    return ASuffix == QLatin1String("wmf") || ASuffix == QLatin1String("emf");
}

bool IsTgaSuffix(const QString& ASuffix)
{
    return ASuffix == QLatin1String("tga") || ASuffix == QLatin1String("tpic") || ASuffix == QLatin1String("icb") ||
           ASuffix == QLatin1String("vda") || ASuffix == QLatin1String("vst");
}

// The whole file, mapped into memory when the system allows it, else read.
class TFileBytes
{
public:
    bool Open(const QString& APath, QString& AError)
    {
        FFile.setFileName(APath);
        if (!FFile.open(QIODevice::ReadOnly)) {
            AError = QStringLiteral("cannot open \"%1\": %2").arg(APath, FFile.errorString());
            return false;
        }
        const qint64 size = FFile.size();
        if (size <= 0) {
            AError = QStringLiteral("\"%1\" is empty").arg(APath);
            return false;
        }
        if (uchar* p = FFile.map(0, size)) {
            FData = p;
            FSize = size_t(size);
            return true;
        }
        FCopy = FFile.readAll();
        if (FCopy.size() != size) {
            AError = QStringLiteral("cannot read \"%1\": %2").arg(APath, FFile.errorString());
            return false;
        }
        FData = reinterpret_cast<const uint8_t*>(FCopy.constData());
        FSize = size_t(FCopy.size());
        return true;
    }
    const uint8_t* Data() const { return FData; }
    size_t Size() const { return FSize; }

private:
    QFile FFile;
    QByteArray FCopy;
    const uint8_t* FData = nullptr;
    size_t FSize = 0;
};

// The Qt plugins may allocate what MaxPixels allows at up to 8 bytes a pixel (16-bit formats); larger images are
// refused by their declared size before that. The limit is process-wide in Qt, so it is set once.
void SetAllocationLimitOnce()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(int(TZelImageCodec::MaxPixels * 8 / (1024 * 1024)));
        return true;
    }();
    (void)done;
}

// Reads through the Qt plugins: format by content, then by extension when no plugin recognises the content.
class TQtReader
{
public:
    TQtReader(const uint8_t* AData, size_t ASize, const QString& ASuffix)
        : FBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize))), FBuffer(&FBytes)
    {
        SetAllocationLimitOnce();
        FBuffer.open(QIODevice::ReadOnly);
        FReader.setDevice(&FBuffer);
        FReader.setDecideFormatFromContent(true);
        FReader.setAutoTransform(true);
        if (FReader.format().isEmpty() && !ASuffix.isEmpty()) {
            FBuffer.seek(0);
            FReader.setDevice(nullptr);
            FReader.setDecideFormatFromContent(false);
            FReader.setFormat(ASuffix.toLatin1());
            FReader.setDevice(&FBuffer);
        }
    }

    // The format the reader will use; empty when none can read the bytes.
    QByteArray Format() { return FReader.canRead() ? FReader.format() : QByteArray(); }

    // The declared displayed size, checked; (0, 0) with AError when it is unknown or refused.
    // The size the file declares. Qt's BMP reader gives a top-down BMP (rows stored from the top) its header's
    // negative height; the picture is as tall as its absolute value.
    QSize DeclaredSize()
    {
        QSize size = FReader.size();
        if (FReader.format() == "bmp" && size.width() > 0 && size.height() < 0 && size.height() > INT_MIN)
            size.setHeight(-size.height());
        return size;
    }

    QSize Size(QString& AError)
    {
        QSize size = DeclaredSize();
        if (!size.isValid() || size.isEmpty()) {
            AError = QStringLiteral("cannot read the image size");
            return QSize(0, 0);
        }
        if (!TZelImageCodec::CheckSize(size.width(), size.height(), &AError))
            return QSize(0, 0);
        if (FReader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        return size;
    }

    bool Decode(TZelImageDecoded& AResult)
    {
        // Formats that declare their size are checked before they allocate; the others run under the allocation
        // limit alone.
        const QSize declared = DeclaredSize();
        if (declared.isValid() && !TZelImageCodec::CheckSize(declared.width(), declared.height(), &AResult.Error))
            return false;
        QImage image;
        if (!FReader.read(&image) || image.isNull()) {
            AResult.Error = FReader.errorString();
            return false;
        }
        if (!TZelImageCodec::CheckSize(image.width(), image.height(), &AResult.Error))
            return false;
        AResult.HasAlpha = image.hasAlphaChannel();
        image.convertTo(QImage::Format_ARGB32);
        if (image.isNull() || image.format() != QImage::Format_ARGB32) {
            AResult.Error = QStringLiteral("not enough memory for the converted image");
            return false;
        }
        AResult.Image = std::move(image);
        return true;
    }

private:
    QByteArray FBytes;
    QBuffer FBuffer;
    QImageReader FReader;
};

// A PNG whose chunks each fit in the file (with AHeaderOnly, the chunks before the image data, all that reading the
// size needs). libpng allocates a chunk's declared length before reading it, so a 57-byte file declaring a 1 GB text
// chunk would cost 1 GB; such files are refused before the reader sees them. Other bytes are not judged here.
bool PngChunksFit(const uint8_t* AData, size_t ASize, bool AHeaderOnly, QString& AError)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (ASize < 8 || std::memcmp(AData, signature, 8) != 0)
        return true;
    for (size_t at = 8; ASize - at >= 8;) {
        const uint32_t length = uint32_t(AData[at]) << 24 | uint32_t(AData[at + 1]) << 16 |
                                uint32_t(AData[at + 2]) << 8 | uint32_t(AData[at + 3]);
        const uint8_t* type = AData + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0 || (AHeaderOnly && std::memcmp(type, "IDAT", 4) == 0))
            break;
        if (length > 0x7FFFFFFFu || uint64_t(length) + 12 > ASize - at) {
            AError = QStringLiteral("PNG: a chunk of %1 bytes runs past the end of the file").arg(length);
            return false;
        }
        at += size_t(length) + 12;
    }
    return true;
}

enum TDecodeKind { dkJpeg, dkPng, dkJp2, dkHeif, dkTga, dkQt };

// The signature of a picture format read through Qt (PNG, GIF, BMP, TIFF, WebP).
bool HasQtSignature(const uint8_t* AData, size_t ASize)
{
    const auto starts = [&](const char* ASignature, size_t ALength) {
        return ASize >= ALength && std::memcmp(AData, ASignature, ALength) == 0;
    };
    return starts("\x89PNG\r\n\x1a\n", 8) || starts("GIF8", 4) || starts("BM", 2) || starts("II*\0", 4) ||
           starts("MM\0*", 4) || (starts("RIFF", 4) && ASize >= 12 && std::memcmp(AData + 8, "WEBP", 4) == 0);
}

TDecodeKind DecodeKindOf(const uint8_t* AData, size_t ASize, const QString& ASuffix)
{
    if (TZelImageJpeg::IsJpeg(AData, ASize))
        return dkJpeg;
    if (TZelImagePng::IsPng(AData, ASize))
        return dkPng;
    if (TZelImageJp2::IsJp2(AData, ASize))
        return dkJp2;
    if (TZelImageHeif::IsHeif(AData, ASize))
        return dkHeif;
    // Parts of frames and masks are JPEG files, unless their bytes say otherwise: a project stores a frame picture
    // under its part name whatever format the picture had.
    if (IsForcedJpeg(ASuffix))
        return HasQtSignature(AData, ASize) ? dkQt : dkJpeg;
    // TGA has no signature: by extension first (Qt's own handler reads only a few kinds of TGA, and others take
    // some TGA headers for cursors), by a plausible header when no plugin reads the bytes.
    if (IsTgaSuffix(ASuffix) && TZelImageTga::IsTga(AData, ASize))
        return dkTga;
    return dkQt;
}

QString Prefixed(const QString& APath, const QString& AError)
{
    return QStringLiteral("\"%1\": %2").arg(QFileInfo(APath).fileName(), AError);
}

} // namespace

void TZelRowFeed::Begin(const QImage& AImage, bool AHasAlpha)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FImage = AImage;
    // The pixels are shared with the decoder, which took its own pointer first: constBits never detaches.
    FBits = const_cast<uchar*>(FImage.constBits());
    FStride = FImage.bytesPerLine();
    FWindowRows = FImage.height();
    FHeight = FImage.height();
    FHasAlpha = AHasAlpha;
    FBegun = true;
    FChanged.notify_all();
}

bool TZelRowFeed::BeginWindow(int AWidth, int AHeight, bool AHasAlpha, QImage& AWindow)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FWindowAsked <= 0 || FWindowAsked >= AHeight || AWidth <= 0)
        return false;
    // The pointer is taken while the feed alone holds the image: bits() of a shared image would copy it.
    FImage = QImage(AWidth, FWindowAsked, QImage::Format_ARGB32);
    if (FImage.isNull()) {
        AWindow = QImage();
        return false;
    }
    FBits = FImage.bits();
    FStride = FImage.bytesPerLine();
    FWindowRows = FWindowAsked;
    FHeight = AHeight;
    FHasAlpha = AHasAlpha;
    FBegun = true;
    AWindow = FImage;
    FChanged.notify_all();
    return true;
}

uchar* TZelRowFeed::RowBuffer(int AY)
{
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return FCancelled || AY - FReleased < FWindowRows; });
    return FCancelled ? nullptr : FBits + FStride * (AY % FWindowRows);
}

void TZelRowFeed::Rows(int ADone)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FRows = std::max(FRows, ADone);
    FChanged.notify_all();
}

void TZelRowFeed::End(bool AOk)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FEnded = true;
    FOk = AOk && FBegun;
    if (FOk)
        FRows = FHeight;
    FChanged.notify_all();
}

bool TZelRowFeed::Begun() const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return FBegun;
}

void TZelRowFeed::SetWindow(int ARows)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FWindowAsked = std::max(0, ARows);
}

bool TZelRowFeed::WaitBegin(QImage& AImage, bool& AHasAlpha)
{
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FBegun || FEnded; });
    if (!FBegun || (FEnded && !FOk))
        return false;
    AImage = FImage;
    AHasAlpha = FHasAlpha;
    return true;
}

int TZelRowFeed::Height() const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return FHeight;
}

uchar* TZelRowFeed::Row(int AY) const
{
    const std::lock_guard<std::mutex> lock(FMutex);
    return FWindowRows > 0 ? FBits + FStride * (AY % FWindowRows) : nullptr;
}

int TZelRowFeed::WaitRows(int AAtLeast)
{
    std::unique_lock<std::mutex> lock(FMutex);
    // A windowed decoder cannot get further than the window past the released rows.
    const int wanted = std::min({AAtLeast, FHeight, FReleased + FWindowRows});
    FChanged.wait(lock, [&] { return FRows >= wanted || FEnded; });
    if (FEnded && !FOk)
        return -1;
    return FRows;
}

void TZelRowFeed::Release(int ARows)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FReleased = std::max(FReleased, ARows);
    FChanged.notify_all();
}

void TZelRowFeed::Cancel()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FCancelled = true;
    FChanged.notify_all();
}

bool TZelImageCodec::CheckSize(int64_t AWidth, int64_t AHeight, QString* AError)
{
    QString error;
    if (AWidth < 0 || AHeight < 0)
        error = QStringLiteral("bad image size %1 x %2").arg(AWidth).arg(AHeight);
    else if (AWidth > MaxSide || AHeight > MaxSide)
        error = QStringLiteral("the image is %1 x %2 pixels; sides above %3 are refused")
                    .arg(AWidth)
                    .arg(AHeight)
                    .arg(MaxSide);
    else if (AWidth * AHeight > MaxPixels)
        error = QStringLiteral("the image is %1 x %2 pixels; more than %3 megapixels are refused")
                    .arg(AWidth)
                    .arg(AHeight)
                    .arg(MaxPixels / 1'000'000);
    if (error.isEmpty())
        return true;
    if (AError)
        *AError = error;
    return false;
}

bool TZelImageCodec::Decode(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult)
{
    return DecodeTo(APath, AHintSize, AResult, nullptr);
}

// When AFeed was given a window and the decoder wrote into it, AResult.Image is that window (its last rows), not the
// whole picture: the consumer has taken the rows as they came.
bool TZelImageCodec::Decode(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult, TZelRowFeed& AFeed)
{
    const bool ok = DecodeTo(APath, AHintSize, AResult, &AFeed);
    if (ok && !AFeed.Begun()) {
        AFeed.Begin(AResult.Image, AResult.HasAlpha);
        AFeed.Rows(AResult.Image.height());
    }
    AFeed.End(ok);
    return ok;
}

bool TZelImageCodec::DecodeTo(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult, TZelRowFeed* AFeed)
{
    AResult = TZelImageDecoded();
    const QString suffix = Suffix(APath);
    if (IsMetafile(suffix)) {
        AResult.Error = Prefixed(APath, QStringLiteral("Windows metafiles (.wmf, .emf) cannot be read here"));
        return false;
    }
    TFileBytes file;
    if (!file.Open(APath, AResult.Error))
        return false;
    const uint8_t* data = file.Data();
    const size_t size = file.Size();
    bool ok = false;
    switch (DecodeKindOf(data, size, suffix)) {
    case dkJpeg: ok = TZelImageJpeg::Decode(data, size, AHintSize, AResult, AFeed); break;
    case dkPng:
        ok = PngChunksFit(data, size, false, AResult.Error) && TZelImagePng::Decode(data, size, AResult, AFeed);
        break;
    case dkJp2: ok = TZelImageJp2::Decode(data, size, AHintSize, AResult); break;
    case dkHeif: ok = TZelImageHeif::Decode(data, size, AResult); break;
    case dkTga: ok = TZelImageTga::Decode(data, size, AResult); break;
    case dkQt: {
        if (!PngChunksFit(data, size, false, AResult.Error))
            break;
        TQtReader reader(data, size, suffix);
        const QByteArray format = reader.Format();
        if (format == "tga" || (format.isEmpty() && TZelImageTga::IsTga(data, size))) {
            ok = TZelImageTga::Decode(data, size, AResult);
        } else if (format.isEmpty()) {
            AResult.Error = QStringLiteral("unknown or unsupported image format");
        } else {
            ok = reader.Decode(AResult);
            // A TGA whose header another plugin claimed.
            if (!ok && TZelImageTga::IsTga(data, size)) {
                TZelImageDecoded tga;
                if (TZelImageTga::Decode(data, size, tga)) {
                    AResult = std::move(tga);
                    ok = true;
                }
            }
        }
        break;
    }
    }
    if (!ok) {
        AResult.Image = QImage();
        AResult.HasAlpha = false;
        AResult.Error = Prefixed(APath, AResult.Error.isEmpty() ? QStringLiteral("cannot decode") : AResult.Error);
    }
    return ok;
}

TZelImageDecoded TZelImageCodec::Decode(const QString& APath, QSize AHintSize)
{
    TZelImageDecoded result;
    Decode(APath, AHintSize, result);
    return result;
}

QSize TZelImageCodec::ReadSize(const QString& APath, QString* AError)
{
    QString error;
    QSize size(0, 0);
    const QString suffix = Suffix(APath);
    TFileBytes file;
    if (IsMetafile(suffix)) {
        error = QStringLiteral("Windows metafiles (.wmf, .emf) cannot be read here");
    } else if (file.Open(APath, error)) {
        const uint8_t* data = file.Data();
        const size_t n = file.Size();
        switch (DecodeKindOf(data, n, suffix)) {
        case dkJpeg: size = TZelImageJpeg::ReadSize(data, n, &error); break;
        case dkPng:
            if (PngChunksFit(data, n, true, error))
                size = TZelImagePng::ReadSize(data, n, &error);
            break;
        case dkJp2: size = TZelImageJp2::ReadSize(data, n, &error); break;
        case dkHeif: size = TZelImageHeif::ReadSize(data, n, &error); break;
        case dkTga: size = TZelImageTga::ReadSize(data, n, &error); break;
        case dkQt: {
            if (!PngChunksFit(data, n, true, error))
                break;
            TQtReader reader(data, n, suffix);
            const QByteArray format = reader.Format();
            if (format == "tga" || (format.isEmpty() && TZelImageTga::IsTga(data, n)))
                size = TZelImageTga::ReadSize(data, n, &error);
            else if (format.isEmpty())
                error = QStringLiteral("unknown or unsupported image format");
            else
                size = reader.Size(error);
            break;
        }
        }
    } else {
        // error set by Open
    }
    if (size.isEmpty()) {
        if (AError)
            *AError = Prefixed(APath, error.isEmpty() ? QStringLiteral("cannot read the image size") : error);
        return QSize(0, 0);
    }
    return size;
}

bool TZelImageCodec::CanEncode(const QString& APath)
{
    return EncodeKindOf(Suffix(APath)) != ekNone;
}

bool TZelImageCodec::Encode(const QImage& AImage, bool AHasAlpha, const QString& APath, const TZelJpegProps& AProps,
                            QString* AError)
{
    return Encode(AImage, AHasAlpha, APath, AProps, AError, TRowsReady());
}

bool TZelImageCodec::Encode(const QImage& AImage, bool AHasAlpha, const QString& APath, const TZelJpegProps& AProps,
                            QString* AError, const TRowsReady& ARowsReady)
{
    return EncodeWindow(AImage, AImage.height(), AHasAlpha, APath, AProps, AError, ARowsReady);
}

bool TZelImageCodec::CanEncodeWindow(const QString& APath)
{
    const TEncodeKind kind = EncodeKindOf(Suffix(APath));
    return kind == ekJpeg || kind == ekPng;
}

bool TZelImageCodec::EncodeWindow(const QImage& AImage, int AHeight, bool AHasAlpha, const QString& APath,
                                  const TZelJpegProps& AProps, QString* AError, const TRowsReady& ARowsReady)
{
    QString error;
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = Prefixed(APath, AText);
        return false;
    };
    const TEncodeKind kind = EncodeKindOf(Suffix(APath));
    if (kind == ekNone)
        return fail(QStringLiteral("no image format is written for the extension \"%1\"").arg(Suffix(APath)));
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1)
        return fail(QStringLiteral("the image is empty"));
    if (AHeight != AImage.height() && (AHeight < AImage.height() || (kind != ekJpeg && kind != ekPng)))
        return fail(QStringLiteral("a window of rows is written only as JPEG or PNG"));
    if (kind == ekWebp && !QImageWriter::supportedImageFormats().contains("webp"))
        return fail(QStringLiteral("WebP is not supported (the Qt image format plugins are missing)"));
    const QString folder = QFileInfo(APath).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder \"%1\"").arg(folder));
    // Written beside the target and renamed over it when complete: a full disk or a crash never leaves a truncated
    // file where the previous one was.
    TZelAtomicFile target(APath);
    if (!target.Open())
        return fail(target.ErrorString());
    QFile out(target.PartialPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write: ") + out.errorString());

    // Qt's writers take the image with or without alpha as the format says.
    auto forQt = [&] { return AImage.convertToFormat(AHasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32); };
    auto writeQt = [&](const char* AFormat, int ACompression, int AQuality) {
        QImageWriter writer(&out, AFormat);
        if (ACompression >= 0)
            writer.setCompression(ACompression);
        if (AQuality >= 0)
            writer.setQuality(AQuality);
        if (writer.write(forQt()))
            return true;
        error = writer.errorString();
        return false;
    };
    // The encoders that do not take rows as they come wait for all of them.
    if (ARowsReady && kind != ekJpeg && kind != ekPng && ARowsReady(AImage.height()) < AImage.height()) {
        out.close();
        target.Cancel();
        return fail(QStringLiteral("the picture's rows did not come"));
    }
    bool ok = false;
    switch (kind) {
    case ekJpeg: ok = TZelImageJpeg::Encode(AImage, AProps, out, &error, ARowsReady, AHeight); break;
    case ekPng: ok = TZelImagePng::Encode(AImage, AHasAlpha, out, &error, ARowsReady, AHeight); break;
    case ekBmp: ok = TZelImageBmp::Encode(AImage, AHasAlpha, out, &error); break;
    case ekTga: ok = TZelImageTga::Encode(AImage, AHasAlpha, out, &error); break;
    case ekTiff: ok = writeQt("tiff", 1, -1); break; // 1: LZW
    case ekGif: ok = TZelImageGif::Encode(AImage, AHasAlpha, out, &error); break;
    case ekWebp: ok = writeQt("webp", -1, std::clamp(AProps.Compress, 0, 100)); break;
    case ekNone: break;
    }
    // The device's own error names the system's reason (a full disk); an encoder only says that it failed.
    const bool flushed = out.flush() && out.error() == QFileDevice::NoError;
    const QString deviceError = out.error() == QFileDevice::NoError ? QString() : out.errorString();
    out.close();
    if (!ok || !flushed) {
        target.Cancel();
        if (!deviceError.isEmpty())
            return fail(QStringLiteral("cannot write: ") + deviceError);
        return fail(error.isEmpty() ? QStringLiteral("the encoder failed") : error);
    }
    if (!target.Commit())
        return fail(target.ErrorString());
    return true;
}
