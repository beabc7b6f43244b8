/*
 * Group-move gesture that forwards moves and the release to the group frame; cancel ends it as a
 * left-button release.
 */
#include "TZelGestureGroupMove.h"

#include "TGR32_TransformGroupLayer.h"
#include "TGR32_ZelSurface.h"

void TZelGestureGroupMove::Move(const TZelPointerEvent& AEvent)
{
    Surface().TransformGroupLayer().MouseMove(AEvent.Pos);
}

void TZelGestureGroupMove::Release(const TZelPointerEvent& AEvent)
{
    Surface().TransformGroupLayer().MouseUp(AEvent.Button);
}

void TZelGestureGroupMove::Cancel()
{
    Surface().TransformGroupLayer().MouseUp(TZelMouseButton::Left);
}
