#include "TGR32_TransformSelect.h"

TGR32_TransformSelect::TGR32_TransformSelect(TGR32_ZelSurface& ASurface) : TGR32_ZelOverlay(ASurface) {}
void TGR32_TransformSelect::BandDown(const QPointF&) {}
void TGR32_TransformSelect::BandMove(const QPointF&) {}
void TGR32_TransformSelect::BandUp() {}
void TGR32_TransformSelect::Paint(QPainter&) const {}
void TGR32_TransformSelect::LoadSonTags(TZelSonTag*) {}
void TGR32_TransformSelect::SaveSonTags(TZelSonTag*) const {}
