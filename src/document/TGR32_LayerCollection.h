#pragma once

#include <QString>
#include <memory>
#include <vector>

class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_History;

// The layer stack of a page, bottom first; it owns its layers (deleted ones included, until their deletion is
// permanent). Layers are painted in list order.
class TGR32_LayerCollection
{
public:
    explicit TGR32_LayerCollection(TGR32_CorePage* APage);
    TGR32_LayerCollection(const TGR32_LayerCollection&) = delete;
    TGR32_LayerCollection& operator=(const TGR32_LayerCollection&) = delete;
    ~TGR32_LayerCollection();

    TGR32_CorePage* Page() const { return FPage; }
    TGR32_History* History() const;
    const QString& HistoryName() const { return FHistoryName; }

    int Count() const { return int(FItems.size()); }
    TGR32_CoreLayer* Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    int IndexOf(const TGR32_CoreLayer* ALayer) const;
    // Destroys every layer.
    void Clear();
    // Destroys one layer for good (the history's apply/discard of a deletion/creation).
    void Destroy(TGR32_CoreLayer* ALayer);
    // Moves the layer to AIndex (clamped), shifting the others.
    void Move(TGR32_CoreLayer* ALayer, int AIndex);
    // Called by a layer that changed.
    void LayerChanged(TGR32_CoreLayer* ALayer);

private:
    friend class TGR32_CoreLayer;
    void Insert(TGR32_CoreLayer* ALayer); // at the top, taking ownership
    void Detach(TGR32_CoreLayer* ALayer); // out of the list without destroying (from the layer's destructor)

    TGR32_CorePage* FPage;
    QString FHistoryName;
    std::vector<std::unique_ptr<TGR32_CoreLayer>> FItems;
    bool FClearing = false;
};
