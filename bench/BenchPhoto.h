#pragma once

// The test picture of the resampling benchmarks, shared by bench_resample and bench_resample_tool so both time the
// same pixels.

#include "GR32.h"
#include "TBitmap32.h"

#include <cstdint>
#include <vector>

// A photo-like opaque picture: smooth colour fields, fine texture and a little noise, the same every run.
inline TBitmap32 MakePhoto(int AWidth, int AHeight)
{
    TBitmap32 bitmap(AWidth, AHeight);
    std::vector<double> fx(size_t(AWidth) * 3), fy(size_t(AHeight) * 3);
    for (int x = 0; x < AWidth; ++x)
        for (int c = 0; c < 3; ++c)
            fx[size_t(x) * 3 + size_t(c)] = 70 * std::sin(x * (0.0011 + 0.0004 * c) + c) + 20 * std::sin(x * 0.037);
    for (int y = 0; y < AHeight; ++y)
        for (int c = 0; c < 3; ++c)
            fy[size_t(y) * 3 + size_t(c)] = 50 * std::cos(y * (0.0017 + 0.0003 * c) + 2 * c) + 15 * std::cos(y * 0.029);
    uint32_t seed = 0x9E3779B9u;
    for (int y = 0; y < AHeight; ++y) {
        TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < AWidth; ++x) {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            int v[3];
            for (int c = 0; c < 3; ++c) {
                const double value = 128 + fx[size_t(x) * 3 + size_t(c)] + fy[size_t(y) * 3 + size_t(c)] +
                                     int((seed >> (8 * c)) & 0x1F) - 16;
                v[c] = value < 0 ? 0 : value > 255 ? 255 : int(value);
            }
            line[x] = Color32(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]));
        }
    }
    return bitmap;
}
