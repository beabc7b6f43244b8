#pragma once

#include "TGR32_HistoryObject.h"
#include "TGR32_UsesFile.h"

#include <QString>

#include <functional>
#include <vector>

class TBitmap32;
class TGR32_CoreFilter;
class TGR32_History;
class TZelSonTag;

// The ordered filter list of a layer, painted in list order; also the format of filter preset files (root tag
// "TGR32_FilterCollection", one child per filter named by its class).
//
// The list owns its filters. Deleted filters stay in it (never painted, never saved) until their deletion becomes
// permanent in the history.
//
// Notifications: the owner (a layer) hears of every change through OnRebuild with a change key
// ("FilterCollection.Add", "FilterCollection.Remove", "FilterCollection.FilterRebuild"); OnChanging / OnChanged
// bracket changes. OnProgress is the render-progress hook of the project: it is called before each filter is painted,
// and only on the thread that owns the application's windows; painting on any other thread reports nothing.
class TGR32_FilterCollection : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(const QString& AKey)>;
    // Most filters one list read from a file may hold (each runs over the whole picture); more is damaged or too
    // large.
    static constexpr int MaxFilters = 200;
    using TOnNotify = std::function<void()>;

    explicit TGR32_FilterCollection(TGR32_History* AHistory = nullptr);
    TGR32_FilterCollection(const TGR32_FilterCollection&) = delete;
    TGR32_FilterCollection& operator=(const TGR32_FilterCollection&) = delete;
    ~TGR32_FilterCollection() override;

    QString ClassName() const override { return QStringLiteral("TGR32_FilterCollection"); }

    TGR32_History* History() const { return FHistory; }
    int Count() const { return int(FFilters.size()); }
    TGR32_CoreFilter* Filter(int AIndex) const { return FFilters[size_t(AIndex)]; }
    int IndexOf(const TGR32_CoreFilter* AFilter) const;
    // The first filter that is of AClass or derived from it, or null.
    template <class T>
    T* GetFilterByClass() const
    {
        for (TGR32_CoreFilter* f : FFilters)
            if (auto* typed = dynamic_cast<T*>(f))
                return typed;
        return nullptr;
    }

    // Copies the filters of ASource (class, caption, enable flag, properties) as one history step.
    void Assign(const TGR32_FilterCollection& ASource);
    // Destroys every filter.
    void Clear();
    // Appends AFilter (taking ownership); a filter without a change handler reports to this list.
    void Add(TGR32_CoreFilter* AFilter);
    // Takes AFilter out of the list (without destroying it).
    void Remove(TGR32_CoreFilter* AFilter);

    // Runs every enabled filter over ABuffer, in list order.
    void DoPaint(TBitmap32& ABuffer) const;
    // Whether every enabled filter is row-local (TGR32_CoreFilter::RowLocal): the list may then run band by band.
    bool RowLocal() const;
    void GetUsesFile(TGR32_UsesFileList& AList) const;

    // Whether the list's layer paints for output (the old photo takes its large paper then).
    bool ForOutput() const { return FForOutput; }
    void SetForOutput(bool AValue) { FForOutput = AValue; }

    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }
    void SetOnChanging(TOnNotify AValue) { FOnChanging = std::move(AValue); }
    void SetOnChanged(TOnNotify AValue) { FOnChanged = std::move(AValue); }
    void SetOnProgress(TOnNotify AValue) { FOnProgress = std::move(AValue); }

    void Rebuild(const QString& AKey);
    void Changing();
    void Changed();

    // A list file; false when it cannot be read or its root is not "TGR32_FilterCollection" (with AClear the list
    // is empty then).
    bool LoadSon(const QString& AName, bool AClear = true);
    bool SaveSon(const QString& AName) const;
    // One child per filter that is not deleted; children whose name is no filter class are ignored.
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    void FilterRebuild(TGR32_CoreFilter* ASender);

    TGR32_History* FHistory;
    std::vector<TGR32_CoreFilter*> FFilters;
    bool FForOutput = false;
    TOnRebuild FOnRebuild;
    TOnNotify FOnChanging;
    TOnNotify FOnChanged;
    TOnNotify FOnProgress;
};
