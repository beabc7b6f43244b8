#pragma once

#include "TZelGesture.h"

// Moves every member of a multi-selection together; the release makes all their new places one undo step. A
// locked member holds the whole group.
class TZelGestureGroupMove : public TZelGesture
{
public:
    using TZelGesture::TZelGesture;
    void Move(const TZelPointerEvent& AEvent) override;
    void Release(const TZelPointerEvent& AEvent) override;
    void Cancel() override;
    TZelCursor Cursor() const override { return TZelCursor::GroupMove; }
};
