#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

// EXIF orientation: reading the tag from an APP1 segment and turning decoded pixels upright.
// Orientations 1..8 follow the TIFF/EXIF numbering; 0 and any other value mean "as stored".
class TZelImageExif
{
public:
    // The orientation tag (0x0112) of IFD0 in the payload of a JPEG APP1 segment ("Exif\0\0" + TIFF header + IFDs);
    // 1 when there is none, when it is out of range, or when the payload is damaged. Never reads outside the buffer.
    static int Orientation(const uint8_t* AData, size_t ASize);

    // Whether the orientation exchanges width and height (5 to 8).
    static bool SwapsSides(int AOrientation) { return AOrientation >= 5 && AOrientation <= 8; }

    // AImage (Format_ARGB32) as it is to be displayed for AOrientation. Returns a null image only when the memory for
    // a turned copy could not be had.
    static QImage Apply(QImage AImage, int AOrientation);
};
