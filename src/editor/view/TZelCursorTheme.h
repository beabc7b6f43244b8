#pragma once

#include "TZelSurfaceEvent.h"

#include <QCursor>
#include <QString>

#include <array>
#include <optional>

// The pointer shapes of the project view, read from a cursor folder (e.g. <Data>/Cursor/Standart): one PNG per
// shape ("TransformMove.png", "TransformRotate.png", "TransformCornerNWSE.png", "TransformCornerNESW.png",
// "TransformSideNS.png", "TransformSideEW.png", "TransformGroupMove.png"), its hot spot in the PNG text chunk
// "HotSpot" ("x,y" in pixels of the 1x picture; the centre when absent), and an optional "@2x" picture beside it
// used on screens of device pixel ratio above 1. A shape whose file is missing or unreadable falls back to the
// nearest shape of the window system, so a broken theme never leaves the view without a cursor.
class TZelCursorTheme
{
public:
    TZelCursorTheme() = default;
    // Reads the folder; returns how many shapes were read from files.
    int Load(const QString& AFolder, qreal ADevicePixelRatio = 1.0);
    // The cursor to show for the surface's wish.
    QCursor Cursor(TZelCursor AShape) const;
    // The file name (without ".png") of a themed shape; empty for the shapes the system draws.
    static QString FileName(TZelCursor AShape);
    bool IsThemed(TZelCursor AShape) const { return FCursors[Index(AShape)].has_value(); }

private:
    static constexpr int Count = int(TZelCursor::HandPoint) + 1;
    static int Index(TZelCursor AShape) { return int(AShape); }
    std::array<std::optional<QCursor>, Count> FCursors;
};
