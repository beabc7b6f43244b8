/*
 * Frame step that passes the layer-axis delta to StepSubMove.
 */
#include "TZelGestureSlide.h"

#include "TGR32_TransformLayer.h"

void TZelGestureSlide::Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
                            const TFloatPoint& ALocal)
{
    (void)APos;
    (void)ADelta;
    ALayer.StepSubMove(ALocal);
}
