/*
 * Writes an image as a single GIF89a frame through giflib into a QIODevice. Encode quantizes the
 * pixels with TZelImageQuantizer to a palette and one index byte per pixel, pads the palette to a
 * power-of-two colour table, then hands giflib the screen descriptor, an optional graphics control
 * extension naming the transparent index, the image descriptor and the index rows in order. The
 * output reaches the device through WriteToDevice, which finds it in the file's UserData. TGifFile
 * owns the giflib handle, so every early return still closes it, and Close lets a successful run
 * report a failure of the final flush.
 */
#include "TZelImageGif.h"

#include "TZelImageQuantizer.h"

#include <QIODevice>

#include <memory>
#include <vector>

#include <gif_lib.h>

namespace {

// giflib's output callback: QIODevice::write's byte count, or its -1 on error, is passed back as
// the count giflib checks.
int WriteToDevice(GifFileType* AGif, const GifByteType* AData, int ACount)
{
    auto* device = static_cast<QIODevice*>(AGif->UserData);
    return int(device->write(reinterpret_cast<const char*>(AData), ACount));
}

// Frees the colour map on every return path of Encode.
struct TMapDeleter {
    void operator()(ColorMapObject* AMap) const { GifFreeMapObject(AMap); }
};

// Closes the file at the end of the scope (flushing what giflib still holds) unless it was closed already.
class TGifFile
{
public:
    explicit TGifFile(GifFileType* AGif) : FGif(AGif) {}
    ~TGifFile()
    {
        if (FGif) {
            int error = 0;
            EGifCloseFile(FGif, &error);
        }
    }
    GifFileType* Get() const { return FGif; }
    // FGif is cleared first so the destructor never closes the same handle a second time.
    bool Close(int& AError)
    {
        GifFileType* gif = FGif;
        FGif = nullptr;
        return EGifCloseFile(gif, &AError) == GIF_OK;
    }

private:
    GifFileType* FGif;
};

} // namespace

bool TZelImageGif::Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError)
{
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = QStringLiteral("GIF: ") + AText;
        return false;
    };
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1)
        return fail(QStringLiteral("the image is empty"));
    // GIF stores each side in a 16-bit field.
    if (AImage.width() > 0xFFFF || AImage.height() > 0xFFFF)
        return fail(QStringLiteral("sides above 65535 pixels cannot be written"));
    const int w = AImage.width(), h = AImage.height();

    std::vector<QRgb> palette;
    std::vector<uint8_t> indices;
    TZelImageQuantizer::Quantize(AImage, 256, AHasAlpha, palette, indices);
    bool anyTransparent = false;
    // With alpha kept, the last palette entry is taken as the transparent index.
    const int transparentIndex = AHasAlpha ? int(palette.size()) - 1 : -1;
    // The transparency extension is written only when some pixel actually uses that index.
    if (AHasAlpha)
        for (uint8_t i : indices)
            if (i == transparentIndex) {
                anyTransparent = true;
                break;
            }
    // The colour table has a power-of-two size, at least 2.
    int bits = 1;
    // Smallest power of two holding the palette, never below 2: 5 colours give bits 3 and a table
    // of 8, the 3 spare entries black; 1 or 0 colours give 2 entries.
    while ((1 << bits) < int(palette.size()))
        ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                  GifByteType(qBlue(palette[i]))};
    const std::unique_ptr<ColorMapObject, TMapDeleter> map(GifMakeMapObject(1 << bits, colours.data()));
    if (!map)
        return fail(QStringLiteral("not enough memory"));

    int error = 0;
    TGifFile file(EGifOpen(&AOut, WriteToDevice, &error));
    GifFileType* gif = file.Get();
    if (!gif)
        return fail(QString::fromLatin1(GifErrorString(error)));
    // gif->Error holds the code of the giflib call that just failed.
    auto gifFail = [&]() { return fail(QString::fromLatin1(GifErrorString(gif->Error))); };
    // Asks for the GIF89a header, which the graphics control extension needs.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, w, h, bits, 0, map.get()) != GIF_OK)
        return gifFail();
    if (anyTransparent) {
        // No disposal, no user input, zero delay; only the transparent index matters for a single
        // frame.
        GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
            return gifFail();
    }
    // One frame covering the whole screen, not interlaced, using the global colour table.
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_OK)
        return gifFail();
    for (int y = 0; y < h; ++y)
        if (EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) != GIF_OK)
            return gifFail();
    // Closing flushes what giflib still buffers, so a write error can surface only here.
    if (!file.Close(error))
        return fail(QString::fromLatin1(GifErrorString(error)));
    return true;
}
