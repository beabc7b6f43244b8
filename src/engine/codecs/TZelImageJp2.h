#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

// JPEG 2000 (JP2 files and raw J2K codestreams) through OpenJPEG. Greyscale, RGB, sYCC and CMYK, with or without
// alpha; palettes and channel definitions are applied by OpenJPEG; any precision is scaled to 8 bits; chroma
// subsampling is undone by repeating samples. e-YCC is refused. A size hint picks the smallest resolution level
// that still covers it.
class TZelImageJp2
{
public:
    // A JP2 signature box or a J2K codestream's SOC + SIZ markers.
    static bool IsJp2(const uint8_t* AData, size_t ASize);

    static bool Decode(const uint8_t* AData, size_t ASize, QSize AHint, TZelImageDecoded& AResult);
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);
};
