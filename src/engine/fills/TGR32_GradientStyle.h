#pragma once

#include <cstdint>

// The layout of a gradient's colours; stored in files as its ordinal. Radial styles run outwards from a centre, an
// edge's middle or a corner; linear and reflected ones across; diagonal, arrow, diamond and butterfly styles along
// sums and differences of the coordinates.
enum TGR32_GradientStyle : uint8_t {
    gsRadialC = 0,
    gsRadialT = 1,
    gsRadialB = 2,
    gsRadialL = 3,
    gsRadialR = 4,
    gsRadialTL = 5,
    gsRadialTR = 6,
    gsRadialBL = 7,
    gsRadialBR = 8,
    gsLinearH = 9,
    gsLinearV = 10,
    gsReflectedH = 11,
    gsReflectedV = 12,
    gsDiagonalLF = 13,
    gsDiagonalLB = 14,
    gsDiagonalRF = 15,
    gsDiagonalRB = 16,
    gsArrowL = 17,
    gsArrowR = 18,
    gsArrowU = 19,
    gsArrowD = 20,
    gsDiamond = 21,
    gsButterfly = 22,
};

inline constexpr int GradientStyleCount = gsButterfly + 1;

// Whether an ordinal read from a file names a style.
constexpr bool IsGradientStyle(int64_t AOrdinal)
{
    return AOrdinal >= gsRadialC && AOrdinal <= gsButterfly;
}

// The style's name as written in code ("gsRadialC"), for messages and tests; empty for an ordinal outside the
// enumeration.
inline const char* GradientStyleName(TGR32_GradientStyle AStyle)
{
    static const char* const Names[GradientStyleCount] = {
        "gsRadialC",    "gsRadialT",    "gsRadialB",    "gsRadialL",    "gsRadialR",    "gsRadialTL",
        "gsRadialTR",   "gsRadialBL",   "gsRadialBR",   "gsLinearH",    "gsLinearV",    "gsReflectedH",
        "gsReflectedV", "gsDiagonalLF", "gsDiagonalLB", "gsDiagonalRF", "gsDiagonalRB", "gsArrowL",
        "gsArrowR",     "gsArrowU",     "gsArrowD",     "gsDiamond",    "gsButterfly"};
    return IsGradientStyle(AStyle) ? Names[AStyle] : "";
}
