#pragma once

// Small helpers for the raster tests: tiny bitmaps written out pixel by pixel, and readable pixel dumps for failures.

#include "TBitmap32.h"

#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

// A AWidth x AHeight bitmap with the pixels given row by row.
inline TBitmap32 MakeBitmap(int AWidth, int AHeight, std::initializer_list<TColor32> APixels)
{
    TBitmap32 bitmap(AWidth, AHeight);
    auto it = APixels.begin();
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth && it != APixels.end(); ++x)
            bitmap.SetPixel(x, y, *it++);
    return bitmap;
}

inline std::vector<TColor32> PixelsOf(const TBitmap32& ABitmap)
{
    std::vector<TColor32> pixels;
    for (int y = 0; y < ABitmap.Height(); ++y)
        for (int x = 0; x < ABitmap.Width(); ++x)
            pixels.push_back(ABitmap.Pixel(x, y));
    return pixels;
}

// "WxH" and the pixels as $AARRGGBB, one row per line: what a failing comparison prints.
inline std::string Dump(const TBitmap32& ABitmap)
{
    QString text = QStringLiteral("%1x%2").arg(ABitmap.Width()).arg(ABitmap.Height());
    for (int y = 0; y < ABitmap.Height(); ++y) {
        text += QStringLiteral("\n ");
        for (int x = 0; x < ABitmap.Width(); ++x)
            text += QStringLiteral(" %1").arg(ABitmap.Pixel(x, y), 8, 16, QLatin1Char('0')).toUpper();
    }
    return text.toStdString();
}

inline std::string Hex(TColor32 AColor)
{
    return QStringLiteral("%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper().toStdString();
}

// Every pixel equal to those of a bitmap written out the same way.
#define EXPECT_BITMAP_EQ(ACTUAL, W, H, ...)                                                                            \
    do {                                                                                                               \
        const TBitmap32 expected_ = MakeBitmap(W, H, __VA_ARGS__);                                                     \
        const TBitmap32& actual_ = (ACTUAL);                                                                           \
        EXPECT_TRUE(actual_.Width() == (W) && actual_.Height() == (H) && PixelsOf(actual_) == PixelsOf(expected_))     \
            << "actual   " << Dump(actual_) << "\nexpected " << Dump(expected_);                                       \
    } while (0)
