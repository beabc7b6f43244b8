#pragma once

#include "TZelGestureFrame.h"

// Slides a cropped photo inside its frame (the picture layer's pan offset); the frame stays.
class TZelGestureSlide : public TZelGestureFrame
{
public:
    using TZelGestureFrame::TZelGestureFrame;
    bool IsWork() const override { return true; }

protected:
    void Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
              const TFloatPoint& ALocal) override;
};
