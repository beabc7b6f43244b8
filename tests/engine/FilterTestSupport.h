#pragma once

#include "GR32.h"
#include "TBitmap32.h"

#include <initializer_list>
#include <vector>

// Tiny images for the filter tests: one row of the given pixels.
inline TBitmap32 FilterRow(std::initializer_list<TColor32> APixels)
{
    TBitmap32 b(int(APixels.size()), 1);
    int x = 0;
    for (TColor32 c : APixels)
        b.SetPixel(x++, 0, c);
    return b;
}

inline std::vector<TColor32> FilterPixels(const TBitmap32& ABitmap)
{
    std::vector<TColor32> out;
    for (int y = 0; y < ABitmap.Height(); ++y)
        for (int x = 0; x < ABitmap.Width(); ++x)
            out.push_back(ABitmap.Pixel(x, y));
    return out;
}

// Every combination of a few levels per channel, with varied alpha: 6^3 pixels.
inline TBitmap32 FilterSwatch()
{
    const int levels[] = {0, 1, 64, 127, 200, 255};
    TBitmap32 b(36, 6);
    int i = 0;
    for (int r : levels)
        for (int g : levels)
            for (int bl : levels) {
                b.SetPixel(i % 36, i / 36, Color32(uint8_t(r), uint8_t(g), uint8_t(bl), uint8_t(255 - 40 * (i % 6))));
                ++i;
            }
    return b;
}

// A smooth opaque picture with a few shapes, for the distortions and the blur.
inline TBitmap32 FilterPicture(int AW = 64, int AH = 48)
{
    TBitmap32 b(AW, AH);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x) {
            const bool check = ((x / 8) + (y / 8)) % 2 == 0;
            b.SetPixel(x, y, Color32(uint8_t(x * 255 / (AW - 1)), uint8_t(y * 255 / (AH - 1)), check ? 220 : 40));
        }
    return b;
}
