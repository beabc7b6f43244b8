#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// The GIF writer (giflib): one GIF89a frame with a palette of at most 256 colours from TZelImageQuantizer, and a
// transparent entry for pixels whose alpha is below 128 when the alpha is kept. Reading goes through the Qt plugin.
class TZelImageGif
{
public:
    static bool Encode(const QImage& AImage, bool AHasAlpha, QIODevice& AOut, QString* AError);
};
