/*
 * Keeps a layer's ordered filter list. Add appends filters, and Remove takes them out when a
 * filter is destroyed. Every change reaches the owner through Rebuild, which passes a change key
 * to OnRebuild; filter changes arrive there through FilterRebuild. Painting runs the enabled
 * filters in order over one buffer. Loading and saving map each child tag of a list file to a
 * filter by class name, with a cap on the child count.
 */
#include "TGR32_FilterCollection.h"

#include "EGR32_ZelTooLarge.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CoreFilter.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

TGR32_FilterCollection::TGR32_FilterCollection(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_FilterCollection::~TGR32_FilterCollection()
{
    // Cleared first, so the removals made while the filters are destroyed send no notices during
    // teardown.
    FOnRebuild = nullptr;
    Clear();
    // The history is given this list only after its filters are gone.
    if (FHistory)
        FHistory->Clear(this);
}

int TGR32_FilterCollection::IndexOf(const TGR32_CoreFilter* AFilter) const
{
    const auto it = std::find(FFilters.begin(), FFilters.end(), AFilter);
    // -1 when the filter is not in the list.
    return it == FFilters.end() ? -1 : int(it - FFilters.begin());
}

void TGR32_FilterCollection::Assign(const TGR32_FilterCollection& ASource)
{
    // Copying onto itself would destroy the source's filters before they were read.
    if (&ASource == this)
        return;
    TGR32_HistoryChange change(FHistory);
    Clear();
    for (const TGR32_CoreFilter* source : ASource.FFilters) {
        // Classes outside the registry are skipped; the others are appended by CreateByName and
        // then copied.
        TGR32_CoreFilter* filter = TGR32_CoreFilter::CreateByName(source->ClassName(), this);
        if (filter)
            filter->Assign(source);
    }
    change.Commit();
}

void TGR32_FilterCollection::Clear()
{
    // Relies on each filter's destructor erasing it from FFilters; without that, this loop would
    // never end.
    while (!FFilters.empty())
        delete FFilters.front(); // the filter takes itself out
}

void TGR32_FilterCollection::Add(TGR32_CoreFilter* AFilter)
{
    FFilters.push_back(AFilter);
    AFilter->FFilterCollection = this;
    // A handler that is already set is kept; only filters without one report to this list.
    if (!AFilter->OnRebuild())
        AFilter->SetOnRebuild([this](TGR32_CoreFilter* ASender) { FilterRebuild(ASender); });
    Rebuild(TGR32_ChangeKey::FilterCollectionAdd);
}

void TGR32_FilterCollection::Remove(TGR32_CoreFilter* AFilter)
{
    const auto it = std::find(FFilters.begin(), FFilters.end(), AFilter);
    // A filter that is not in the list is ignored, and no notice is sent.
    if (it == FFilters.end())
        return;
    FFilters.erase(it);
    AFilter->FFilterCollection = nullptr;
    Rebuild(TGR32_ChangeKey::FilterCollectionRemove);
}

void TGR32_FilterCollection::FilterRebuild(TGR32_CoreFilter* ASender)
{
    // A null sender sends no notice.
    if (ASender)
        Rebuild(TGR32_ChangeKey::FilterCollectionFilterRebuild);
}

void TGR32_FilterCollection::Rebuild(const QString& AKey)
{
    if (FOnRebuild)
        FOnRebuild(AKey);
}

void TGR32_FilterCollection::Changing()
{
    if (FOnChanging)
        FOnChanging();
}

void TGR32_FilterCollection::Changed()
{
    if (FOnChanged)
        FOnChanged();
}

void TGR32_FilterCollection::DoPaint(TBitmap32& ABuffer) const
{
    // Progress goes to the window thread only; painting for output on a worker thread stays silent.
    const QCoreApplication* app = QCoreApplication::instance();
    // Decided once per paint; progress is then called before every filter, disabled ones included.
    const bool report = FOnProgress && app && QThread::currentThread() == app->thread();
    for (TGR32_CoreFilter* filter : FFilters) {
        if (report)
            FOnProgress();
        // Deleted filters stay disabled, so this check skips them too.
        if (filter->Enable())
            filter->DoPaint(ABuffer);
    }
}

bool TGR32_FilterCollection::RowLocal() const
{
    // An empty list, or one whose filters are all disabled, counts as row-local.
    return std::all_of(FFilters.begin(), FFilters.end(),
                       [](const TGR32_CoreFilter* AFilter) { return !AFilter->Enable() || AFilter->RowLocal(); });
}

void TGR32_FilterCollection::GetUsesFile(TGR32_UsesFileList& AList) const
{
    for (const TGR32_CoreFilter* filter : FFilters)
        filter->GetUsesFile(AList);
}

bool TGR32_FilterCollection::LoadSon(const QString& AName, bool AClear)
{
    // Cleared before the file is tried, so with AClear a failed read leaves the list empty;
    // without AClear, loaded filters are appended after the existing ones.
    if (AClear)
        Clear();
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != ClassName())
        return false;
    try {
        LoadSonTags(son.Root());
    } catch (const EGR32_ZelTooLarge&) {
        // A list over the cap is dropped whole; when AClear was false, this also destroys the
        // filters that were there before.
        Clear();
        return false;
    }
    return true;
}

bool TGR32_FilterCollection::SaveSon(const QString& AName) const
{
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveSonTags(son.Root());
    return son.SaveTo(AName);
}

void TGR32_FilterCollection::LoadSonTags(TZelSonTag* AParent)
{
    if (AParent)
        EGR32_ZelTooLarge::Check(AParent->Tags().size(), size_t(0), size_t(MaxFilters), "the filter count of a list");
    for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
        // The filter is already in the list when its tags are read, so its own tags go through its
        // setters there.
        if (TGR32_CoreFilter* filter = TGR32_CoreFilter::CreateByName(tag->Name(), this))
            filter->LoadSonTags(tag);
        else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_FilterCollection::SaveSonTags(TZelSonTag* AParent) const
{
    for (const TGR32_CoreFilter* filter : FFilters)
        if (!filter->Deleted())
            filter->SaveSonTags(AParent->CreateTag(filter->ClassName()));
    SaveSonTagsUnknown(AParent);
}

// Hooks for derived lists; the base ignores unknown children and writes nothing extra.
void TGR32_FilterCollection::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_FilterCollection::SaveSonTagsUnknown(TZelSonTag*) const {}
