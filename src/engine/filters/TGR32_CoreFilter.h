#pragma once

#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>

// Lane loops of the filters are built twice where the compiler can choose at run time, plain and for AVX2 (twice the
// lanes per instruction). A loop given this must hold every value exactly, so that both give the same pixels.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define PLIMSOR_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PLIMSOR_LANE_CLONES
#endif

class TBitmap32;
class TGR32_FilterCollection;
class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

// Base of the image filters: a pixel operation run in place over a 32-bit image, with a caption, an enable flag and
// its own parameters, tags and undo records.
//
// A filter created with a list appends itself to it and records a "<name>.Create" step; Delete only marks it
// (deleted filters stay in the list, disabled, so that undo can bring them back) and records "<name>.Delete". The
// list owns its filters; a filter leaves its list when it is destroyed, and the history destroys it for good when
// its deletion becomes permanent or its creation is discarded.
//
// Setters: an equal value (floats compared exactly) does nothing; any other is recorded under
// "<history name>.<property>", stored and announced (DoOnRebuild). Undo and redo store the recorded values directly.
//
// Filter classes are made by class name through the process-wide registry (CreateByName), in the fixed order of
// FilterClasses().
class TGR32_CoreFilter : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_CoreFilter* ASender)>;
    using TFactory = TGR32_CoreFilter* (*)(TGR32_FilterCollection* AOwner);

    explicit TGR32_CoreFilter(TGR32_FilterCollection* AOwner = nullptr);
    TGR32_CoreFilter(const TGR32_CoreFilter&) = delete;
    TGR32_CoreFilter& operator=(const TGR32_CoreFilter&) = delete;
    ~TGR32_CoreFilter() override;

    QString ClassName() const override { return QStringLiteral("TGR32_CoreFilter"); }

    TGR32_History* History() const { return FHistory; }
    TGR32_FilterCollection* FilterCollection() const { return FFilterCollection; }
    int Index() const;
    void SetIndex(int AValue);
    int FiltersCount() const;
    bool Deleted() const { return FDeleted; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    const QString& Description() const { return FDescription; }
    // The name shown to the user: the "Filters" message of the class, the built-in description otherwise.
    QString DisplayName() const;
    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue);
    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    const TOnRebuild& OnRebuild() const { return FOnRebuild; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }

    virtual void Delete();
    // The pixel operation; the base does nothing.
    virtual void DoPaint(TBitmap32& ABuffer);
    // Whether every pixel of the result depends on that pixel alone (no neighbours, no position, no statistics of
    // the picture): such a filter gives the same pixels run over any band of rows on its own, so pictures can be
    // filtered as they are decoded. False unless a class says so.
    virtual bool RowLocal() const { return false; }
    virtual void GetUsesFile(TGR32_UsesFileList& AList) const;
    // Caption and enable flag from any filter, as one history step; a filter class adds its own properties when the
    // source is of the same class.
    virtual void Assign(const TGR32_CoreFilter* ASource);

    void Changing();
    void Changed();
    void DoOnRebuild() override;

    // "Caption", "Enable", then the class's own tags (SaveSonTagsUnknown). Reading passes every other tag to
    // LoadSonTagsUnknown, which reads the class's own tags through the setters.
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

    // Runs AWork(first, last) over 0..ACount - 1 split in one slice per core when AWorkSize (pixels) makes that
    // worth it, on the calling thread otherwise. Slices never overlap, so the result is the same either way.
    static void ParallelFor(int ACount, int64_t AWorkSize, const std::function<void(int AFirst, int ALast)>& AWork);
    // Every pixel of ABuffer through ALine(line, width), row by row (in parallel for large images).
    static void ForEachLine(TBitmap32& ABuffer, const std::function<void(uint32_t* ALine, int AWidth)>& ALine);

    // R, G and B of every pixel through ATable; alpha kept.
    static void ApplyTable(TBitmap32& ABuffer, const uint8_t (&ATable)[256]);

    // The registry, filled once with the nineteen classes in their fixed order.
    static const QStringList& FilterClasses();
    static bool IsFilterClass(const QString& AClassName);
    // A new filter of the named class appended to AOwner, or null for a name outside the registry.
    static TGR32_CoreFilter* CreateByName(const QString& AClassName, TGR32_FilterCollection* AOwner);

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;
    // Stores the class's own recorded values of ANote (the value of the note's mode) straight into the fields.
    virtual void RestoreProperties(const TGR32_HistoryNote& ANote);

    void SetDescription(const QString& AValue) { FDescription = AValue; }
    // A float read from a file as a single: beyond the single range it becomes the largest single of its sign
    // (converting it as it is would be undefined); NaN stays NaN for the filter to judge.
    static float ToSingle(double AValue);
    // 0..255.
    // As minimum and maximum, which compile without a branch: on photos the limits are hit at random.
    static int Clamp255(int64_t AValue) { return int(std::min<int64_t>(std::max<int64_t>(AValue, 0), 255)); }
    // One history step with this filter as target: key "<history name>.<AProperty>".
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld) override;

    // Restores AField from ANote when the key is there (integers are recorded as 64-bit values).
    template <class T>
    void RestoreInt(const TGR32_HistoryNote& ANote, const QString& AProperty, T& AField) const
    {
        int64_t value = 0;
        if (GetNoteValue(ANote, AProperty, value))
            AField = T(value);
    }
    void RestoreFloat(const TGR32_HistoryNote& ANote, const QString& AProperty, float& AField) const;
    void RestoreDouble(const TGR32_HistoryNote& ANote, const QString& AProperty, double& AField) const;
    void RestoreBool(const TGR32_HistoryNote& ANote, const QString& AProperty, bool& AField) const;

private:
    bool GetNoteValue(const TGR32_HistoryNote& ANote, const QString& AProperty, int64_t& AValue) const;
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    friend class TGR32_FilterCollection;

    TGR32_History* FHistory = nullptr;
    TGR32_FilterCollection* FFilterCollection = nullptr;
    bool FDeleted = false;
    QString FCaption;
    QString FDescription;
    bool FEnable = true;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
