#pragma once

#include <QPointF>
#include <QString>

class QPainter;
class TGR32_BitmapHandle;
class TGR32_BitmapStripple;
class TGR32_MarkerTheme;

// Drawing shared by the overlays: stippled lines and handles (from the marker theme, or simple drawn ones).
namespace ZelSurfacePaint {

// A line dashed with the stipple's colours (Step colours a pixel, starting at Counter); a theme without a pattern
// gives a grey and white dash. AAlphaDivisor weakens the colours (guides).
void StippleLine(QPainter& APainter, const TGR32_BitmapStripple& AStipple, const QPointF& AFrom, const QPointF& ATo,
                 int AAlphaDivisor = 1);
// A handle centred on its point, turned by ADegrees (counter-clockwise) and mirrored as asked: the theme's
// picture of that name (its @2x form on a high-density painter; the disabled look when asked), else a small square
// (a circle when ARound).
void Handle(QPainter& APainter, const TGR32_MarkerTheme* ATheme, const QString& AName,
            const TGR32_BitmapHandle& AHandle, float ADegrees, bool AFlipX, bool AFlipY, bool ADisabled,
            bool ARound = false);

} // namespace ZelSurfacePaint
