#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The mask picture of a mask collage, read the way the layout samples it: as if resized with nearest-neighbour
// resampling to the usable area (Trunc(UW) × Trunc(UH)), without making that copy. A point is inside where the
// pixel is dark: (R × 61 + G × 174 + B × 21) >> 8 below 127.
//
// A missing or unreadable picture leaves the mask empty: no point is inside. Pictures of more than MaxPixels are
// refused as unreadable before they are decoded (a mask is a plain black-and-white drawing; a huge one would only
// cost memory); JPEG masks much larger than the area are decoded at a reduced scale.
class TCollageMask
{
public:
    static constexpr qint64 MaxPixels = 64'000'000;

    TCollageMask() = default;
    // Loads AFile for an area of AArea pixels; false (and Error()) when the picture could not be read.
    bool Load(const QString& AFile, QSize AArea);
    // Uses AImage (any format) for an area of AArea pixels.
    void SetImage(const QImage& AImage, QSize AArea);

    bool Empty() const { return FImage.isNull() || FArea.isEmpty(); }
    QSize Area() const { return FArea; }
    const QString& Error() const { return FError; }

    // The pixel (APx, APy) of the area, each clamped to the area.
    unsigned Pixel(int APx, int APy) const;
    static int Luminance(unsigned AColor)
    {
        return int((((AColor >> 16) & 0xFF) * 61 + ((AColor >> 8) & 0xFF) * 174 + (AColor & 0xFF) * 21) >> 8);
    }
    // Whether the area pixel (APx, APy) (clamped) is dark; never for an empty mask.
    bool Inside(int APx, int APy) const { return !Empty() && Luminance(Pixel(APx, APy)) < 127; }

private:
    QImage FImage; // Format_ARGB32
    QSize FArea;
    QString FError;
};
