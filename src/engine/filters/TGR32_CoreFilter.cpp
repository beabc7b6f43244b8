/*
 * The base class of the filters. On construction it joins an owning list and its history, and it
 * turns property changes into history records and answers history notes for undo, redo, apply and
 * about. Creation and deletion are recorded too: a deleted filter stays alive, disabled, until the
 * history drops the step that could revive it, and then deletes itself. It also provides the
 * parallel row helpers the filters paint with. Its tag loading and saving handle Caption and
 * Enable and pass other tags to the subclass.
 */
#include "TGR32_CoreFilter.h"

#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TLangCatalog.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include "TBitmap32.h"
#include "ZelParallel.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// These strings serve as tag names in saved files and, through HistoryKey, as history keys.
const QString CaptionName = QStringLiteral("Caption");
const QString EnableName = QStringLiteral("Enable");
const QString CreateName = QStringLiteral("Create");
const QString DeleteName = QStringLiteral("Delete");

// Captions of new filters: "1" for the first filter of the run.
std::atomic<int64_t> GFilterCount{0};

} // namespace

// The history pointer is read from the owner before Add runs. The caption counter is shared by all
// threads, so the first filter of the run is captioned 1 and the next 2.
TGR32_CoreFilter::TGR32_CoreFilter(TGR32_FilterCollection* AOwner)
    : FHistory(AOwner ? AOwner->History() : nullptr), FCaption(QString::number(++GFilterCount))
{
    if (AOwner)
        AOwner->Add(this);
    // Creation is recorded under the Create key with zero values, because HistoryEvent tests only
    // whether the key is present.
    if (FHistory && FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_CoreFilter::HistoryEvent>(this))) {
        FHistory->SetValue(HistoryKey(CreateName), int64_t(0), int64_t(0));
        FHistory->EndChange(true);
    }
    DoOnRebuild();
}

TGR32_CoreFilter::~TGR32_CoreFilter()
{
    if (FHistory)
        FHistory->Clear(this);
    if (FFilterCollection)
        FFilterCollection->Remove(this);
}

void TGR32_CoreFilter::ParallelFor(int ACount, int64_t AWorkSize,
                                   const std::function<void(int AFirst, int ALast)>& AWork)
{
    ZelParallelFor(ACount, AWorkSize, AWork);
}

void TGR32_CoreFilter::ForEachLine(TBitmap32& ABuffer, const std::function<void(uint32_t* ALine, int AWidth)>& ALine)
{
    if (ABuffer.Empty())
        return;
    const int w = ABuffer.Width();
    // The pixels are detached once here: the threads only write through plain pointers.
    uint32_t* bits = ABuffer.Bits();
    const qsizetype stride = ABuffer.Image().bytesPerLine() / 4;
    // Rows are handed out in bands from AFirst to ALast inclusive, and each call gets one row, so
    // the callback must write only the line it is given.
    ParallelFor(ABuffer.Height(), int64_t(w) * ABuffer.Height(), [&](int AFirst, int ALast) {
        for (int y = AFirst; y <= ALast; ++y)
            ALine(bits + stride * y, w);
    });
}

void TGR32_CoreFilter::ApplyTable(TBitmap32& ABuffer, const uint8_t (&ATable)[256])
{
    ForEachLine(ABuffer, [&ATable](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 c = ALine[x];
            ALine[x] = (c & 0xFF000000u) | TColor32(ATable[RedComponent(c)]) << 16 |
                       TColor32(ATable[GreenComponent(c)]) << 8 | ATable[BlueComponent(c)];
        }
    });
}

// NaN passes through unchanged. Anything else, infinities included, is clamped to the float range,
// so a huge double from a file becomes FLT_MAX instead of infinity.
float TGR32_CoreFilter::ToSingle(double AValue)
{
    if (std::isnan(AValue))
        return float(AValue);
    return float(std::clamp(AValue, -double(FLT_MAX), double(FLT_MAX)));
}

int TGR32_CoreFilter::Index() const
{
    // -1 means the filter is in no list.
    return FFilterCollection ? FFilterCollection->IndexOf(this) : -1;
}

void TGR32_CoreFilter::SetIndex(int AValue)
{
    // Filters keep their places: a different index is only limited to the list.
    if (!FFilterCollection || AValue == Index())
        return;
    AValue = std::clamp(AValue, 0, FFilterCollection->Count() - 1);
    (void)AValue;
}

int TGR32_CoreFilter::FiltersCount() const
{
    return FFilterCollection ? FFilterCollection->Count() : -1;
}

QString TGR32_CoreFilter::DisplayName() const
{
    return TLangCatalog::Instance().Message(QStringLiteral("Filters"), ClassName(), FDescription);
}

void TGR32_CoreFilter::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // When there is no history, or BeginChange refuses, nothing is recorded.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_CoreFilter::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_CoreFilter::SetCaption(const QString& AValue)
{
    if (AValue == FCaption)
        return;
    RecordChange(FCaption, AValue, CaptionName);
}

