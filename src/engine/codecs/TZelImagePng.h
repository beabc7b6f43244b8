#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

// PNG through libpng, straight into and out of the bitmap's pixel layout (no intermediate image).
//
// Decoding keeps what the files hold in 8 bits per channel: palettes, grey levels below 8 bits and transparent
// colours (tRNS) expanded, 16-bit channels scaled with rounding, grey turned to RGB, interlaced files
// de-interlaced; no gamma or colour management is applied. A file is refused before any pixel memory is allocated
// when its declared size is refused by TZelImageCodec::CheckSize, when a chunk runs past the end of the file, or
// when its image data could not hold the declared pixels even at deflate's best ratio (a few bytes declaring a huge
// picture). A damaged or truncated file fails with libpng's message; nothing is printed.
//
// Encoding writes 8-bit RGB, or RGBA when asked to keep alpha, with the fast settings of quick writers: one cheap
// filter (Sub) on every row and a low zlib level, which costs a little size for several times the speed of an
// exhaustive encoder. libpng's fatal errors come back through a longjmp; everything that lives across it is held in
// one heap object, so no C++ destructor is skipped.
class TZelImagePng
{
public:
    // Starts with the PNG signature.
    static bool IsPng(const uint8_t* AData, size_t ASize);

    // Decodes the bytes into AResult.Image (Format_ARGB32, not premultiplied), or sets AResult.Error.
    // With AFeed, the rows of a file that is not interlaced are handed on as they are decoded (AFeed is not ended
    // here).
    static bool Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult, TZelRowFeed* AFeed = nullptr);

    // The size from the header; (0, 0) and AError on failure.
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);

    // Writes AImage (Format_ARGB32 or Format_RGB32 are written as they are, other formats converted) to AOut.
    // ARowsReady and AHeight as for TZelImageCodec::EncodeWindow (ARowsReady may be empty: every row is final;
    // AHeight 0: AImage's height).
    static bool Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError,
                       const TZelImageCodec::TRowsReady& ARowsReady = {}, int AHeight = 0);
};
