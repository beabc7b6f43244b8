/*
 * Rubber-band gesture: each move extends the select overlay's band; release moves it to the final
 * point before ending it, and cancel ends it as last moved.
 */
#include "TZelGestureBand.h"

#include "TGR32_TransformSelect.h"
#include "TGR32_ZelSurface.h"

void TZelGestureBand::Move(const TZelPointerEvent& AEvent)
{
    Surface().TransformSelect().BandMove(AEvent.Pos);
}

void TZelGestureBand::Release(const TZelPointerEvent& AEvent)
{
    Surface().TransformSelect().BandMove(AEvent.Pos);
    Surface().TransformSelect().BandUp();
}

void TZelGestureBand::Cancel()
{
    Surface().TransformSelect().BandUp();
}
