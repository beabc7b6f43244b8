#include "TGR32_TransformCreator.h"

#include "TGR32_CoreLayer.h"
#include "ZelSurfaceGeometry.h"

TGR32_TransformCreator::TGR32_TransformCreator(TGR32_ZelSurface& ASurface) : TGR32_ZelBandOverlay(ASurface) {}

void TGR32_TransformCreator::CreateUp()
{
    const TFloatRect r = ZelSurface::Normalized(Location());
    if (!EndBand())
        return;
    // A click without a drag leaves the layer where it was.
    if (Enable() && FLayer && r.Width() > 0 && r.Height() > 0)
        FLayer->SetLocation(r);
}
