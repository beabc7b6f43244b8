#pragma once

#include "TZelGestureFrame.h"

// Moves the selected layer with the pointer (page axes). Not counted as work: the page may hand its
// active layer over meanwhile.
class TZelGestureMove : public TZelGestureFrame
{
public:
    using TZelGestureFrame::TZelGestureFrame;
    bool IsWork() const override { return false; }

protected:
    void Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
              const TFloatPoint& ALocal) override;
};
