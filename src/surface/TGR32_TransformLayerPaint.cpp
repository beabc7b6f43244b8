// Painting of the layer frame: stippled outline, handles, guides and snap marks.
#include "TGR32_TransformLayer.h"

#include <QPainter>

void TGR32_TransformLayer::Paint(QPainter&) const {}
void TGR32_TransformLayer::PaintHighlights(QPainter&) const {}
