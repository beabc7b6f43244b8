/*
 * Draws the overlays' stippled lines and handles with a QPainter. StippleLine walks along the line
 * in runs of one pattern colour and draws each run as one segment without antialiasing. Handle
 * moves the painter to the handle's point, turns and mirrors it, and then draws the theme's
 * picture or a plain square or circle. Both save the painter first and restore it at the end, so
 * the caller's painter state is unchanged.
 */
#include "ZelSurfacePaint.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"
#include "TGR32_MarkerTheme.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZelSurfacePaint {

void StippleLine(QPainter& APainter, const TGR32_BitmapStripple& AStipple, const QPointF& AFrom, const QPointF& ATo,
                 int AAlphaDivisor)
{
    static const std::vector<TColor32> fallback = {0xFF404040, 0xFF404040, 0xFF404040,
                                                   0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    const std::vector<TColor32>& pattern = AStipple.Pattern().empty() ? fallback : AStipple.Pattern();
    // Steps outside a sane range would make thousands of segments a pixel, or one dash across the screen.
    const double step =
        AStipple.Pattern().empty() || !(AStipple.Step() > 0) ? 1.0 : std::clamp(double(AStipple.Step()), 0.05, 20.0);
    const double dx = ATo.x() - AFrom.x(), dy = ATo.y() - AFrom.y();
    const double length = std::hypot(dx, dy);
    // Lines longer than any screen are cut: they only cost time.
    if (!std::isfinite(length) || length <= 0 || length > 1e6)
        return;
    // With a step of 2, each colour covers half a pixel; the clamp above keeps this length between
    // 0.05 and 20.
    const double pixel = 1.0 / step; // the length one pattern colour covers
    const size_t n = pattern.size();
    const double counter = std::isfinite(AStipple.Counter()) ? std::fabs(AStipple.Counter()) : 0.0;
    // The counter picks the colour the line starts with, so a changing counter makes the dashes
    // march. For example, a counter of 7.9 with six colours gives fmod 1.9 and index 1; fabs and
    // the finite check keep the index within 0..n-1.
    size_t index = size_t(std::fmod(counter, double(n)));
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, false);
    double at = 0;
    while (at < length) {
        // Runs of one colour are drawn as one segment.
        const TColor32 colour = pattern[index];
        double run = 0;
        // A run ends at a change of colour or after n colours. A pattern of one colour repeated n
        // times thus gives runs of n pixels, and a pattern of a single entry (n == 1) stops after
        // one step.
        do {
            run += pixel;
            index = (index + 1) % n;
        } while (n > 1 && pattern[index] == colour && run < pixel * n);
        const double end = std::min(length, at + run);
        // A divisor of 3 turns an opaque 255 into 85, and a divisor below 1 counts as 1. A segment
        // whose alpha comes to 0 is not drawn, but at still moves past it.
        const int alpha = int(colour >> 24) / std::max(1, AAlphaDivisor);
        if (alpha > 0) {
            QColor c = QColor::fromRgba(colour);
            c.setAlpha(alpha);
            APainter.setPen(QPen(c, 1));
            // Both ends are interpolated by distance along the line, so the last run is cut at
            // length and no dash overshoots ATo.
            APainter.drawLine(QPointF(AFrom.x() + dx * at / length, AFrom.y() + dy * at / length),
                              QPointF(AFrom.x() + dx * end / length, AFrom.y() + dy * end / length));
        }
        at = end;
    }
    APainter.restore();
}

void Handle(QPainter& APainter, const TGR32_MarkerTheme* ATheme, const QString& AName,
            const TGR32_BitmapHandle& AHandle, float ADegrees, bool AFlipX, bool AFlipY, bool ADisabled, bool ARound)
{
    const QPointF at(AHandle.Point().X, AHandle.Point().Y);
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || !std::isfinite(ADegrees))
        return;
    APainter.save();
    APainter.translate(at);
    // The angle is negated because QPainter turns clockwise on a y-down screen, while ADegrees
    // counts counter-clockwise.
    APainter.rotate(-ADegrees);
    APainter.scale(AFlipX ? -1 : 1, AFlipY ? -1 : 1);
    QImage image;
    if (ATheme && ATheme->HasHandle(AName)) {
        // A painter without a device counts as standard density and never asks for the @2x
        // picture.
        const bool dense = APainter.device() && APainter.device()->devicePixelRatioF() > 1;
        if (dense)
            image = ADisabled ? ATheme->Disabled2x(AName) : ATheme->Enabled2x(AName);
        // This also covers a theme that has no @2x picture of that name: the normal one is used
        // instead.
        if (image.isNull())
            image = ADisabled ? ATheme->Disabled(AName) : ATheme->Enabled(AName);
    }
    if (!image.isNull()) {
        // deviceIndependentSize divides by the image's device pixel ratio, so a @2x picture takes
        // the same logical size and is still centred on the point.
        const QSizeF size = image.deviceIndependentSize();
        APainter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
    } else {
        APainter.setRenderHint(QPainter::Antialiasing, true);
        APainter.setPen(QPen(QColor(ADisabled ? 0xFF808080 : 0xFF202020), 1));
        APainter.setBrush(QColor(ADisabled ? 0xFFD0D0D0 : 0xFFFFFFFF));
        // A 7 by 7 box centred on the handle's point, drawn with antialiasing on.
        const QRectF box(-3.5, -3.5, 7, 7);
        if (ARound)
            APainter.drawEllipse(box);
        else
            APainter.drawRect(box);
    }
    APainter.restore();
}

} // namespace ZelSurfacePaint
