#include "TGR32_TransformCreator.h"

TGR32_TransformCreator::TGR32_TransformCreator(TGR32_ZelSurface& ASurface) : TGR32_ZelOverlay(ASurface) {}
void TGR32_TransformCreator::CreateDown(const QPointF&) {}
void TGR32_TransformCreator::CreateMove(const QPointF&) {}
void TGR32_TransformCreator::CreateUp() {}
void TGR32_TransformCreator::Paint(QPainter&) const {}
