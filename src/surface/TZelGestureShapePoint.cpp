/*
 * Shape-point gesture: release applies the final position before ending the drag, and cancel ends
 * it at the last moved position.
 */
#include "TZelGestureShapePoint.h"

#include "TGR32_TransformShape.h"
#include "TGR32_ZelSurface.h"

void TZelGestureShapePoint::Move(const TZelPointerEvent& AEvent)
{
    Surface().TransformShape().MouseMove(AEvent.Pos);
}

void TZelGestureShapePoint::Release(const TZelPointerEvent& AEvent)
{
    Surface().TransformShape().MouseMove(AEvent.Pos);
    Surface().TransformShape().MouseUp();
}

void TZelGestureShapePoint::Cancel()
{
    Surface().TransformShape().MouseUp();
}
