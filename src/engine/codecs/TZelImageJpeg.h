#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

// JPEG through libjpeg-turbo: decoding with DCT scaling and EXIF orientation, reading the size from the header, and
// encoding with quality, smoothing and optimal Huffman tables. libjpeg's fatal errors come back through a longjmp
// to the function that started the work; everything that lives across it is held in one heap object, so no C++
// destructor is skipped.
class TZelImageJpeg
{
public:
    // Starts with the SOI marker and a marker byte.
    static bool IsJpeg(const uint8_t* AData, size_t ASize);

    // Decodes the bytes; AHint as for TZelImageCodec::Decode. Sets AResult.Image upright, or AResult.Error.
    // With AFeed, an upright file's rows are handed on as they are decoded (AFeed is not ended here).
    static bool Decode(const uint8_t* AData, size_t ASize, QSize AHint, TZelImageDecoded& AResult,
                       TZelRowFeed* AFeed = nullptr);

    // The displayed size from the header (width and height exchanged for EXIF orientations 5 to 8).
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);

    // Writes AImage (any format; alpha is ignored) as a baseline JFIF to AOut.
    // ARowsReady and AHeight as for TZelImageCodec::EncodeWindow (ARowsReady may be empty: every row is final;
    // AHeight 0: AImage's height).
    static bool Encode(const QImage& AImage, const TZelJpegProps& AProps, QIODevice& AOut, QString* AError,
                       const TZelImageCodec::TRowsReady& ARowsReady = {}, int AHeight = 0);
};
