#pragma once

#include <memory>
#include <vector>

class TGR32_History;
class TModelItem;

// The small test document: owns its items, deleted ones included, until their deletion is permanent.
class TModel
{
public:
    explicit TModel(TGR32_History& AHistory);
    TModel(const TModel&) = delete;
    TModel& operator=(const TModel&) = delete;
    // Empties the history first (as a project does when it is cleared), then frees the items.
    ~TModel();

    TGR32_History& History() const { return FHistory; }

    // A new item, recorded as a ".Create" step.
    TModelItem* Create(int AId);
    // Flags the item deleted, recorded as a ".Delete" step.
    void Delete(TModelItem* AItem);
    // Frees the item for good (its history handler does, when no step can bring it back).
    void Free(TModelItem* AItem);

    // Any item still held, deleted or not.
    TModelItem* Find(int AId) const;
    std::vector<TModelItem*> Items() const;

private:
    TGR32_History& FHistory;
    std::vector<std::unique_ptr<TModelItem>> FItems;
};
