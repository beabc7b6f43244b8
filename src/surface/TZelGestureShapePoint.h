#pragma once

#include "TZelGesture.h"

// Drags one point of the outline the shape editor shows.
class TZelGestureShapePoint : public TZelGesture
{
public:
    using TZelGesture::TZelGesture;
    void Move(const TZelPointerEvent& AEvent) override;
    void Release(const TZelPointerEvent& AEvent) override;
    void Cancel() override;
    TZelCursor Cursor() const override { return TZelCursor::HandPoint; }
};
