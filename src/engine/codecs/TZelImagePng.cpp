#include "TZelImagePng.h"
#include "ZelPixelMemory.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace {

const uint8_t KSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// deflate's best ratio is a little above 1032 : 1; image data smaller than the filtered rows / this cannot hold
// them.
constexpr uint64_t KMaxInflateRatio = 1040;

// The zlib level of the writer: a low level spends a fraction of the time of zlib's default (6). With the Sub filter
// (one subtraction a byte, which takes most of what filtering gains on photos) the noisy 16-megapixel photo of
// bench/filter_vs_vips.sh still comes out smaller than from a level-6 writer without filters.
constexpr int KWriteLevel = 2;

struct TPngState {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    bool Write = false;
    // Reading: the bytes and the cursor.
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t At = 0;
    // Writing: the device and whether it refused the bytes.
    QIODevice* Out = nullptr;
    bool WriteFailed = false;
    bool RowsMissing = false;
    bool WaitForRows = false;
    TZelRowFeed* Feed = nullptr;
    char Message[256] = {};
    QString Error;
    bool HasAlpha = false;
    int Height = 0; // the rows written; Source holds row y in its row y mod its height
    QImage Image;
    QImage Source;
    std::vector<png_bytep> Rows;

    ~TPngState()
    {
        if (Write)
            png_destroy_write_struct(&Png, &Info);
        else if (Png)
            png_destroy_read_struct(&Png, &Info, nullptr);
    }
};

