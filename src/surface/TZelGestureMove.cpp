/*
 * Frame step that passes the page-axis delta to StepMove.
 */
#include "TZelGestureMove.h"

#include "TGR32_TransformLayer.h"

void TZelGestureMove::Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
                           const TFloatPoint& ALocal)
{
    (void)APos;
    (void)ALocal;
    ALayer.StepMove(ADelta);
}
