#pragma once

#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_UsesFile.h"

#include <functional>
#include <memory>
#include <vector>

class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

enum TGR32_ProjectSaveType { pstNormal = 0, pstTemplate = 1 };

// The ordered pages of a project; it owns them. A deleted page stays in the list (so that undo can bring it back)
// but is invisible: the active pages are the pages not deleted, and an active index counts only those.
class TGR32_PageCollection : public TGR32_HistoryObject
{
public:
    // Most pages a project file may hold (a photo book has a few hundred); more is damaged or too large.
    static constexpr int MaxPages = 2000;

    explicit TGR32_PageCollection(TGR32_CoreProject* AProject);
    TGR32_PageCollection(const TGR32_PageCollection&) = delete;
    TGR32_PageCollection& operator=(const TGR32_PageCollection&) = delete;
    ~TGR32_PageCollection() override;
    QString ClassName() const override { return QStringLiteral("TGR32_PageCollection"); }

    TGR32_CoreProject* Project() const { return FProject; }
    TGR32_History* History() const { return FHistory; }

    void Add(TGR32_CorePage* APage);
    void Remove(TGR32_CorePage* APage);
    // Destroys every page.
    void Clear();
    // Destroys one page for good (history apply/discard).
    void Destroy(TGR32_CorePage* APage);

    int Count() const { return int(FPages.size()); }
    TGR32_CorePage* Items(int AIndex) const { return FPages[size_t(AIndex)].get(); }
    int IndexOf(const TGR32_CorePage* APage) const;
    void Move(TGR32_CorePage* APage, int AIndex);

    int ActivePagesCount() const;
    TGR32_CorePage* ActivePages(int AIndex) const;
    int ActiveIndexToIndex(int AIndex) const;
    int IndexInActivePages(const TGR32_CorePage* APage) const;
    int ActivePageActiveIndex() const;
    // Takes the entry at active index AIndex out of the list without destroying the page (the caller owns it).
    std::unique_ptr<TGR32_CorePage> DeleteActiveIndex(int AIndex);
    // Moves the page at active index AIndex to active index AIndex2 as one history step; returns its new active
    // index (AIndex when nothing moved).
    int MovePageToNewIndex(int AIndex, int AIndex2);

    void GetUsesFile(TGR32_UsesFileList& AList) const;
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent, TGR32_ProjectSaveType AProjectSaveType, int AOnlyPageIndex) const;
    // Clears and re-creates each page of ASource (one history step).
    void Assign(const TGR32_PageCollection& ASource);

    void SetOnChanging(std::function<void()> AValue) { FOnChanging = std::move(AValue); }
    void SetOnChanged(std::function<void()> AValue) { FOnChanged = std::move(AValue); }
    void Changing() const;
    void Changed() const;
    // Told after a page move is undone or redone.
    std::function<void()> OnHistoryEventCallBack;

    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);

private:
    friend class TGR32_CorePage;
    void Insert(TGR32_CorePage* APage); // at the end, taking ownership
    void Detach(TGR32_CorePage* APage);
    void MoveListEntry(int AFrom, int ATo);

    TGR32_CoreProject* FProject;
    TGR32_History* FHistory;
    std::vector<std::unique_ptr<TGR32_CorePage>> FPages;
    std::function<void()> FOnChanging;
    std::function<void()> FOnChanged;
    bool FClearing = false;
};
