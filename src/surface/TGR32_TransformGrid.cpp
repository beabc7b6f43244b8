#include "TGR32_TransformGrid.h"

TGR32_TransformGrid::TGR32_TransformGrid(TGR32_ZelSurface& ASurface) : TGR32_ZelOverlay(ASurface) {}
void TGR32_TransformGrid::SetEnable(bool AValue)
{
    FEnable = AValue;
}
void TGR32_TransformGrid::SetSize(float AValue)
{
    FSize = AValue;
}
void TGR32_TransformGrid::SetMagnet(float AValue)
{
    FMagnet = AValue;
}
float TGR32_TransformGrid::CellSize() const
{
    return 0;
}
void TGR32_TransformGrid::Align(TFloatRect&, bool, float) const {}
void TGR32_TransformGrid::Paint(QPainter&) const {}
