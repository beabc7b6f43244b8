#pragma once

#include "TZelGesture.h"
#include "ZelGeometry.h"

#include <QPointF>

class TGR32_TransformLayer;

// Base of the gestures of the layer frame: every move goes through the frame's shared steps (page containment
// of the pointer, the delta in page and layer axes, pushing the result to the layer); the gesture adds its own
// step in between. The release makes the final values one undo step.
class TZelGestureFrame : public TZelGesture
{
public:
    explicit TZelGestureFrame(TGR32_ZelSurface& ASurface);
    void Move(const TZelPointerEvent& AEvent) final;
    void Release(const TZelPointerEvent& AEvent) final;
    void Cancel() final;
    TZelCursor Cursor() const override { return FCursor; }

protected:
    // The gesture's own part of a move; APos may be replaced (a rotation snapped to its step).
    virtual void Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
                      const TFloatPoint& ALocal) = 0;

private:
    TZelCursor FCursor;
};
