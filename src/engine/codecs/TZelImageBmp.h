#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// The BMP writer: 24-bit rows (BITMAPINFOHEADER) for opaque images, 32-bit with an alpha mask (BITMAPV4HEADER,
// BI_BITFIELDS, sRGB) when the alpha is kept; bottom-up, 72 dpi. Reading goes through the Qt plugin.
class TZelImageBmp
{
public:
    static bool Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError);
};
