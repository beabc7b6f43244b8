#pragma once

#include "TZelGestureFrame.h"

// Resizes the selected layer by a side or corner handle under the frame's drag mode (Ctrl held switches to
// the secondary mode at the next move).
class TZelGestureResize : public TZelGestureFrame
{
public:
    using TZelGestureFrame::TZelGestureFrame;
    bool IsWork() const override { return true; }

protected:
    void Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
              const TFloatPoint& ALocal) override;
};
