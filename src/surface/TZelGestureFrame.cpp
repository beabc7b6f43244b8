/*
 * Runs each layer-frame move through BeginStep, the subclass's Step and EndStep; release and
 * cancel both end through the frame's MouseUp.
 */
#include "TZelGestureFrame.h"

#include "TGR32_TransformLayer.h"
#include "TGR32_ZelSurface.h"

// The cursor is taken from the frame at the press position and kept for the whole drag.
TZelGestureFrame::TZelGestureFrame(TGR32_ZelSurface& ASurface)
    : TZelGesture(ASurface), FCursor(ASurface.TransformLayer().CursorAt(ASurface.LastEvent().Pos))
{
}

void TZelGestureFrame::Move(const TZelPointerEvent& AEvent)
{
    TGR32_TransformLayer& layer = Surface().TransformLayer();
    QPointF pos = AEvent.Pos;
    TFloatPoint delta, local;
    if (!layer.BeginStep(pos, delta, local))
        return;
    Step(layer, pos, delta, local);
    layer.EndStep(pos);
}

void TZelGestureFrame::Release(const TZelPointerEvent& AEvent)
{
    Surface().TransformLayer().MouseUp(AEvent.Button);
}

void TZelGestureFrame::Cancel()
{
    Surface().TransformLayer().MouseUp(TZelMouseButton::Left);
}
