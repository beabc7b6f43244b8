/*
 * Loads pointer shapes from PNG files in a folder and hands out a QCursor for each shape, falling
 * back to Qt's standard cursors for any shape without a loaded picture. FileName maps a shape to
 * its file stem. Load reads each file, takes the hot spot from the image's "HotSpot" text, and
 * prefers a double-size "@2x" picture on high-density screens. Cursor checks the loaded slot
 * first. Load clears every slot before reading, so calling it again replaces the previous theme.
 */
#include "TZelCursorTheme.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <algorithm>

// Default and HandPoint have no file name, so Load skips them and Cursor always gives Qt's own
// shapes for them.
QString TZelCursorTheme::FileName(TZelCursor AShape)
{
    switch (AShape) {
    case TZelCursor::Move:
        return QStringLiteral("TransformMove");
    case TZelCursor::Rotate:
        return QStringLiteral("TransformRotate");
    case TZelCursor::CornerNWSE:
        return QStringLiteral("TransformCornerNWSE");
    case TZelCursor::CornerNESW:
        return QStringLiteral("TransformCornerNESW");
    case TZelCursor::SideNS:
        return QStringLiteral("TransformSideNS");
    case TZelCursor::SideEW:
        return QStringLiteral("TransformSideEW");
    case TZelCursor::GroupMove:
        return QStringLiteral("TransformGroupMove");
    case TZelCursor::Default:
    case TZelCursor::HandPoint:
        break;
    }
    return {};
}

int TZelCursorTheme::Load(const QString& AFolder, qreal ADevicePixelRatio)
{
    // Counts only the shapes that got a picture; a shape whose file is missing or rejected keeps
    // an empty slot.
    int loaded = 0;
    for (int i = 0; i < Count; ++i) {
        FCursors[i].reset();
        const QString name = FileName(TZelCursor(i));
        if (name.isEmpty())
            continue;
        const QString base = AFolder + QStringLiteral("/") + name;
        QImage image(base + QStringLiteral(".png"));
        // A missing, unreadable or larger-than-256-pixel picture leaves the shape to Qt's cursor.
        if (image.isNull() || image.width() > 256 || image.height() > 256)
            continue;
        // The hot spot is given in pixels of the 1x picture; a bad or missing value means the centre, and a value
        // outside the picture is pulled inside (a cursor whose hot spot lies outside it points nowhere).
        int hotX = image.width() / 2, hotY = image.height() / 2;
        // The text must read "x,y"; for example "40,3" on a 32x32 picture gives the hot spot
        // (31,3).
        const QStringList parts = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
        if (parts.size() == 2) {
            bool okX = false, okY = false;
            const int x = parts[0].trimmed().toInt(&okX), y = parts[1].trimmed().toInt(&okY);
            if (okX && okY) {
                hotX = std::clamp(x, 0, image.width() - 1);
                hotY = std::clamp(y, 0, image.height() - 1);
            }
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        if (ADevicePixelRatio > 1.0) {
            const QImage large(base + QStringLiteral("@2x.png"));
            // The 2x picture is used only at exactly twice the 1x size; otherwise the 1x picture
            // is kept.
            if (large.width() == image.width() * 2 && large.height() == image.height() * 2) {
                pixmap = QPixmap::fromImage(large);
                pixmap.setDevicePixelRatio(2.0);
            }
        }
        // Qt takes the hot spot of a high-resolution pixmap in device-independent pixels, like the file's.
        FCursors[i] = QCursor(pixmap, hotX, hotY);
        ++loaded;
    }
    return loaded;
}

QCursor TZelCursorTheme::Cursor(TZelCursor AShape) const
{
    // A loaded picture comes first; otherwise the shape maps to the nearest standard Qt cursor.
    if (const auto& themed = FCursors[Index(AShape)])
        return *themed;
    switch (AShape) {
    case TZelCursor::Move:
    case TZelCursor::GroupMove:
        return Qt::SizeAllCursor;
    case TZelCursor::Rotate:
        return Qt::CrossCursor;
    case TZelCursor::CornerNWSE:
        return Qt::SizeFDiagCursor;
    case TZelCursor::CornerNESW:
        return Qt::SizeBDiagCursor;
    case TZelCursor::SideNS:
        return Qt::SizeVerCursor;
    case TZelCursor::SideEW:
        return Qt::SizeHorCursor;
    case TZelCursor::HandPoint:
        return Qt::PointingHandCursor;
    case TZelCursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}
