// Snapping of the layer frame to the page and to the other layers of the page.
#include "TGR32_TransformLayer.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"

std::vector<TGR32_CoreLayer*> TGR32_TransformLayer::MagnetCandidates() const
{
    std::vector<TGR32_CoreLayer*> result;
    TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return result;
    TGR32_LayerCollection& layers = page->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        if (layer != FLayer && !layer->Deleted() && layer->Visible() && IsMagnetCandidate(layer))
            result.push_back(layer);
    }
    return result;
}

void TGR32_TransformLayer::MagnetMove(TFloatRect&) {}
void TGR32_TransformLayer::MagnetResize(TFloatRect&) {}
float TGR32_TransformLayer::MagnetAngle(float AAngle)
{
    return AAngle;
}
