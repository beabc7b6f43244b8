/*
 * Frame step that passes the layer-axis delta to StepResize.
 */
#include "TZelGestureResize.h"

#include "TGR32_TransformLayer.h"

void TZelGestureResize::Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
                             const TFloatPoint& ALocal)
{
    (void)APos;
    (void)ADelta;
    ALayer.StepResize(ALocal);
}
