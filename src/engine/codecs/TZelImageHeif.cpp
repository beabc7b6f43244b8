/*
 * Decodes HEIF/HEIC and AVIF and reads their size through libheif, which is loaded at run time
 * with QLibrary the first time a file that may be HEIF is examined. Heif() resolves every function
 * in PLIMSOR_HEIF_FUNCTIONS once into one static table shared by all threads; when any function is
 * missing, Loaded stays false and every entry is null, so callers check Loaded before calling
 * through it. THeifReader opens a context over the caller's bytes without copying them, takes the
 * primary image and checks its size; Decode and ReadSize both start from it. Decode asks libheif
 * for interleaved 8-bit RGB or RGBA and copies it into Format_ARGB32 rows.
 */
#include "TZelImageHeif.h"

#include <libheif/heif.h>

#include <QLibrary>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {

// libheif, and the decoders it brings along (x265, libde265, libaom, dav1d), is loaded when the first file that may be
// HEIF is read rather than with the program: a process that never reads one starts faster and smaller.
#define PLIMSOR_HEIF_FUNCTIONS(X)                                                                                      \
    X(heif_init)                                                                                                       \
    X(heif_check_filetype)                                                                                             \
    X(heif_context_alloc)                                                                                              \
    X(heif_context_free)                                                                                               \
    X(heif_context_get_primary_image_handle)                                                                           \
    X(heif_context_read_from_memory_without_copy)                                                                      \
    X(heif_context_set_maximum_image_size_limit)                                                                       \
    X(heif_decode_image)                                                                                               \
    X(heif_decoding_options_alloc)                                                                                     \
    X(heif_decoding_options_free)                                                                                      \
    X(heif_image_get_height)                                                                                           \
    X(heif_image_get_plane_readonly)                                                                                   \
    X(heif_image_get_width)                                                                                            \
    X(heif_image_handle_get_height)                                                                                    \
    X(heif_image_handle_get_width)                                                                                     \
    X(heif_image_handle_has_alpha_channel)                                                                             \
    X(heif_image_handle_is_premultiplied_alpha)                                                                        \
    X(heif_image_handle_release)                                                                                       \
    X(heif_image_release)

// One pointer per listed function, typed with decltype of the header's declaration, so calls
// through it are checked like direct calls.
struct THeifApi {
#define PLIMSOR_HEIF_MEMBER(AName) decltype(&::AName) AName = nullptr;
    PLIMSOR_HEIF_FUNCTIONS(PLIMSOR_HEIF_MEMBER)
#undef PLIMSOR_HEIF_MEMBER
    bool Loaded = false;
};

