/*
 * Decodes JPEG 2000, in a JP2 file or as a bare codestream, through OpenJPEG from a buffer in
 * memory. TJp2Reader owns a codec, a stream whose read, skip and seek callbacks work on a
 * TMemorySource over the caller's bytes, and the image header read from it; ReadHeader checks the
 * grid's size and Decode fills the samples. TZelImageJp2::Decode uses a first reader only to
 * choose a resolution reduction for the size hint, then decodes with a new reader, retrying in
 * full when a reduced decode fails. Convert decides which components carry colour and which alpha,
 * maps each onto the output grid with TPlane, scales the samples to 8 bits and turns grey, RGB,
 * YCbCr or CMYK into Format_ARGB32.
 */
#include "TZelImageJp2.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <openjpeg.h>

namespace {

// The first bytes of a JP2 file and of a bare codestream; IsJp2 accepts either, and ReadHeader
// picks the codec by the first.
const uint8_t KJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t KJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// The bytes OpenJPEG reads from.
struct TMemorySource {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

// At the end OpenJPEG gets (OPJ_SIZE_T)-1, its end-of-stream value; a read that crosses the end is
// shortened, so Size 100, Pos 90 and ACount 64 copy 10 bytes.
OPJ_SIZE_T StreamRead(void* ABuffer, OPJ_SIZE_T ACount, void* AUser)
{
    auto* s = static_cast<TMemorySource*>(AUser);
    if (s->Pos >= s->Size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(ACount, s->Size - s->Pos);
    std::memcpy(ABuffer, s->Data + s->Pos, n);
    s->Pos += n;
    return n;
}

// Backward skips may go down to position 0; a forward skip past the end leaves Pos at the end and
// reports -1.
OPJ_OFF_T StreamSkip(OPJ_OFF_T ACount, void* AUser)
{
    auto* s = static_cast<TMemorySource*>(AUser);
    if (ACount < 0) {
        if (OPJ_OFF_T(s->Pos) < -ACount)
            return -1;
        s->Pos -= size_t(-ACount);
        return ACount;
    }
    if (OPJ_OFF_T(s->Size - s->Pos) < ACount) {
        s->Pos = s->Size;
        return -1;
    }
    s->Pos += size_t(ACount);
    return ACount;
}

// Any position from 0 to Size is accepted, Size itself included.
OPJ_BOOL StreamSeek(OPJ_OFF_T APos, void* AUser)
{
    auto* s = static_cast<TMemorySource*>(AUser);
    if (APos < 0 || OPJ_OFF_T(s->Size) < APos)
        return OPJ_FALSE;
    s->Pos = size_t(APos);
    return OPJ_TRUE;
}

// OpenJPEG's error messages; the last one explains a failure. Warnings and information are dropped.
void ErrorHandler(const char* AMessage, void* AUser)
{
    auto* text = static_cast<QString*>(AUser);
    *text = QString::fromLatin1(AMessage).trimmed();
}
void QuietHandler(const char*, void*) {}

struct TCodecDeleter {
    void operator()(opj_codec_t* ACodec) const { opj_destroy_codec(ACodec); }
};
struct TStreamDeleter {
    void operator()(opj_stream_t* AStream) const { opj_stream_destroy(AStream); }
};
struct TImageDeleter {
    void operator()(opj_image_t* AImage) const { opj_image_destroy(AImage); }
};

// A codec with its stream over the bytes, the header read.
class TJp2Reader
{
public:
    TJp2Reader(const uint8_t* AData, size_t ASize) : FSource{AData, ASize} {}

    bool ReadHeader()
    {
        const bool jp2 = FSource.Size >= sizeof(KJp2Signature) &&
                         std::memcmp(FSource.Data, KJp2Signature, sizeof(KJp2Signature)) == 0;
        // Without the JP2 signature the bytes are read as a bare codestream; data that is neither
        // then fails in opj_read_header.
        FCodec.reset(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        // An input stream with a 64 KiB buffer.
        FStream.reset(opj_stream_create(1 << 16, OPJ_TRUE));
        if (!FCodec || !FStream)
            return Fail(QStringLiteral("not enough memory"));
        opj_set_error_handler(FCodec.get(), ErrorHandler, &FLibError);
        opj_set_warning_handler(FCodec.get(), QuietHandler, nullptr);
        opj_set_info_handler(FCodec.get(), QuietHandler, nullptr);
        // The stream points at FSource inside this reader; FSource is declared before FStream, so
        // it is destroyed after the stream.
        opj_stream_set_user_data(FStream.get(), &FSource, nullptr);
        // Tells OpenJPEG the total length, which it needs to know where the data ends.
        opj_stream_set_user_data_length(FStream.get(), FSource.Size);
        opj_stream_set_read_function(FStream.get(), StreamRead);
        opj_stream_set_skip_function(FStream.get(), StreamSkip);
        opj_stream_set_seek_function(FStream.get(), StreamSeek);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (!opj_setup_decoder(FCodec.get(), &params))
            return Fail(QStringLiteral("cannot set up the decoder"));
        opj_image_t* image = nullptr;
        const bool ok = opj_read_header(FStream.get(), FCodec.get(), &image);
        // The header image is owned even when reading fails, so a partial one is still freed.
        FImage.reset(image);
        if (!ok || !FImage)
            return Fail(QStringLiteral("cannot read the header"));
        if (FImage->x1 <= FImage->x0 || FImage->y1 <= FImage->y0 || FImage->numcomps == 0)
            return Fail(QStringLiteral("the image is empty"));
        // CheckSize writes its reason into FError; Error() adds the prefix.
        return TZelImageCodec::CheckSize(int64_t(FImage->x1) - FImage->x0, int64_t(FImage->y1) - FImage->y0, &FError);
    }

    // The resolution levels every component has (at least 1).
    int Resolutions()
    {
        // The smallest resolution count over the components of the default tile bounds how far a
        // decode can be reduced; 33 is a starting bound the loop only lowers, and missing
        // information leaves 1, which means no reduction.
        opj_codestream_info_v2_t* info = opj_get_cstr_info(FCodec.get());
        int levels = 1;
        if (info && info->m_default_tile_info.tccp_info && info->nbcomps > 0) {
            levels = 33;
            for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c)
                levels = std::min(levels, int(info->m_default_tile_info.tccp_info[c].numresolutions));
        }
        opj_destroy_cstr_info(&info);
        return std::max(levels, 1);
    }

    bool Decode(int AReduce)
    {
        // Reduction 0 keeps the default full resolution and needs no call.
        if (AReduce > 0 && !opj_set_decoded_resolution_factor(FCodec.get(), OPJ_UINT32(AReduce)))
            return Fail(QStringLiteral("cannot decode at a reduced resolution"));
        // All ideal threads are used only when OpenJPEG was built with thread support.
        if (opj_has_thread_support())
            opj_codec_set_threads(FCodec.get(), std::max(1, QThread::idealThreadCount()));
        // Both the decode and the closing of the decompression must succeed; opj_decode fills
        // FImage's component data.
        if (!opj_decode(FCodec.get(), FStream.get(), FImage.get()) || !opj_end_decompress(FCodec.get(), FStream.get()))
            return Fail(QStringLiteral("cannot decode the image"));
        return true;
    }

    opj_image_t* Image() const { return FImage.get(); }
    // What went wrong, with OpenJPEG's own last message.
    QString Error() const
    {
        QString text = QStringLiteral("JPEG 2000: ") + FError;
        if (!FLibError.isEmpty())
            text += QStringLiteral(" (") + FLibError + QStringLiteral(")");
        return text;
    }

private:
    // Returns false so that callers can write "return Fail(...)".
    bool Fail(const QString& AError)
    {
        FError = AError;
        return false;
    }

    TMemorySource FSource;
    std::unique_ptr<opj_codec_t, TCodecDeleter> FCodec;
    std::unique_ptr<opj_stream_t, TStreamDeleter> FStream;
    std::unique_ptr<opj_image_t, TImageDeleter> FImage;
    QString FError;
    QString FLibError;
};

// One component's samples as 8-bit values at the output's pixel positions.
class TPlane
{
public:
    // Precision is kept within 1..31 so the shifts below fit in 64 bits; a signed component is
    // shifted up by half its range, so 12-bit signed samples -2048..2047 become 0..4095 with FMax
    // 4095.
    bool Init(const opj_image_comp_t& AComp, int AWidth, int AHeight)
    {
        FComp = &AComp;
        if (!AComp.data || AComp.w == 0 || AComp.h == 0 || AComp.prec < 1 || AComp.prec > 31)
            return false;
        FMax = (int64_t(1) << AComp.prec) - 1;
        FOffset = AComp.sgnd ? int64_t(1) << (AComp.prec - 1) : 0;
        // A subsampled component covers the same area with fewer samples: nearest sample for each pixel.
        FColumns.resize(size_t(AWidth));
        // Nearest sample per output column: a component 50 samples wide on a 100-pixel row maps x
        // 0 and 1 to sample 0, x 98 and 99 to sample 49; the clamp keeps the last index in range.
        for (int x = 0; x < AWidth; ++x)
            FColumns[size_t(x)] = OPJ_UINT32(std::min<int64_t>(int64_t(x) * AComp.w / AWidth, AComp.w - 1));
        FRowOf.resize(size_t(AHeight));
        for (int y = 0; y < AHeight; ++y)
            FRowOf[size_t(y)] = OPJ_UINT32(std::min<int64_t>(int64_t(y) * AComp.h / AHeight, AComp.h - 1));
        return true;
    }
    // Start of the component row that covers output row AY.
    const OPJ_INT32* Row(int AY) const { return FComp->data + size_t(FRowOf[size_t(AY)]) * FComp->w; }
    int At(const OPJ_INT32* ARow, int AX) const
    {
        // Out-of-range samples are clamped first; then rounded scaling to 0..255, e.g. 12-bit 2048
        // gives (2048 x 255 + 2047) / 4095 = 128 and 4095 gives 255. Eight-bit samples pass as
        // they are.
        const int64_t v = std::clamp<int64_t>(int64_t(ARow[FColumns[size_t(AX)]]) + FOffset, 0, FMax);
        return FMax == 255 ? int(v) : int((v * 255 + FMax / 2) / FMax);
    }

private:
    const opj_image_comp_t* FComp = nullptr;
    int64_t FMax = 255;
    int64_t FOffset = 0;
    std::vector<OPJ_UINT32> FColumns;
    std::vector<OPJ_UINT32> FRowOf;
};

int Clamp8(double AValue)
{
    // Rounds to nearest before clamping into 0..255.
    return int(std::clamp(std::lround(AValue), 0L, 255L));
}

enum TJp2Layout { jlGrey, jlRgb, jlYcc, jlCmyk };

// The decoded image as ARGB32. The output has the size of the image grid at the decoded resolution level (AReduce);
// each component is stretched over it.
bool Convert(const opj_image_t& AImage, int AReduce, TZelImageDecoded& AResult)
{
    const int n = int(AImage.numcomps);
    // Each reduction level halves the grid, rounding up the grid's edges: x0 0, x1 1001 and
    // AReduce 1 give 501 - 0 = 501 columns.
    const int64_t step = int64_t(1) << AReduce;
    const int64_t w64 = (int64_t(AImage.x1) + step - 1) / step - (int64_t(AImage.x0) + step - 1) / step;
    const int64_t h64 = (int64_t(AImage.y1) + step - 1) / step - (int64_t(AImage.y0) + step - 1) / step;
    // When a side is zero or less CheckSize is not called, the error stays empty, and the fallback
    // text applies.
    if (w64 <= 0 || h64 <= 0 || !TZelImageCodec::CheckSize(w64, h64, &AResult.Error)) {
        AResult.Error = QStringLiteral("JPEG 2000: ") +
                        (AResult.Error.isEmpty() ? QStringLiteral("the image is empty") : AResult.Error);
        return false;
    }
    const int width = int(w64), height = int(h64);
    // Which components carry colour and which one alpha (from the channel definitions, else by count).
    int alpha = -1;
    for (int c = 0; c < n; ++c)
        if (AImage.comps[c].alpha) {
            alpha = c;
            break;
        }
    TJp2Layout layout;
    int colours;
    // Grey, CMYK and sYCC fix the colour count; e-YCC is refused; any other space is judged by the
    // number of components.
    switch (AImage.color_space) {
    case OPJ_CLRSPC_GRAY: layout = jlGrey, colours = 1; break;
    case OPJ_CLRSPC_CMYK: layout = jlCmyk, colours = 4; break;
    case OPJ_CLRSPC_SYCC: layout = jlYcc, colours = 3; break;
    case OPJ_CLRSPC_EYCC:
        AResult.Error = QStringLiteral("JPEG 2000: the e-YCC colour space is not supported");
        return false;
    default:
        if (n < 3) {
            layout = jlGrey, colours = 1;
        } else {
            // Unspecified colour with subsampled second and third components is YCbCr, as encoders write it.
            const bool subsampled = AImage.comps[1].dx > AImage.comps[0].dx || AImage.comps[2].dx > AImage.comps[0].dx;
            layout = AImage.color_space != OPJ_CLRSPC_SRGB && subsampled ? jlYcc : jlRgb;
            colours = 3;
        }
    }
    if (n < colours) {
        AResult.Error = QStringLiteral("JPEG 2000: %1 components are too few for the colour space").arg(n);
        return false;
    }
    // With no marked alpha, the component right after the colour ones is taken as alpha: four
    // unspecified components give RGB plus alpha from component 3.
    if (alpha < 0 && n > colours)
        alpha = colours;
    // The first colour-count components that are not alpha, in stored order.
    std::vector<int> order;
    for (int c = 0; c < n && int(order.size()) < colours; ++c)
        if (c != alpha)
            order.push_back(c);
    if (int(order.size()) < colours) {
        AResult.Error = QStringLiteral("JPEG 2000: too few colour components");
        return false;
    }
    // One slot per colour plus a last one for alpha.
    std::vector<TPlane> planes(size_t(colours) + 1);
    for (int i = 0; i < colours; ++i)
        if (!planes[size_t(i)].Init(AImage.comps[order[size_t(i)]], width, height)) {
            AResult.Error = QStringLiteral("JPEG 2000: a component has no decoded samples");
            return false;
        }
    TPlane* alphaPlane = nullptr;
    // An alpha component without usable samples is dropped and the image is made opaque.
    if (alpha >= 0 && planes.back().Init(AImage.comps[alpha], width, height))
        alphaPlane = &planes.back();
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull()) {
        AResult.Error = QStringLiteral("JPEG 2000: not enough memory for %1 x %2 pixels").arg(width).arg(height);
        return false;
    }
    // Row pointers are fetched once per output row, not once per pixel.
    std::vector<const OPJ_INT32*> rows(planes.size());
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < size_t(colours); ++i)
            rows[i] = planes[i].Row(y);
        const OPJ_INT32* alphaRow = alphaPlane ? alphaPlane->Row(y) : nullptr;
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            const int v0 = planes[0].At(rows[0], x);
            switch (layout) {
            case jlGrey: r = g = b = v0; break;
            case jlRgb:
                r = v0;
                g = planes[1].At(rows[1], x);
                b = planes[2].At(rows[2], x);
                break;
            case jlYcc: {
                // Full-range YCbCr to RGB with chroma centred on 128: Y 128 with Cb and Cr 128
                // gives grey 128.
                const double cb = planes[1].At(rows[1], x) - 128.0, cr = planes[2].At(rows[2], x) - 128.0;
                r = Clamp8(v0 + 1.402 * cr);
                g = Clamp8(v0 - 0.344136 * cb - 0.714136 * cr);
                b = Clamp8(v0 + 1.772 * cb);
                break;
            }
            case jlCmyk:
            default: {
                // K and C, M, Y are inverted and multiplied: all four at 0 give white, K at 255
                // gives black.
                const int k = 255 - planes[3].At(rows[3], x);
                r = (255 - v0) * k / 255;
                g = (255 - planes[1].At(rows[1], x)) * k / 255;
                b = (255 - planes[2].At(rows[2], x)) * k / 255;
                break;
            }
            }
            // Without an alpha plane each pixel is opaque.
            line[x] = qRgba(r, g, b, alphaRow ? alphaPlane->At(alphaRow, x) : 255);
        }
    }
    AResult.Image = std::move(out);
    AResult.HasAlpha = alphaPlane != nullptr;
    return true;
}

} // namespace