void OnError(png_structp APng, png_const_charp AMessage)
{
    auto* s = static_cast<TPngState*>(png_get_error_ptr(APng));
    std::snprintf(s->Message, sizeof(s->Message), "%s", AMessage ? AMessage : "error");
    png_longjmp(APng, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp APng, png_bytep AOut, size_t ACount)
{
    auto* s = static_cast<TPngState*>(png_get_io_ptr(APng));
    if (ACount > s->Size - s->At)
        png_error(APng, "the file ends early");
    std::memcpy(AOut, s->Data + s->At, ACount);
    s->At += ACount;
}

void WriteBytes(png_structp APng, png_bytep AData, size_t ACount)
{
    auto* s = static_cast<TPngState*>(png_get_io_ptr(APng));
    if (s->Out->write(reinterpret_cast<const char*>(AData), qint64(ACount)) != qint64(ACount)) {
        s->WriteFailed = true;
        png_error(APng, "write failed");
    }
}

void FlushBytes(png_structp) {}

uint32_t Be32(const uint8_t* AAt)
{
    return uint32_t(AAt[0]) << 24 | uint32_t(AAt[1]) << 16 | uint32_t(AAt[2]) << 8 | uint32_t(AAt[3]);
}

// Creates the reader, reads the header and checks the declared size; called under setjmp.
void StartRead(TPngState& AS)
{
    png_set_read_fn(AS.Png, &AS, ReadBytes);
    png_set_user_limits(AS.Png, TZelImageCodec::MaxSide, TZelImageCodec::MaxSide);
    // Every chunk but the image's own (header, palette, transparency, data) is skipped unread: no gamma or colour
    // profile is applied, and a compressed text chunk is never inflated.
    png_set_keep_unknown_chunks(AS.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(AS.Png, AS.Info);
    const png_uint_32 w = png_get_image_width(AS.Png, AS.Info), h = png_get_image_height(AS.Png, AS.Info);
    if (!TZelImageCodec::CheckSize(w, h, &AS.Error))
        png_error(AS.Png, "refused size");
}

// The image data of the file, summed over its IDAT chunks (the chunks were checked to lie inside the file).
uint64_t IdatBytes(const uint8_t* AData, size_t ASize)
{
    uint64_t total = 0;
    for (size_t at = 8; ASize - at >= 12;) {
        const uint32_t length = Be32(AData + at);
        if (std::memcmp(AData + at + 4, "IDAT", 4) == 0)
            total += length;
        else if (std::memcmp(AData + at + 4, "IEND", 4) == 0)
            break;
        if (uint64_t(length) + 12 > ASize - at)
            break;
        at += size_t(length) + 12;
    }
    return total;
}

void ReadBody(TPngState& AS)
{
    png_structp png = AS.Png;
    png_infop info = AS.Info;
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // The pixel bytes the data must inflate to at least (filter bytes and row padding come on top).
    const uint64_t filtered = uint64_t(w) * h * uint64_t(channels * depth) / 8;
    const uint64_t data = IdatBytes(AS.Data, AS.Size);
    if (data * KMaxInflateRatio < filtered) {
        AS.Error = QStringLiteral("PNG: %1 bytes of image data cannot hold the declared %2 x %3 pixels")
                       .arg(data)
                       .arg(w)
                       .arg(h);
        png_error(png, "cannot hold");
    }
    // Every layout to 8-bit BGRA (ARGB in memory order on big-endian machines), alpha straight.
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    if (interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected row layout");
    constexpr png_uint_32 batch = 16;
    if (!interlaced && AS.Feed && AS.Feed->BeginWindow(int(w), int(h), AS.HasAlpha, AS.Image)) {
        // Rows in order into the consumer's window, in small batches.
        AS.Rows.resize(batch);
        for (png_uint_32 y = 0; y < h; y += batch) {
            const png_uint_32 n = std::min(batch, h - y);
            for (png_uint_32 i = 0; i < n; ++i) {
                AS.Rows[i] = AS.Feed->RowBuffer(int(y + i));
                if (!AS.Rows[i]) {
                    AS.Error = QStringLiteral("PNG: the reader of the rows stopped");
                    png_error(png, "rows not taken");
                }
            }
            png_read_rows(png, AS.Rows.data(), nullptr, n);
            AS.Feed->Rows(int(y + n));
        }
        return;
    }
    AS.Image = NewPixelImage(int(w), int(h));
    if (AS.Image.isNull()) {
        AS.Error = QStringLiteral("PNG: not enough memory for %1 x %2 pixels").arg(w).arg(h);
        png_error(png, "out of memory");
    }
    AS.Rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        AS.Rows[y] = AS.Image.scanLine(int(y));
    if (interlaced || !AS.Feed) {
        png_read_image(png, AS.Rows.data());
        return;
    }
    // Rows are final as they come: handed on in small batches (the feed shares the pixels; the row pointers were
    // taken before, so nothing detaches).
    AS.Feed->Begin(AS.Image, AS.HasAlpha);
    for (png_uint_32 y = 0; y < h; y += batch) {
        const png_uint_32 n = std::min(batch, h - y);
        png_read_rows(png, AS.Rows.data() + y, nullptr, n);
        AS.Feed->Rows(int(y + n));
    }
    // The chunks after the image are not needed; the image stands once its rows are read.
}

bool CreateReader(TPngState& AS, const uint8_t* AData, size_t ASize)
{
    AS.Data = AData;
    AS.Size = ASize;
    AS.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &AS, OnError, OnWarning);
    if (AS.Png)
        AS.Info = png_create_info_struct(AS.Png);
    return AS.Png && AS.Info;
}

QString ErrorOf(const TPngState& AS)
{
    return AS.Error.isEmpty() ? QStringLiteral("PNG: ") + QString::fromLatin1(AS.Message) : AS.Error;
}

} // namespace

bool TZelImagePng::IsPng(const uint8_t* AData, size_t ASize)
{
    return ASize >= 8 && std::memcmp(AData, KSignature, 8) == 0;
}

bool TZelImagePng::Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult, TZelRowFeed* AFeed)
{
    AResult = TZelImageDecoded();
    const auto holder = std::make_unique<TPngState>();
    TPngState& s = *holder;
    s.Feed = AFeed;
    if (!CreateReader(s, AData, ASize)) {
        AResult.Error = QStringLiteral("PNG: not enough memory for the reader");
        return false;
    }
    if (setjmp(png_jmpbuf(s.Png)) != 0) {
        AResult.Error = ErrorOf(s);
        return false;
    }
    StartRead(s);
    const int type = png_get_color_type(s.Png, s.Info);
    s.HasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.Png, s.Info, PNG_INFO_tRNS) != 0;
    ReadBody(s);
    AResult.HasAlpha = s.HasAlpha;
    AResult.Image = std::move(s.Image);
    return true;
}

