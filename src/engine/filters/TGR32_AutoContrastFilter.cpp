/*
 * Finds each colour channel's minimum and maximum over the whole buffer and builds one lookup
 * table per channel that spreads that range over 0..255. The tables are then applied row by row in
 * parallel, keeping alpha.
 */
#include "TGR32_AutoContrastFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_AutoContrastFilter::TGR32_AutoContrastFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Автоконтраст"));
}

void TGR32_AutoContrastFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    int mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    const uint32_t* bits = ABuffer.Bits();
    const int64_t count = int64_t(ABuffer.Width()) * ABuffer.Height();
    for (int64_t i = 0; i < count; ++i) {
        // A fully transparent pixel enters the statistics as white, so it can pull each maximum to
        // 255, yet its own colour is still remapped below.
        const TColor32 c = AlphaComponent(bits[i]) == 0 ? 0xFFFFFFFFu : bits[i];
        const int ch[3] = {RedComponent(c), GreenComponent(c), BlueComponent(c)};
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], ch[k]);
            mx[k] = std::max(mx[k], ch[k]);
        }
    }
    if (mn[0] == 0 && mn[1] == 0 && mn[2] == 0 && mx[0] == 255 && mx[1] == 255 && mx[2] == 255)
        return;
    uint8_t table[3][256] = {};
    for (int k = 0; k < 3; ++k) {
        if (mx[k] <= mn[k])
            continue;
        // Fixed point: step is 2^24 / n, so (j * step) >> 16 is about j * 256 / n. With mn 50 and
        // mx 200, n is 150 and step is 111848; j = 150 gives 255 and j = 75 gives 127.
        const int64_t n = mx[k] - mn[k], step = 16777216 / n;
        for (int64_t j = 0; j <= n; ++j)
            table[k][mn[k] + j] = uint8_t(std::min<int64_t>(255, (j * step) >> 16));
    }
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            ALine[x] = (c & 0xFF000000u) | TColor32(table[0][RedComponent(c)]) << 16 |
                       TColor32(table[1][GreenComponent(c)]) << 8 | table[2][BlueComponent(c)];
        }
    });
}
