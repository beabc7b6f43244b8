#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// Reduces an image to a palette of at most 256 colours for the GIF writer. An image with no more distinct colours
// than allowed keeps them exactly; otherwise a median cut over a 5-5-5 bit histogram chooses the palette (each box
// split at the median of its population along its longest side, the box with the largest population times side
// length split first; an entry is the mean of its box) and each pixel takes the nearest entry. No dithering.
class TZelImageQuantizer
{
public:
    // AImage is Format_ARGB32. When ATransparent is set, pixels with alpha below 128 get the index of one extra,
    // transparent entry (the last one) and are left out of the colour choice. AMaxColours counts the transparent
    // entry too (2..256). Returns the palette (alpha 255, or 0 for the transparent entry) and one index per pixel,
    // row by row without padding.
    static void Quantize(const QImage& AImage, int AMaxColours, bool ATransparent, std::vector<QRgb>& APalette,
                         std::vector<uint8_t>& AIndices);
};