QSize TZelImagePng::ReadSize(const uint8_t* AData, size_t ASize, QString* AError)
{
    const auto holder = std::make_unique<TPngState>();
    TPngState& s = *holder;
    if (!CreateReader(s, AData, ASize)) {
        if (AError)
            *AError = QStringLiteral("PNG: not enough memory for the reader");
        return QSize(0, 0);
    }
    if (setjmp(png_jmpbuf(s.Png)) != 0) {
        if (AError)
            *AError = ErrorOf(s);
        return QSize(0, 0);
    }
    StartRead(s);
    return QSize(int(png_get_image_width(s.Png, s.Info)), int(png_get_image_height(s.Png, s.Info)));
}

bool TZelImagePng::Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError,
                          const TZelImageCodec::TRowsReady& ARowsReady, int AHeight)
{
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1)
        return fail(QStringLiteral("PNG: the image is empty"));
    const auto holder = std::make_unique<TPngState>();
    TPngState& s = *holder;
    s.Write = true;
    s.Out = &AOut;
    // Straight alpha in the bitmap's layout is written as it is; anything else is converted once, whole, when all its
    // rows are there.
    const bool direct = AImage.format() == QImage::Format_ARGB32 || AImage.format() == QImage::Format_RGB32;
    if (!direct && AHeight > 0 && AHeight != AImage.height())
        return fail(QStringLiteral("PNG: a window of rows must hold 32-bit pixels"));
    if (!direct && ARowsReady && ARowsReady(AImage.height()) < AImage.height())
        return fail(QStringLiteral("PNG: the picture's rows did not come"));
    s.Source = direct ? AImage : AImage.convertToFormat(QImage::Format_ARGB32);
    s.WaitForRows = direct && ARowsReady;
    s.Height = AHeight > 0 ? AHeight : AImage.height();
    if (s.Source.isNull())
        return fail(QStringLiteral("PNG: not enough memory for the converted image"));
    const bool alpha = AHasAlpha && s.Source.format() == QImage::Format_ARGB32;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.Png)
        s.Info = png_create_info_struct(s.Png);
    if (!s.Png || !s.Info)
        return fail(QStringLiteral("PNG: not enough memory for the writer"));
    if (setjmp(png_jmpbuf(s.Png)) != 0)
        return fail(s.RowsMissing  ? QStringLiteral("PNG: the picture's rows did not come")
                    : s.WriteFailed ? QStringLiteral("PNG: cannot write: ") + AOut.errorString()
                                    : ErrorOf(s));
    png_structp png = s.Png;
    png_set_write_fn(png, &s, WriteBytes, FlushBytes);
    const int w = s.Source.width(), h = s.Height, windowRows = s.Source.height();
    png_set_IHDR(png, s.Info, png_uint_32(w), png_uint_32(h), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // sRGB without a gamma chunk, as the pixels are: readers that manage colour take them as they are.
    png_set_sRGB(png, s.Info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, KWriteLevel);
    png_set_compression_buffer_size(png, 1 << 17);
    png_write_info(png, s.Info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // the unused fourth byte is dropped
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    int ready = s.WaitForRows ? 0 : h;
    for (int y = 0; y < h; ++y) {
        if (y >= ready) {
            ready = ARowsReady(y + 1);
            if (ready <= y) {
                s.RowsMissing = true;
                png_error(png, "rows missing");
            }
        }
        png_write_row(png, const_cast<png_bytep>(s.Source.constScanLine(y % windowRows)));
    }
    png_write_end(png, nullptr);
    return true;
}
