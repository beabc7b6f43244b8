#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

// Truevision TGA, read and written by the engine itself.
//
// Reading: colour-mapped (8/16-bit indices, 15/16/24/32-bit map entries), true colour (15/16/24/32-bit) and grey
// (8-bit, 16-bit grey + alpha), each raw or RLE (runs may cross rows), any of the four origins. Alpha is used when
// the descriptor declares alpha bits (32-bit colour maps and grey + alpha always carry it) and the TGA 2.0
// extension area, if any, does not call it undefined; a premultiplied alpha is undone; an alpha plane that is zero
// everywhere is taken as opaque (writers that leave the byte unset). The header's size is checked against the codec's
// limits and against the bytes the file holds before any pixel memory is allocated; a file that ends early fails.
//
// Writing: RLE true colour (image type 10), 24-bit, or 32-bit with 8 alpha bits; bottom-left origin (the one every
// reader honours); runs never cross rows; a TGA 2.0 footer without extension area.
class TZelImageTga
{
public:
    // A header that a TGA file could have; TGA has no signature, so this is a plausibility test.
    static bool IsTga(const uint8_t* AData, size_t ASize);

    static bool Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult);
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);
    static bool Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError);
};
