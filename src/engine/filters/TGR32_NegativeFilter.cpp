/*
 * Inverts red, green and blue in place by XOR with 0x00FFFFFF, which leaves the alpha byte
 * untouched and needs no table or bounds check.
 */
#include "TGR32_NegativeFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_NegativeFilter::TGR32_NegativeFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Негатив"));
}

void TGR32_NegativeFilter::DoPaint(TBitmap32& ABuffer)
{
    ForEachLine(ABuffer, [](uint32_t* ALine, int AWidth) {
        // Example: 0xFF102030 becomes 0xFFEFDFCF.
        for (int x = 0; x < AWidth; ++x)
            ALine[x] ^= 0x00FFFFFFu;
    });
}
