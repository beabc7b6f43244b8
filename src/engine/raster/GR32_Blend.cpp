/*
 * Line-at-a-time forms of the per-pixel blends declared in GR32_Blend.h. BlendLine and MergeLine
 * apply BlendReg or MergeReg to each pixel, and the Ex forms pass straight to them when the master
 * alpha is 255. CombineLine chooses among these by draw mode and combine mode.
 */
#include "GR32_Blend.h"

#include <cstring>

void BlendLine(const TColor32* ASource, TColor32* ADest, int ACount)
{
    for (int i = 0; i < ACount; ++i)
        ADest[i] = BlendReg(ASource[i], ADest[i]);
}

void BlendLineEx(const TColor32* ASource, TColor32* ADest, int ACount, uint8_t AMasterAlpha)
{
    // A master alpha of 255 leaves every source alpha as it is (Div255(a * 255) = a), so the
    // unscaled loop gives the same pixels.
    if (AMasterAlpha == 255) {
        BlendLine(ASource, ADest, ACount);
        return;
    }
    for (int i = 0; i < ACount; ++i)
        ADest[i] = BlendRegEx(ASource[i], ADest[i], AMasterAlpha);
}

void MergeLine(const TColor32* ASource, TColor32* ADest, int ACount)
{
    int i = 0;
    while (i < ACount) {
        // A run of opaque source pixels (the inside of a photo) replaces what is under it: copied whole.
        int run = i;
        // The unsigned compare tests only the alpha byte: any word at or above 0xFF000000 has
        // alpha 255, for which MergeReg returns the source.
        while (run < ACount && ASource[run] >= 0xFF000000u)
            ++run;
        if (run > i) {
            std::memcpy(ADest + i, ASource + i, size_t(run - i) * sizeof(TColor32));
            i = run;
            continue;
        }
        ADest[i] = MergeReg(ASource[i], ADest[i]);
        ++i;
    }
}

void MergeLineEx(const TColor32* ASource, TColor32* ADest, int ACount, uint8_t AMasterAlpha)
{
    if (AMasterAlpha == 255) {
        MergeLine(ASource, ADest, ACount);
        return;
    }
    for (int i = 0; i < ACount; ++i)
        ADest[i] = MergeRegEx(ASource[i], ADest[i], AMasterAlpha);
}

void CombineLine(const TColor32* ASource, TColor32* ADest, int ACount, TDrawMode ADrawMode, TCombineMode ACombineMode,
                 uint8_t AMasterAlpha)
{
    if (ACount <= 0)
        return;
    if (ADrawMode == dmOpaque) {
        // memmove still gives the right pixels when the source and destination ranges overlap.
        std::memmove(ADest, ASource, size_t(ACount) * sizeof(TColor32));
        return;
    }
    // A zero master alpha scales every source alpha to 0, and each blend then leaves the
    // destination pixel unchanged, so the loop is skipped.
    if (AMasterAlpha == 0)
        return;
    if (ACombineMode == cmMerge)
        MergeLineEx(ASource, ADest, ACount, AMasterAlpha);
    else
        BlendLineEx(ASource, ADest, ACount, AMasterAlpha);
}
