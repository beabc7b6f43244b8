/*
 * Creation gesture: each move drags the creator's rectangle; release applies the final point
 * before CreateUp, and cancel calls CreateUp on the rectangle as last moved.
 */
#include "TZelGestureCreate.h"

#include "TGR32_TransformCreator.h"
#include "TGR32_ZelSurface.h"

void TZelGestureCreate::Move(const TZelPointerEvent& AEvent)
{
    Surface().TransformCreator().BandMove(AEvent.Pos);
}

void TZelGestureCreate::Release(const TZelPointerEvent& AEvent)
{
    Surface().TransformCreator().BandMove(AEvent.Pos);
    Surface().TransformCreator().CreateUp();
}

void TZelGestureCreate::Cancel()
{
    Surface().TransformCreator().CreateUp();
}
