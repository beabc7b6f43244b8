/*
 * Owns a project's pages in list order and maps between list indices and active indices, which
 * skip pages marked deleted but kept for undo. Changes are announced through the Changing and
 * Changed callbacks and a project RebuildEvent. Moves made through MovePageToNewIndex are recorded
 * as history steps that HistoryEvent replays. Loading counts page tags against MaxPages before
 * creating any page. Saving writes every active page, or one chosen page.
 */
#include "TGR32_PageCollection.h"

#include "EGR32_ZelTooLarge.h"

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TZelSonTag.h"

#include <algorithm>

TGR32_PageCollection::TGR32_PageCollection(TGR32_CoreProject* AProject)
    : FProject(AProject), FHistory(AProject ? &AProject->History() : nullptr)
{
}

TGR32_PageCollection::~TGR32_PageCollection()
{
    // Pages are destroyed first, then the history drops what it holds for this collection.
    Clear();
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_PageCollection::Changing() const
{
    if (FOnChanging)
        FOnChanging();
}

void TGR32_PageCollection::Changed() const
{
    if (FOnChanged)
        FOnChanged();
}

void TGR32_PageCollection::Add(TGR32_CorePage* APage)
{
    // Null or already-listed pages are ignored, so a page is never owned twice.
    if (!APage || IndexOf(APage) >= 0)
        return;
    Changing();
    Insert(APage);
    if (FProject)
        FProject->RebuildEvent(QStringLiteral("PageCollection.Add"));
    Changed();
}

void TGR32_PageCollection::Remove(TGR32_CorePage* APage)
{
    const int i = IndexOf(APage);
    if (i < 0)
        return;
    Changing();
    // Taken out of the list before destruction, so a Detach from the page's destructor finds
    // nothing and sends no second RebuildEvent.
    std::unique_ptr<TGR32_CorePage> page = std::move(FPages[size_t(i)]);
    FPages.erase(FPages.begin() + i);
    page.reset();
    if (FProject)
        FProject->RebuildEvent(QStringLiteral("PageCollection.Remove"));
    Changed();
}

void TGR32_PageCollection::Insert(TGR32_CorePage* APage)
{
    FPages.emplace_back(APage);
}

void TGR32_PageCollection::Detach(TGR32_CorePage* APage)
{
    const int i = IndexOf(APage);
    if (i < 0)
        return;
    (void)FPages[size_t(i)].release();
    FPages.erase(FPages.begin() + i);
    if (FProject && !FClearing)
        FProject->RebuildEvent(QStringLiteral("PageCollection.Remove"));
}

void TGR32_PageCollection::Clear()
{
    // While set, Detach reached during this loop sends no RebuildEvent for each page.
    FClearing = true;
    while (!FPages.empty()) {
        std::unique_ptr<TGR32_CorePage> page = std::move(FPages.back());
        FPages.pop_back();
        page.reset();
    }
    FClearing = false;
}

void TGR32_PageCollection::Destroy(TGR32_CorePage* APage)
{
    Remove(APage);
}

int TGR32_PageCollection::IndexOf(const TGR32_CorePage* APage) const
{
    for (size_t i = 0; i < FPages.size(); ++i)
        if (FPages[i].get() == APage)
            return int(i);
    return -1;
}

void TGR32_PageCollection::Move(TGR32_CorePage* APage, int AIndex)
{
    const int from = IndexOf(APage);
    if (from < 0)
        return;
    // The target is clamped to the list. The list cannot be empty here because the page was found.
    MoveListEntry(from, std::clamp(AIndex, 0, Count() - 1));
}

void TGR32_PageCollection::MoveListEntry(int AFrom, int ATo)
{
    if (AFrom == ATo)
        return;
    std::unique_ptr<TGR32_CorePage> page = std::move(FPages[size_t(AFrom)]);
    FPages.erase(FPages.begin() + AFrom);
    // Clamped to the shortened list, so the old last index still means "at the end".
    FPages.insert(FPages.begin() + std::clamp(ATo, 0, int(FPages.size())), std::move(page));
}

int TGR32_PageCollection::ActivePagesCount() const
{
    int n = 0;
    for (const auto& page : FPages)
        if (!page->Deleted())
            ++n;
    return n;
}

TGR32_CorePage* TGR32_PageCollection::ActivePages(int AIndex) const
{
    if (AIndex < 0)
        return nullptr;
    for (const auto& page : FPages)
        if (!page->Deleted() && AIndex-- == 0)
            return page.get();
    return nullptr;
}

int TGR32_PageCollection::ActiveIndexToIndex(int AIndex) const
{
    int n = 0;
    for (size_t i = 0; i < FPages.size(); ++i)
        if (!FPages[i]->Deleted() && n++ == AIndex)
            return int(i);
    // Past the last active page: Count() (one past the end) for a positive index, 0 otherwise. For
    // example, 3 active pages and AIndex 5 give Count().
    return AIndex > 0 ? Count() : 0;
}

int TGR32_PageCollection::IndexInActivePages(const TGR32_CorePage* APage) const
{
    int n = 0;
    for (const auto& page : FPages) {
        if (page.get() == APage)
            return page->Deleted() ? -1 : n;
        if (!page->Deleted())
            ++n;
    }
    return -1;
}

int TGR32_PageCollection::ActivePageActiveIndex() const
{
    return FProject && FProject->ActivePage() ? IndexInActivePages(FProject->ActivePage()) : -1;
}

std::unique_ptr<TGR32_CorePage> TGR32_PageCollection::DeleteActiveIndex(int AIndex)
{
    TGR32_CorePage* page = ActivePages(AIndex);
    if (!page)
        return nullptr;
    const int i = IndexOf(page);
    // The page is handed out, not destroyed; no notice or history step is made here.
    std::unique_ptr<TGR32_CorePage> taken = std::move(FPages[size_t(i)]);
    FPages.erase(FPages.begin() + i);
    return taken;
}

// The page at active index AFrom moved so that its active index becomes ATo: taken out, then inserted before the
// page that then holds active index ATo (after the last entry when there is none). Both directions, and undo and
// redo, go through here, so deleted pages kept for undo never shift the result.
static int MoveActive(std::vector<std::unique_ptr<TGR32_CorePage>>& APages, const TGR32_PageCollection& ACollection,
                      int AFrom, int ATo)
{
    TGR32_CorePage* page = ACollection.ActivePages(AFrom);
    if (!page)
        return AFrom;
    const int from = ACollection.IndexOf(page);
    std::unique_ptr<TGR32_CorePage> taken = std::move(APages[size_t(from)]);
    APages.erase(APages.begin() + from);
    // Defaults to the end when fewer than ATo + 1 active pages remain.
    int to = int(APages.size());
    int n = 0;
    // Example: list [A, B deleted, C, D], move active 0 to 2. Removing A leaves C and D as active
    // 0 and 1, so A is appended: [B, C, D, A], new active index 2.
    for (size_t i = 0; i < APages.size(); ++i)
        if (!APages[i]->Deleted() && n++ == ATo) {
            to = int(i);
            break;
        }
    APages.insert(APages.begin() + to, std::move(taken));
    // Read from the list as it now stands, so the result is the real new active index even when
    // ATo was past the end.
    return ACollection.IndexInActivePages(page);
}

int TGR32_PageCollection::MovePageToNewIndex(int AIndex, int AIndex2)
{
    // Same index, no page at AIndex, or a negative target: nothing changes and nothing is
    // announced. A target past the end moves the page last.
    if (AIndex == AIndex2 || !ActivePages(AIndex) || AIndex2 < 0)
        return AIndex;
    Changing();
    TGR32_CorePage* page = ActivePages(AIndex);
    // List position before the move, kept for the history step.
    const int listFrom = IndexOf(page);
    const int result = MoveActive(FPages, *this, AIndex, AIndex2);
    // Recorded only when the active index really changed and history is on.
    if (result != AIndex && FHistory && FHistory->Enable()) {
        // Undo and redo move the list entry between the exact list positions, so that pages deleted but kept for
        // undo end up where they were.
        TGR32_HistoryChange change(FHistory, this,
                                   TGR32_HistoryEvent::Method<&TGR32_PageCollection::HistoryEvent>(this));
        change.SetValue(HistoryKey(QStringLiteral("PageMove")), int64_t(result), int64_t(AIndex));
        // IndexOf(page) is now the list position after the move.
        change.SetValue(HistoryKey(QStringLiteral("PageMove.List")), int64_t(IndexOf(page)), int64_t(listFrom));
        change.Commit();
    }
    if (FProject)
        FProject->RebuildEvent(QStringLiteral("Page.Index"));
    Changed();
    return result;
}

void TGR32_PageCollection::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                        TGR32_HistoryNoteMode AMode)
{
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    TGR32_HistoryValue redo, undo;
    if (!ANote.GetValue(HistoryKey(QStringLiteral("PageMove")), redo, undo))
        return;
    TGR32_HistoryValue listRedo, listUndo;
    // When list positions are in the note, they are used, clamped to the current list. Otherwise
    // the move is replayed by active index.
    if (ANote.GetValue(HistoryKey(QStringLiteral("PageMove.List")), listRedo, listUndo)) {
        const int to = int(std::get<int64_t>(listRedo)), from = int(std::get<int64_t>(listUndo));
        if (AMode == hnmUndo)
            MoveListEntry(std::clamp(to, 0, Count() - 1), std::clamp(from, 0, Count() - 1));
        else
            MoveListEntry(std::clamp(from, 0, Count() - 1), std::clamp(to, 0, Count() - 1));
    } else {
        const int moved = int(std::get<int64_t>(redo)), original = int(std::get<int64_t>(undo));
        if (AMode == hnmUndo)
            MoveActive(FPages, *this, moved, original);
        else
            MoveActive(FPages, *this, original, moved);
    }
    if (FProject)
        FProject->RebuildEvent(QStringLiteral("Page.Index"));
    // Called only after undo or redo; Changing and Changed are not fired here.
    if (OnHistoryEventCallBack)
        OnHistoryEventCallBack();
}

