#pragma once

#include "TZelGesture.h"

// Draws the rectangle of a new layer with the creation tool (when a command switches it on).
class TZelGestureCreate : public TZelGesture
{
public:
    using TZelGesture::TZelGesture;
    void Move(const TZelPointerEvent& AEvent) override;
    void Release(const TZelPointerEvent& AEvent) override;
    void Cancel() override;
};
