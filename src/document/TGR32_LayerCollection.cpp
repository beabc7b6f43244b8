/*
 * Keeps a page's layers as owning pointers in paint order, bottom first. Layers enter through
 * Insert and leave through Destroy, Clear, or Detach when deleted some other way. History lookups
 * and change notices go to the owning page when there is one.
 */
#include "TGR32_LayerCollection.h"

#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"

#include <algorithm>

TGR32_LayerCollection::TGR32_LayerCollection(TGR32_CorePage* APage)
    : FPage(APage), FHistoryName(TGR32_History::GenName())
{
}

TGR32_LayerCollection::~TGR32_LayerCollection()
{
    Clear();
}

TGR32_History* TGR32_LayerCollection::History() const
{
    // Without a page there is no history.
    return FPage ? FPage->History() : nullptr;
}

int TGR32_LayerCollection::IndexOf(const TGR32_CoreLayer* ALayer) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ALayer)
            return int(i);
    return -1;
}

void TGR32_LayerCollection::Clear()
{
    // Top first, each taken out of the list before it dies so that its destructor finds a consistent list.
    while (!FItems.empty()) {
        std::unique_ptr<TGR32_CoreLayer> layer = std::move(FItems.back());
        FItems.pop_back();
        layer.reset();
    }
}

void TGR32_LayerCollection::Destroy(TGR32_CoreLayer* ALayer)
{
    const int i = IndexOf(ALayer);
    if (i < 0)
        return;
    // Moved out and erased before reset, so the layer is no longer listed while its destructor
    // runs; a Detach from there finds nothing.
    std::unique_ptr<TGR32_CoreLayer> layer = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    layer.reset();
}

void TGR32_LayerCollection::Move(TGR32_CoreLayer* ALayer, int AIndex)
{
    const int from = IndexOf(ALayer);
    if (from < 0 || FItems.empty())
        return;
    // Clamped to the list. For example, AIndex 10 with 3 layers moves the layer to the top, index
    // 2.
    const int to = std::clamp(AIndex, 0, int(FItems.size()) - 1);
    if (from == to)
        return;
    std::unique_ptr<TGR32_CoreLayer> layer = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    // Erase then insert works in both directions, because the clamped index is still within the
    // shortened list.
    FItems.insert(FItems.begin() + to, std::move(layer));
}

void TGR32_LayerCollection::LayerChanged(TGR32_CoreLayer* ALayer)
{
    if (FPage)
        FPage->OnLayerChanged(ALayer);
}

void TGR32_LayerCollection::Insert(TGR32_CoreLayer* ALayer)
{
    // Appended, which puts the layer on top of the paint order.
    FItems.emplace_back(ALayer);
}

void TGR32_LayerCollection::Detach(TGR32_CoreLayer* ALayer)
{
    const int i = IndexOf(ALayer);
    if (i >= 0) {
        // Only reached when a layer is deleted directly (not through this list): let go without deleting again.
        (void)FItems[size_t(i)].release();
        FItems.erase(FItems.begin() + i);
    }
}
