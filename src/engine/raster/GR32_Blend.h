#pragma once

#include "GR32.h"

// Blending of non-premultiplied 32-bit pixels. F is the foreground (source) pixel, B the background (destination);
// alphas a = Fa and b = Ba run 0..255 and stand for a / 255 and b / 255.
//
// BlendReg (cmBlend) is meant for an opaque destination: each colour channel moves from B towards F by a,
//     C = round((Fc * a + Bc * (255 - a)) / 255),
// and the alpha is the source-over alpha, A = round(a + b * (255 - a) / 255), so that over an opaque background the
// result stays opaque and equals MergeReg.
//
// MergeReg (cmMerge) is exact source-over on non-premultiplied colour, for destinations that are themselves
// transparent:
//     W = a * 255 + b * (255 - a)                      (the out alpha, times 255)
//     A = round(W / 255)
//     C = round((Fc * a * 255 + Bc * b * (255 - a)) / W)
// which is out alpha = Fa + Ba (1 - Fa) and out colour = (Fc Fa + Bc Ba (1 - Fa)) / out alpha with fractional alphas.
// Rounding is to nearest, halves to even (a division by 255 never lands on a half).
//
// Both keep the exact cases exact: a fully transparent source leaves B, a fully opaque source gives F, and MergeReg
// over a fully transparent destination gives F. The Ex forms first scale the source alpha by a master alpha M:
// a' = round(a * M / 255).

namespace GR32Detail {
// round(AX / 255) for 0 <= AX <= 255 * 255 + 255.
inline constexpr uint32_t Div255(uint32_t AX)
{
    AX += 128;
    return (AX + (AX >> 8)) >> 8;
}
// ANum / ADen rounded to nearest, halves to even.
inline constexpr uint32_t DivRound(uint32_t ANum, uint32_t ADen)
{
    const uint32_t q = ANum / ADen, r = ANum - q * ADen;
    return q + ((2 * r > ADen || (2 * r == ADen && (q & 1))) ? 1 : 0);
}
} // namespace GR32Detail

inline constexpr TColor32 BlendReg(TColor32 F, TColor32 B)
{
    using GR32Detail::Div255;
    const uint32_t a = F >> 24;
    if (a == 0)
        return B;
    if (a == 255)
        return F;
    const uint32_t na = 255 - a;
    const uint32_t r = Div255(((F >> 16) & 0xFF) * a + ((B >> 16) & 0xFF) * na);
    const uint32_t g = Div255(((F >> 8) & 0xFF) * a + ((B >> 8) & 0xFF) * na);
    const uint32_t bl = Div255((F & 0xFF) * a + (B & 0xFF) * na);
    const uint32_t alpha = a + Div255((B >> 24) * na);
    return alpha << 24 | r << 16 | g << 8 | bl;
}

inline constexpr TColor32 BlendRegEx(TColor32 F, TColor32 B, uint8_t M)
{
    return BlendReg((F & 0x00FFFFFFu) | GR32Detail::Div255((F >> 24) * M) << 24, B);
}

inline constexpr TColor32 MergeReg(TColor32 F, TColor32 B)
{
    using GR32Detail::Div255;
    using GR32Detail::DivRound;
    const uint32_t a = F >> 24;
    const uint32_t b = B >> 24;
    if (a == 0)
        return B;
    if (a == 255 || b == 0)
        return F;
    if (b == 255)
        return BlendReg(F, B);
    const uint32_t fw = a * 255;       // weight of the source colour
    const uint32_t bw = b * (255 - a); // weight of the destination colour
    const uint32_t w = fw + bw;        // out alpha * 255, > 0
    const uint32_t r = DivRound(((F >> 16) & 0xFF) * fw + ((B >> 16) & 0xFF) * bw, w);
    const uint32_t g = DivRound(((F >> 8) & 0xFF) * fw + ((B >> 8) & 0xFF) * bw, w);
    const uint32_t bl = DivRound((F & 0xFF) * fw + (B & 0xFF) * bw, w);
    return Div255(w) << 24 | r << 16 | g << 8 | bl;
}

inline constexpr TColor32 MergeRegEx(TColor32 F, TColor32 B, uint8_t M)
{
    return MergeReg((F & 0x00FFFFFFu) | GR32Detail::Div255((F >> 24) * M) << 24, B);
}

// The same over ACount pixels: ADest[i] = Reg(ASource[i], ADest[i]).
void BlendLine(const TColor32* ASource, TColor32* ADest, int ACount);
void BlendLineEx(const TColor32* ASource, TColor32* ADest, int ACount, uint8_t AMasterAlpha);
void MergeLine(const TColor32* ASource, TColor32* ADest, int ACount);
void MergeLineEx(const TColor32* ASource, TColor32* ADest, int ACount, uint8_t AMasterAlpha);

// Puts ACount pixels of ASource onto ADest the way a bitmap with these settings is drawn: dmOpaque copies them as
// they are (the master alpha plays no part), dmBlend blends them by ACombineMode with the master alpha.
void CombineLine(const TColor32* ASource, TColor32* ADest, int ACount, TDrawMode ADrawMode, TCombineMode ACombineMode,
                 uint8_t AMasterAlpha);
