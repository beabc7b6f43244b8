#include "TCollageMask.h"

#include "TZelImageCodec.h"

#include <algorithm>

bool TCollageMask::Load(const QString& AFile, QSize AArea)
{
    FImage = QImage();
    FArea = AArea;
    FError.clear();
    QString error;
    const QSize size = TZelImageCodec::ReadSize(AFile, &error);
    if (size.isEmpty()) {
        FError = error.isEmpty() ? QStringLiteral("cannot read the mask picture") : error;
        return false;
    }
    if (qint64(size.width()) * size.height() > MaxPixels) {
        FError = QStringLiteral("the mask picture of %1 x %2 pixels is too large (at most %3 million pixels)")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(MaxPixels / 1'000'000);
        return false;
    }
    // Decoding at a reduced scale changes which source pixel a cell reads only by a fraction of a cell, and only
    // for pictures many times larger than the area.
    const bool reduce = AArea.width() > 0 && AArea.height() > 0 && size.width() >= 4 * AArea.width() &&
                        size.height() >= 4 * AArea.height();
    TZelImageDecoded decoded = TZelImageCodec::Decode(AFile, reduce ? AArea : QSize());
    if (decoded.Image.isNull()) {
        FError = decoded.Error.isEmpty() ? QStringLiteral("cannot read the mask picture") : decoded.Error;
        return false;
    }
    FImage = decoded.Image.convertToFormat(QImage::Format_ARGB32);
    return true;
}

void TCollageMask::SetImage(const QImage& AImage, QSize AArea)
{
    FImage = AImage.convertToFormat(QImage::Format_ARGB32);
    FArea = AArea;
    FError.clear();
}

unsigned TCollageMask::Pixel(int APx, int APy) const
{
    const int aw = FArea.width(), ah = FArea.height();
    const int px = std::clamp(APx, 0, std::max(0, aw - 1));
    const int py = std::clamp(APy, 0, std::max(0, ah - 1));
    // Nearest neighbour: the area pixel's centre (px + 0.5) maps to source column floor((px + 0.5) × sw / aw), in
    // integers so that every machine picks the same pixel.
    const qint64 sw = FImage.width(), sh = FImage.height();
    const int sx = int(std::min<qint64>(sw - 1, (qint64(2 * px + 1) * sw) / (2 * qint64(aw))));
    const int sy = int(std::min<qint64>(sh - 1, (qint64(2 * py + 1) * sh) / (2 * qint64(ah))));
    return reinterpret_cast<const unsigned*>(FImage.constScanLine(sy))[sx];
}
