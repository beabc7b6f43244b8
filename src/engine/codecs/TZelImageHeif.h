#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

// HEIF/HEIC and AVIF through libheif: the primary image, with its rotation and mirroring boxes applied and its
// alpha plane when it has one. Images in other encodings of the container are refused with an error text.
class TZelImageHeif
{
public:
    static bool IsHeif(const uint8_t* AData, size_t ASize);
    static bool Decode(const uint8_t* AData, size_t ASize, TZelImageDecoded& AResult);
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);
};