bool TZelImageJp2::IsJp2(const uint8_t* AData, size_t ASize)
{
    // Signature test only; the header is not read.
    return (ASize >= sizeof(KJp2Signature) && std::memcmp(AData, KJp2Signature, sizeof(KJp2Signature)) == 0) ||
           (ASize >= sizeof(KJ2kSignature) && std::memcmp(AData, KJ2kSignature, sizeof(KJ2kSignature)) == 0);
}

bool TZelImageJp2::Decode(const uint8_t* AData, size_t ASize, QSize AHint, TZelImageDecoded& AResult)
{
    AResult = TZelImageDecoded();
    // Reduction for the hint, found with a throwaway reader; the decode builds a new reader that
    // reads the header again from the start of the buffer.
    int reduce = 0;
    {
        TJp2Reader probe(AData, ASize);
        if (!probe.ReadHeader()) {
            AResult.Error = probe.Error();
            return false;
        }
        // The smallest resolution level (each halves both sides, rounding up) that still covers the hint.
        if (AHint.width() > 0 && AHint.height() > 0) {
            const opj_image_t* im = probe.Image();
            const int64_t w = int64_t(im->x1) - im->x0, h = int64_t(im->y1) - im->y0;
            // Reduction may not reach the smallest level count of the components.
            const int levels = probe.Resolutions();
            // The next level is taken only while both of its sides still cover the hint: 4000 x
            // 3000 with hint 900 x 600 accepts 2000 x 1500 and 1000 x 750, stops at 500 x 375, and
            // keeps reduction 2.
            while (reduce + 1 < levels) {
                const int64_t d = int64_t(1) << (reduce + 1);
                if ((w + d - 1) / d < AHint.width() || (h + d - 1) / d < AHint.height())
                    break;
                ++reduce;
            }
        }
    }
    // A reduced decode that fails (a tile with fewer levels than the main header says) is tried again in full.
    for (;; reduce = 0) {
        TJp2Reader reader(AData, ASize);
        if (reader.ReadHeader() && reader.Decode(reduce))
            return Convert(*reader.Image(), reduce, AResult);
        // A failure at full resolution ends with the reader's error, which includes OpenJPEG's
        // last message.
        if (reduce == 0) {
            AResult.Error = reader.Error();
            return false;
        }
    }
}

QSize TZelImageJp2::ReadSize(const uint8_t* AData, size_t ASize, QString* AError)
{
    TJp2Reader reader(AData, ASize);
    if (!reader.ReadHeader()) {
        if (AError)
            *AError = reader.Error();
        return QSize(0, 0);
    }
    const opj_image_t* im = reader.Image();
    // The full-resolution grid from the header; CheckSize in ReadHeader has already kept both
    // sides within int.
    return QSize(int(im->x1 - im->x0), int(im->y1 - im->y0));
}