// The library's functions once it is loaded (and its codecs registered, for the process's lifetime); Loaded false
// when it cannot be.
const THeifApi& Heif()
{
    // A function-local static is initialised once even when several worker threads reach it
    // together, so the library is loaded and initialised a single time.
    static const THeifApi api = [] {
        THeifApi a;
        // The library named "heif" with major version 1; it stays loaded after the QLibrary object
        // goes away because nothing unloads it.
        QLibrary library(QStringLiteral("heif"), 1);
        if (!library.load())
            return a;
        // All becomes false as soon as one name fails to resolve; a partial table is then replaced
        // by an empty one.
        bool all = true;
#define PLIMSOR_HEIF_RESOLVE(AName)                                                                                    \
    a.AName = reinterpret_cast<decltype(a.AName)>(library.resolve(#AName));                                            \
    all = all && a.AName;
        PLIMSOR_HEIF_FUNCTIONS(PLIMSOR_HEIF_RESOLVE)
#undef PLIMSOR_HEIF_RESOLVE
        if (!all)
            return THeifApi();
        // Registers libheif's decoder plugins before any context is made.
        a.heif_init(nullptr);
        a.Loaded = true;
        return a;
    }();
    return api;
}

// The deleters go through Heif() only for non-null objects, which exist only once the library has
// loaded.
struct TContextDeleter {
    void operator()(heif_context* AContext) const { Heif().heif_context_free(AContext); }
};
struct THandleDeleter {
    void operator()(heif_image_handle* AHandle) const { Heif().heif_image_handle_release(AHandle); }
};
struct TImageDeleter {
    void operator()(heif_image* AImage) const { Heif().heif_image_release(AImage); }
};
struct TOptionsDeleter {
    void operator()(heif_decoding_options* AOptions) const { Heif().heif_decoding_options_free(AOptions); }
};

QString HeifError(const heif_error& AError)
{
    // libheif may leave the message null; a fixed text stands in then.
    return QStringLiteral("HEIF: ") + QString::fromUtf8(AError.message ? AError.message : "unknown error");
}

// The primary image's handle, its size checked.
class THeifReader
{
public:
    bool Open(const uint8_t* AData, size_t ASize)
    {
        if (!Heif().Loaded)
            return Fail(QStringLiteral("HEIF: libheif cannot be loaded"));
        // Buffers larger than INT_MAX bytes are refused before libheif sees them.
        if (ASize > size_t(INT_MAX))
            return Fail(QStringLiteral("HEIF: the file is too large"));
        FContext.reset(Heif().heif_context_alloc());
        if (!FContext)
            return Fail(QStringLiteral("HEIF: not enough memory"));
        // The limit is set before the file is read so that libheif applies it while parsing;
        // CheckSize below still applies the codec's own limits.
        Heif().heif_context_set_maximum_image_size_limit(FContext.get(), TZelImageCodec::MaxSide);
        // The context keeps pointing into AData: the buffer must stay valid as long as the reader
        // lives.
        heif_error e = Heif().heif_context_read_from_memory_without_copy(FContext.get(), AData, ASize, nullptr);
        if (e.code != heif_error_Ok)
            return Fail(HeifError(e));
        heif_image_handle* handle = nullptr;
        e = Heif().heif_context_get_primary_image_handle(FContext.get(), &handle);
        // The handle is owned before the error is checked, so one returned alongside an error is
        // still released.
        FHandle.reset(handle);
        if (e.code != heif_error_Ok || !FHandle)
            return Fail(HeifError(e));
        FSize = QSize(Heif().heif_image_handle_get_width(handle), Heif().heif_image_handle_get_height(handle));
        if (FSize.width() <= 0 || FSize.height() <= 0)
            return Fail(QStringLiteral("HEIF: the image is empty"));
        // CheckSize fills FError; the prefixed text is built from it before Fail overwrites it.
        if (!TZelImageCodec::CheckSize(FSize.width(), FSize.height(), &FError))
            return Fail(QStringLiteral("HEIF: ") + FError);
        return true;
    }

    heif_image_handle* Handle() const { return FHandle.get(); }
    QSize Size() const { return FSize; }
    const QString& Error() const { return FError; }
    // Stores the text and returns false so that callers can write "return Fail(...)".
    bool Fail(const QString& AError)
    {
        FError = AError;
        return false;
    }

private:
    std::unique_ptr<heif_context, TContextDeleter> FContext;
    std::unique_ptr<heif_image_handle, THandleDeleter> FHandle;
    QSize FSize;
    QString FError;
};

} // namespace

bool TZelImageHeif::IsHeif(const uint8_t* AData, size_t ASize)
{
    // Every HEIF file starts with its file type box: others are told apart without loading libheif.
    if (ASize < 12 || std::memcmp(AData + 4, "ftyp", 4) != 0 || !Heif().Loaded)
        return false;
    // At most the first 64 bytes go to libheif, so the cast to int cannot overflow.
    const heif_filetype_result r = Heif().heif_check_filetype(AData, int(std::min<size_t>(ASize, 64)));
    // A brand libheif recognises but cannot decode still counts as HEIF.
    return r == heif_filetype_yes_supported || r == heif_filetype_yes_unsupported;
}

bool TZelImageHeif::Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult)
{
    AResult = TZelImageDecoded();
    THeifReader reader;
    if (!reader.Open(AData, ASize)) {
        AResult.Error = reader.Error();
        return false;
    }
    // Alpha decides the layout asked for: RGBA gives 4 bytes a pixel, RGB 3.
    const bool alpha = Heif().heif_image_handle_has_alpha_channel(reader.Handle()) != 0;
    const std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(Heif().heif_decoding_options_alloc());
    heif_image* decoded = nullptr;
    const heif_error e =
        Heif().heif_decode_image(reader.Handle(), &decoded, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    // Owned before the error check so a returned image is released on failure too.
    const std::unique_ptr<heif_image, TImageDeleter> image(decoded);
    if (e.code != heif_error_Ok || !image) {
        AResult.Error = HeifError(e);
        return false;
    }
    // The decoded image's own size governs the plane, so it is checked again rather than trusting
    // the handle's.
    const int w = Heif().heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = Heif().heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    // Stride is in bytes and may exceed width times bytes per pixel; rows are stepped by it.
    const uint8_t* plane = Heif().heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0 || !TZelImageCodec::CheckSize(w, h)) {
        AResult.Error = QStringLiteral("HEIF: the decoder gave no pixels");
        return false;
    }
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) {
        AResult.Error = QStringLiteral("HEIF: not enough memory for %1 x %2 pixels").arg(w).arg(h);
        return false;
    }
    const int bytes = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        // The offset is computed in size_t so that a large height times stride cannot overflow
        // int.
        const uint8_t* p = plane + size_t(y) * size_t(stride);
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x, p += bytes)
            line[x] = qRgba(p[0], p[1], p[2], alpha ? p[3] : 255);
    }
    // For premultiplied alpha the pixels are first relabelled as premultiplied without change,
    // then converted to straight ARGB32, which divides the colour by alpha; if the relabelling
    // fails the pixels stay as copied.
    if (alpha && Heif().heif_image_handle_is_premultiplied_alpha(reader.Handle()) &&
        out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
        out.convertTo(QImage::Format_ARGB32);
    AResult.Image = std::move(out);
    AResult.HasAlpha = alpha;
    return true;
}

// Reads only the container's header; no pixels are decoded. Failure gives (0, 0) and the reader's
// error text.
QSize TZelImageHeif::ReadSize(const uint8_t* AData, size_t ASize, QString* AError)
{
    THeifReader reader;
    if (!reader.Open(AData, ASize)) {
        if (AError)
            *AError = reader.Error();
        return QSize(0, 0);
    }
    return reader.Size();
}
