/*
 * Holds the test document's items through unique pointers and turns each creation and deletion
 * into a history step recorded by the item itself. Items leave the list only through Free, which
 * their history handler calls once no step can bring them back. The history is emptied before any
 * item is destroyed.
 */
#include "TModel.h"

#include "TGR32_History.h"
#include "TModelItem.h"

#include <algorithm>

TModel::TModel(TGR32_History& AHistory) : FHistory(AHistory) {}

TModel::~TModel()
{
    // Emptied while every item still lives, so whatever Clear does with the recorded steps finds
    // their targets intact.
    FHistory.Clear();
    while (!FItems.empty()) {
        std::unique_ptr<TModelItem> item = std::move(FItems.back());
        FItems.pop_back();
        item.reset();
    }
}

TModelItem* TModel::Create(int AId)
{
    FItems.push_back(std::make_unique<TModelItem>(*this, AId));
    TModelItem* item = FItems.back().get();
    item->RecordCreate();
    return item;
}

void TModel::Delete(TModelItem* AItem)
{
    AItem->RecordDelete();
}

void TModel::Free(TModelItem* AItem)
{
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [AItem](const auto& AEntry) { return AEntry.get() == AItem; });
    if (found == FItems.end())
        return;
    // Out of the list before it dies: its destructor calls back into the history, which may free other items.
    std::unique_ptr<TModelItem> item = std::move(*found);
    FItems.erase(found);
    item.reset();
}

TModelItem* TModel::Find(int AId) const
{
    for (const auto& item : FItems)
        if (item->Id() == AId)
            return item.get();
    return nullptr;
}

std::vector<TModelItem*> TModel::Items() const
{
    std::vector<TModelItem*> items;
    for (const auto& item : FItems)
        items.push_back(item.get());
    return items;
}
