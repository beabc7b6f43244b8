#pragma once

#include <QPointF>
#include <Qt>

// The plain input events of the editing surface. The view widget converts its Qt events into these, so that a
// gesture can be driven by a list of events without a display.
enum class TZelMouseButton { None, Left, Right, Middle };

struct TZelPointerEvent {
    QPointF Pos;                                    // viewport (logical) pixels
    TZelMouseButton Button = TZelMouseButton::None; // the button that changed (press/release); None for moves
    Qt::MouseButtons Buttons;                       // buttons held
    Qt::KeyboardModifiers Modifiers;                // Shift, Ctrl, Alt
    bool DoubleClick = false;
};

struct TZelKeyEvent {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    bool AutoRepeat = false;
};

// What the pointer should look like; the view maps these to its cursor theme.
enum class TZelCursor { Default, Move, Rotate, CornerNWSE, CornerNESW, SideNS, SideEW, GroupMove, HandPoint };
