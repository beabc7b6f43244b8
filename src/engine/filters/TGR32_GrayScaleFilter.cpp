/*
 * Turns each pixel grey in place, row by row, writing the shared Grey value into all three colour
 * channels and keeping alpha.
 */
#include "TGR32_GrayScaleFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_GrayScaleFilter::TGR32_GrayScaleFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Обесцветить"));
}

void TGR32_GrayScaleFilter::DoPaint(TBitmap32& ABuffer)
{
    ForEachLine(ABuffer, [](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            const TColor32 y = Grey(c);
            // Example: pure red 0xFFFF0000 gives n = 7650, q = 76, and a rest of 50 with q even,
            // so the pixel becomes 0xFF4C4C4C.
            ALine[x] = (c & 0xFF000000u) | y << 16 | y << 8 | y;
        }
    });
}
