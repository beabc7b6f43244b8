/*
 * Frame step that passes the pointer position to StepRotate.
 */
#include "TZelGestureRotate.h"

#include "TGR32_TransformLayer.h"

void TZelGestureRotate::Step(TGR32_TransformLayer& ALayer, QPointF& APos, const TFloatPoint& ADelta,
                             const TFloatPoint& ALocal)
{
    (void)ADelta;
    (void)ALocal;
    ALayer.StepRotate(APos);
}
