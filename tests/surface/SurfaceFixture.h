#pragma once

#include "DocumentFixture.h"
#include "TGR32_TransformGroupLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_TransformSelect.h"
#include "TGR32_ZelSurface.h"

#include <gtest/gtest.h>

#include <cmath>

// A project with one 800 x 600 page shown 1:1 on an 800 x 600 canvas (viewport = page pixels), its surface, and
// plain events to drive it. The history is on, as in the editor.
struct TSurfaceDocument {
    TDocument Doc{800, 600};
    TGR32_ZelSurface Surface{Doc.Project};

    TSurfaceDocument() { Doc.Project.History().SetEnable(true); }

    TGR32_History& History() { return Doc.Project.History(); }
    TGR32_TransformLayer& Frame() { return Surface.TransformLayer(); }

    // A layer made without a history step, rendered so that its pixels can be hit.
    TTestLayer* AddLayer(const TFloatRect& ALocation, float AAngle = 0)
    {
        TTestLayer* layer;
        {
            TGR32_HistoryPause pause(&History());
            layer = Doc.AddLayer(ALocation);
            layer->SetAngle(AAngle);
        }
        Render();
        return layer;
    }
    // A full render, as the window's paint does after changes (a render counts as one update).
    void Render()
    {
        Doc.Project.BeginUpdate();
        Doc.Project.EndUpdate(false);
    }

    static TZelPointerEvent Event(double AX, double AY, TZelMouseButton AButton, Qt::KeyboardModifiers AMods)
    {
        TZelPointerEvent e;
        e.Pos = {AX, AY};
        e.Button = AButton;
        e.Buttons = AButton == TZelMouseButton::Left    ? Qt::MouseButtons(Qt::LeftButton)
                    : AButton == TZelMouseButton::Right ? Qt::MouseButtons(Qt::RightButton)
                                                        : Qt::MouseButtons();
        e.Modifiers = AMods;
        return e;
    }
    bool Press(double AX, double AY, TZelMouseButton AButton = TZelMouseButton::Left, Qt::KeyboardModifiers AMods = {})
    {
        return Surface.MouseDown(Event(AX, AY, AButton, AMods));
    }
    bool Move(double AX, double AY, Qt::KeyboardModifiers AMods = {})
    {
        TZelPointerEvent e = Event(AX, AY, TZelMouseButton::None, AMods);
        e.Buttons = Qt::LeftButton;
        return Surface.MouseMove(e);
    }
    bool Release(double AX, double AY, TZelMouseButton AButton = TZelMouseButton::Left,
                 Qt::KeyboardModifiers AMods = {})
    {
        return Surface.MouseUp(Event(AX, AY, AButton, AMods));
    }
    void Click(double AX, double AY, TZelMouseButton AButton = TZelMouseButton::Left, Qt::KeyboardModifiers AMods = {})
    {
        Press(AX, AY, AButton, AMods);
        Release(AX, AY, AButton, AMods);
    }
    // Press, a few moves along the way, release at the end point.
    void Drag(double AX0, double AY0, double AX1, double AY1, Qt::KeyboardModifiers AMods = {})
    {
        Press(AX0, AY0, TZelMouseButton::Left, AMods);
        for (int i = 1; i <= 4; ++i)
            Move(AX0 + (AX1 - AX0) * i / 4, AY0 + (AY1 - AY0) * i / 4, AMods);
        Release(AX1, AY1, TZelMouseButton::Left, AMods);
    }
    void Select(TGR32_CoreLayer* ALayer) { Doc.Project.SelectLayer(ALayer, false); }
};

inline ::testing::AssertionResult RectNear(const TFloatRect& A, const TFloatRect& B, float ATolerance = 0.01f)
{
    if (std::fabs(A.Left - B.Left) <= ATolerance && std::fabs(A.Top - B.Top) <= ATolerance &&
        std::fabs(A.Right - B.Right) <= ATolerance && std::fabs(A.Bottom - B.Bottom) <= ATolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << A.Left << ", " << A.Top << ", " << A.Right << ", " << A.Bottom
                                         << ") is not (" << B.Left << ", " << B.Top << ", " << B.Right << ", "
                                         << B.Bottom << ")";
}
