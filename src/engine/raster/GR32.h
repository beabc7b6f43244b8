#pragma once

#include <cstdint>

// Basic types of the raster layer.
//
// A pixel is a 32-bit word A<<24 | R<<16 | G<<8 | B, not premultiplied: the layout of QImage::Format_ARGB32.
using TColor32 = uint32_t;

inline constexpr uint8_t AlphaComponent(TColor32 C)
{
    return uint8_t(C >> 24);
}
inline constexpr uint8_t RedComponent(TColor32 C)
{
    return uint8_t(C >> 16);
}
inline constexpr uint8_t GreenComponent(TColor32 C)
{
    return uint8_t(C >> 8);
}
inline constexpr uint8_t BlueComponent(TColor32 C)
{
    return uint8_t(C);
}
inline constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 0xFF)
{
    return TColor32(A) << 24 | TColor32(R) << 16 | TColor32(G) << 8 | TColor32(B);
}
// Mask intensity: (R * 61 + G * 174 + B * 21) >> 8, 0..255.
inline constexpr uint8_t Intensity(TColor32 C)
{
    return uint8_t((RedComponent(C) * 61 + GreenComponent(C) * 174 + BlueComponent(C) * 21) >> 8);
}

// How a bitmap is drawn onto another: copied as it is, or blended over the destination.
enum TDrawMode { dmOpaque = 0, dmBlend = 1 };
// How blending treats the destination's alpha: cmBlend assumes an opaque destination; cmMerge is source-over on
// non-premultiplied colour, for destinations that are themselves transparent.
enum TCombineMode { cmBlend = 0, cmMerge = 1 };
// What a resampler reads outside the source: unchecked (callers guarantee the inside), clamped to the edge,
// wrapped around (tiling), or transparent. The ordinals are written in settings files.
enum TPixelAccessMode { pamUnsafe = 0, pamSafe = 1, pamWrap = 2, pamTransparentEdge = 3 };