void TGR32_CoreFilter::SetEnable(bool AValue)
{
    if (AValue == FEnable)
        return;
    RecordChange(FEnable, AValue, EnableName);
}

void TGR32_CoreFilter::Delete()
{
    // Deletion is soft: the step is recorded and the filter is only flagged and disabled, so undo
    // can revive it. HistoryEvent frees the object once the step is applied for good.
    Record(DeleteName, int64_t(0), int64_t(0));
    FDeleted = true;
    FEnable = false;
    DoOnRebuild();
}

void TGR32_CoreFilter::DoPaint(TBitmap32&) {}

void TGR32_CoreFilter::GetUsesFile(TGR32_UsesFileList&) const {}

void TGR32_CoreFilter::Assign(const TGR32_CoreFilter* ASource)
{
    if (!ASource)
        return;
    // The change is opened before the two setters and ended after them, so the caption and enable
    // records fall inside it whenever the history accepts it.
    const bool open =
        FHistory && FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_CoreFilter::HistoryEvent>(this));
    SetCaption(ASource->FCaption);
    FDescription = ASource->FDescription;
    SetEnable(ASource->FEnable);
    if (open)
        FHistory->EndChange(true);
}

void TGR32_CoreFilter::Changing()
{
    if (FFilterCollection)
        FFilterCollection->Changing();
}

void TGR32_CoreFilter::Changed()
{
    if (FFilterCollection)
        FFilterCollection->Changed();
}

void TGR32_CoreFilter::DoOnRebuild()
{
    Changing();
    // The rebuild callback runs between Changing and Changed on the owning list, and only while
    // FRebuildEnable is set.
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
    Changed();
}

bool TGR32_CoreFilter::GetNoteValue(const TGR32_HistoryNote& ANote, const QString& AProperty, int64_t& AValue) const
{
    return ANote.GetValue(HistoryKey(AProperty), AValue);
}

void TGR32_CoreFilter::RestoreFloat(const TGR32_HistoryNote& ANote, const QString& AProperty, float& AField) const
{
    ANote.GetValue(HistoryKey(AProperty), AField);
}

void TGR32_CoreFilter::RestoreDouble(const TGR32_HistoryNote& ANote, const QString& AProperty, double& AField) const
{
    ANote.GetValue(HistoryKey(AProperty), AField);
}

void TGR32_CoreFilter::RestoreBool(const TGR32_HistoryNote& ANote, const QString& AProperty, bool& AField) const
{
    ANote.GetValue(HistoryKey(AProperty), AField);
}

void TGR32_CoreFilter::RestoreProperties(const TGR32_HistoryNote&) {}

void TGR32_CoreFilter::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                    TGR32_HistoryNoteMode AMode)
{
    if (ATarget != this)
        return;
    const bool created = ANote.HasValue(HistoryKey(CreateName));
    const bool deleted = ANote.HasValue(HistoryKey(DeleteName));
    // Applying a deletion, or dropping the creation step with hnmAbout, ends the filter's life.
    // ATarget is cleared first so that the caller's reference no longer points at the freed
    // object.
    if ((AMode == hnmApply && deleted) || (AMode == hnmAbout && created)) {
        // The step that kept this filter alive is gone for good.
        ATarget = nullptr;
        delete this;
        return;
    }
    if (AMode != hnmUndo && AMode != hnmRedo)
        return;
    const bool undo = AMode == hnmUndo;
    // Undoing a creation disables the filter and redoing it enables it. Undoing a deletion clears
    // FDeleted and enables the filter; redoing it sets the flag and disables the filter.
    if (created)
        FEnable = !undo;
    if (deleted) {
        FDeleted = !undo;
        FEnable = undo;
    }
    ANote.GetValue(HistoryKey(CaptionName), FCaption);
    ANote.GetValue(HistoryKey(EnableName), FEnable);
    // A step that made the filter and also switched it recorded the switch's old value from after the creation:
    // undone, the filter must still end disabled.
    if (created && undo)
        FEnable = false;
    // The subclass fields are restored next, and then the rebuild notifies the list.
    RestoreProperties(ANote);
    DoOnRebuild();
}

void TGR32_CoreFilter::LoadSonTags(TZelSonTag* AParent)
{
    // A null parent loads nothing. Unknown names go to the subclass in file order, through the
    // same setters that user edits use.
    for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
        if (tag->Name() == CaptionName)
            SetCaption(tag->Value());
        else if (tag->Name() == EnableName)
            SetEnable(StrToIntSon(tag->Value()) != 0);
        else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_CoreFilter::SaveSonTags(TZelSonTag* AParent) const
{
    // Caption and Enable are written before the subclass tags.
    AParent->AddString(CaptionName, FCaption);
    AParent->AddInt(EnableName, FEnable ? 1 : 0);
    SaveSonTagsUnknown(AParent);
}

void TGR32_CoreFilter::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_CoreFilter::SaveSonTagsUnknown(TZelSonTag*) const {}