void TGR32_PageCollection::GetUsesFile(TGR32_UsesFileList& AList) const
{
    for (const auto& page : FPages)
        page->GetUsesFile(AList);
}

void TGR32_PageCollection::LoadSonTags(TZelSonTag* AParent)
{
    int pages = 0;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next())
        pages += TGR32_CorePage::IsPageClass(tag->Name()) ? 1 : 0;
    EGR32_ZelTooLarge::Check(pages, 0, MaxPages, "the page count");
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        if (TGR32_CorePage::IsPageClass(tag->Name())) {
            // The pointer is not stored here; the page is given this collection when constructed.
            auto* page = new TGR32_CorePage(this);
            page->LoadSonTags(tag);
        } else {
            LoadSonTagsUnknown(tag);
        }
    }
}

void TGR32_PageCollection::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_PageCollection::SaveSonTags(TZelSonTag* AParent, TGR32_ProjectSaveType AProjectSaveType,
                                       int AOnlyPageIndex) const
{
    const auto write = [AParent](const TGR32_CorePage* APage) {
        if (APage)
            APage->SaveSonTags(AParent->CreateTag(APage->ClassName()));
    };
    // A template save writes one page: the project's active page for -1, otherwise the page at
    // list index AOnlyPageIndex. An index out of range writes nothing.
    if (AProjectSaveType == pstTemplate) {
        if (AOnlyPageIndex == -1)
            write(FProject ? FProject->ActivePage() : nullptr);
        else if (AOnlyPageIndex >= 0 && AOnlyPageIndex < Count())
            write(Items(AOnlyPageIndex));
        return;
    }
    // A normal save with a page index writes that list entry, whether or not it is deleted.
    if (AOnlyPageIndex != -1) {
        if (AOnlyPageIndex >= 0 && AOnlyPageIndex < Count())
            write(Items(AOnlyPageIndex));
        return;
    }
    // A full save writes only active pages, in list order.
    for (const auto& page : FPages)
        if (!page->Deleted())
            write(page.get());
}

void TGR32_PageCollection::Assign(const TGR32_PageCollection& ASource)
{
    if (&ASource == this)
        return;
    // One change wraps the deletions and creations, so they form a single history step.
    TGR32_HistoryChange change(FHistory);
    // Active pages are marked deleted from the end of the list, not destroyed, so the change can
    // bring them back.
    for (int i = Count() - 1; i >= 0; --i)
        if (!Items(i)->Deleted())
            Items(i)->Delete();
    for (int i = 0; i < ASource.Count(); ++i) {
        const TGR32_CorePage* source = ASource.Items(i);
        if (source->Deleted())
            continue;
        // Deleted source pages are skipped. Each copy is created for this collection and then
        // assigned from its source.
        auto* page = new TGR32_CorePage(this);
        page->Assign(source);
    }
    change.Commit();
}
