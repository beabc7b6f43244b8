#pragma once

#include "TZelGestureFrame.h"

// Turns the selected layer about its centre by the rotate handle, snapping to the angle step.
class TZelGestureRotate : public TZelGestureFrame
{
public:
    using TZelGestureFrame::TZelGestureFrame;
    bool IsWork() const override { return true; }

protected:
    void Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
              const TFloatPoint& ALocal) override;
};
