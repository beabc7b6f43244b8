/*
 * Keeps a vector of steps, oldest first, in which FIndex separates applied steps from undone ones,
 * and a single step being recorded that BeginChange and EndChange nest into through a reference
 * count. Each operation that can run step handlers runs either through Schedule or under a
 * TBusyScope. A request that arrives while FBusy is above zero is queued in FScheduled and run, in
 * order, when the outermost scope closes. RunNote switches recording off and lists the step in
 * FRunning while its handlers run, so Clear(Target) still reaches steps already taken out of
 * FNotes. Steps added while busy wait in FQueuedNotes, and Rebuild tells the one registered
 * handler after each change of the log.
 */
#include "TGR32_History.h"

#include "TGR32_HistoryObject.h"
#include "TZelLog.h"
#include "TZelSonTag.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>

// Marks an operation that may run handlers. Work scheduled from inside it (by handlers calling back into the
// history) runs when the outermost one ends.
class TGR32_History::TBusyScope
{
public:
    explicit TBusyScope(TGR32_History& AHistory) : FHistory(AHistory) { ++FHistory.FBusy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    ~TBusyScope()
    {
        // Only the outermost scope drains the queue. RunScheduled raises FBusy again while it
        // works, so work that asks for more work is appended to the same queue and picked up by
        // the same loop instead of recursing.
        if (--FHistory.FBusy == 0)
            FHistory.RunScheduled();
    }

private:
    TGR32_History& FHistory;
};

TGR32_History::TGR32_History() = default;

TGR32_History::~TGR32_History()
{
    // The rebuild handler belongs to someone who may already be gone.
    FRebuildEnable = false;
    {
        // Anything the destroy handlers ask of the log is queued here and runs when this scope
        // closes, after the active, logged and queued steps have all been freed.
        TBusyScope busy(*this);
        // With the count at zero, an EndChange reached from a handler returns at once instead of
        // closing a step.
        FActiveRef = 0;
        if (FActiveNote)
            FreeNote(std::move(FActiveNote));
        ClearNow();
        while (!FQueuedNotes.empty()) {
            // Each step leaves the vector before its handlers run, so an Add from a handler that
            // appends to FQueuedNotes cannot move the step being freed.
            std::unique_ptr<TGR32_HistoryNote> note = std::move(FQueuedNotes.back());
            FQueuedNotes.pop_back();
            FreeNote(std::move(note));
        }
    }
    // Steps that handlers of the steps freed above added meanwhile are dropped without running them.
}

QString TGR32_History::GenName()
{
    static std::atomic<uint64_t> counter{0};
    // fetch_add returns the value before the increment, so the first call yields "1". Relaxed
    // ordering is enough because no other memory is published together with the number.
    return QString::number(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

bool TGR32_History::BeginChange(TGR32_HistoryObject* ATarget, const TGR32_HistoryEvent& AEvent)
{
    if (!FEnable)
        return false;
    // The first call creates the step with a count of 1. Nested calls only raise the count, but
    // each one still offers its target and event, and the note ignores duplicates.
    if (!FActiveNote) {
        FActiveNote = std::make_unique<TGR32_HistoryNote>(this);
        FActiveRef = 1;
    } else {
        ++FActiveRef;
    }
    FActiveNote->AddTarget(ATarget);
    FActiveNote->AddEvent(AEvent);
    return true;
}

void TGR32_History::SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue,
                             const TGR32_HistoryValue& AOldValue)
{
    if (FActiveNote)
        FActiveNote->SetValue(AName, ANewValue, AOldValue);
}

void TGR32_History::EndChange(bool AValid)
{
    if (!FEnable || !FActiveNote || FActiveRef <= 0)
        return;
    // Inner levels only count down. For example, three nested BeginChange calls need three
    // EndChange calls, and only the third, going from 1 to 0, finishes the step.
    if (--FActiveRef > 0)
        return;
    // The step leaves the recording slot before any handler runs, so that nothing a handler does can nest into it.
    std::unique_ptr<TGR32_HistoryNote> note = std::move(FActiveNote);
    if (AValid && note->IsValid()) {
        Add(std::move(note));
        return;
    }
    // An invalid step is undone to take back whatever the command already changed, then destroyed.
    // FChangeCount stays the same because nothing reaches the log.
    TBusyScope busy(*this);
    RunNote(*note, hnmUndo);
    FreeNote(std::move(note));
    Rebuild();
}

void TGR32_History::Undo()
{
    Schedule([this] { UndoNow(); });
}

void TGR32_History::Redo()
{
    Schedule([this] { RedoNow(); });
}

void TGR32_History::Clear(TGR32_HistoryObject* ATarget)
{
    if (!ATarget) {
        Clear();
        return;
    }
    // Forgotten at once everywhere, including steps that are being run or wait to be added: the target is going.
    for (const auto& note : FNotes)
        note->RemoveTarget(ATarget);
    if (FActiveNote)
        FActiveNote->RemoveTarget(ATarget);
    for (TGR32_HistoryNote* note : FRunning)
        note->RemoveTarget(ATarget);
    for (const auto& note : FQueuedNotes)
        note->RemoveTarget(ATarget);
    // Cutting is scheduled because this may be called from a handler of a step that is still
    // running.
    Schedule([this] { CutRedoBranch(); });
}

void TGR32_History::Clear()
{
    Schedule([this] { ClearNow(); });
}

void TGR32_History::Add(std::unique_ptr<TGR32_HistoryNote> ANote)
{
    if (!ANote)
        return;
    ANote->FHistory = this;
    // When not busy, the step is added at once under its own scope, so handlers run by the cut or
    // the trim only queue their requests.
    if (FBusy == 0) {
        TBusyScope busy(*this);
        AddNow(std::move(ANote));
        return;
    }
    // Parked where Clear(Target) still finds it until the current operation is over.
    TGR32_HistoryNote* queued = ANote.get();
    FQueuedNotes.push_back(std::move(ANote));
    // The step is looked up by address because it may have been freed in the meantime, or moved
    // within FQueuedNotes; when it is gone, nothing happens.
    FScheduled.push_back([this, queued] {
        const auto found = std::find_if(FQueuedNotes.begin(), FQueuedNotes.end(),
                                        [queued](const auto& AItem) { return AItem.get() == queued; });
        if (found == FQueuedNotes.end())
            return;
        std::unique_ptr<TGR32_HistoryNote> note = std::move(*found);
        FQueuedNotes.erase(found);
        AddNow(std::move(note));
    });
}

void TGR32_History::Remove(TGR32_HistoryNote* ANote)
{
    Schedule([this, ANote] { RemoveNow(ANote); });
}

void TGR32_History::SetEnable(bool AValue)
{
    if (FEnable == AValue)
        return;
    FEnable = AValue;
    Rebuild();
}

void TGR32_History::SetIndex(int AValue)
{
    Schedule([this, AValue] {
        // With 5 steps, SetIndex(8) gives 5 and SetIndex(-1) gives 0. Steps above the new index
        // are then discarded with hnmAbout without being undone.
        FIndex = std::clamp(AValue, 0, Count());
        CutRedoBranch();
        Rebuild();
    });
}

void TGR32_History::SetDepth(int AValue)
{
    // A negative depth counts as 0, and a depth of 0 makes TrimToDepth empty the log.
    FDepth = std::max(AValue, 0);
    Schedule([this] { TrimToDepth(); });
}

void TGR32_History::SetOnRebuild(std::function<void(TGR32_History&)> AHandler, const void* AOwner)
{
    FOnRebuild = std::move(AHandler);
    // The owner is kept only together with a handler, so clearing the handler also clears the
    // owner.
    FOnRebuildOwner = FOnRebuild ? AOwner : nullptr;
}

void TGR32_History::LoadSonTags(TZelSonTag* AParent)
{
    if (!AParent)
        return;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == QLatin1String("Enable"))
            SetEnable(tag->AsInt(0) != 0);
        else if (tag->Name() == QLatin1String("Depth"))
            SetDepth(int(std::clamp<int64_t>(tag->AsInt(100), 3, 100)));
        else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_History::SaveSonTags(TZelSonTag* AParent) const
{
    if (!AParent)
        return;
    AParent->AddBool(QStringLiteral("Enable"), FEnable, TZelBoolForm::Integer);
    AParent->AddInt(QStringLiteral("Depth"), FDepth);
    SaveSonTagsUnknown(AParent);
}

void TGR32_History::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_History::SaveSonTagsUnknown(TZelSonTag*) const {}

void TGR32_History::Schedule(std::function<void()> AWork)
{
    if (FBusy > 0) {
        FScheduled.push_back(std::move(AWork));
        return;
    }
    TBusyScope busy(*this);
    AWork();
}

void TGR32_History::RunScheduled()
{
    ++FBusy;
    while (!FScheduled.empty()) {
        std::function<void()> work = std::move(FScheduled.front());
        FScheduled.pop_front();
        // A failure is logged so that the remaining queued work still runs and FBusy is brought
        // back down.
        try {
            work();
        } catch (const std::exception& e) {
            TZelLog::Write(QStringLiteral("TGR32_History: deferred operation failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            TZelLog::Write(QStringLiteral("TGR32_History: deferred operation failed"));
        }
    }
    --FBusy;
}

void TGR32_History::RunNote(TGR32_HistoryNote& ANote, TGR32_HistoryNoteMode AMode)
{
    // Handlers put values back through the objects' own setters, which must record nothing meanwhile.
    struct TRestore {
        TGR32_History& History;
        TGR32_HistoryNote* Note;
        bool Enable;
        ~TRestore()
        {
            History.FEnable = Enable;
            // The search runs from the back because the same step may be running in nested calls;
            // the newest entry is erased, and std::next(found).base() turns the reverse iterator
            // into the forward one that erase needs.
            const auto found = std::find(History.FRunning.rbegin(), History.FRunning.rend(), Note);
            if (found != History.FRunning.rend())
                History.FRunning.erase(std::next(found).base());
        }
    };
    FRunning.push_back(&ANote);
    // The restore object puts back FEnable and takes the step out of FRunning even when Run
    // throws.
    TRestore restore{*this, &ANote, FEnable};
    FEnable = false;
    ANote.Run(AMode);
}

void TGR32_History::FreeNote(std::unique_ptr<TGR32_HistoryNote> ANote)
{
    if (!ANote)
        return;
    // Handlers release what only this step refers to.
    RunNote(*ANote, hnmDestroy);
    ANote.reset();
}

std::unique_ptr<TGR32_HistoryNote> TGR32_History::TakeNote(size_t APosition)
{
    // Requires APosition < Count(). FIndex is left unchanged, and each caller adjusts it.
    std::unique_ptr<TGR32_HistoryNote> note = std::move(FNotes[APosition]);
    FNotes.erase(FNotes.begin() + std::ptrdiff_t(APosition));
    return note;
}

void TGR32_History::AddNow(std::unique_ptr<TGR32_HistoryNote> ANote)
{
    // For example, with depth 3 and three applied steps, a fourth step raises the index to 4; the
    // trim then applies the oldest step, leaving 3 steps with index 3.
    CutRedoBranch();
    FNotes.push_back(std::move(ANote));
    ++FChangeCount;
    FIndex = Count();
    TrimToDepth();
    Rebuild();
}

void TGR32_History::UndoNow()
{
    if (FIndex <= 0)
        return;
    // The index drops before the handlers run, so they see the step as already undone; at index 2
    // this undoes FNotes[1].
    --FIndex;
    ++FChangeCount;
    RunNote(*FNotes[size_t(FIndex)], hnmUndo);
    Rebuild();
}

void TGR32_History::RedoNow()
{
    if (FIndex >= Count())
        return;
    // The index moves first, so that handlers see the log as it will be.
    TGR32_HistoryNote& note = *FNotes[size_t(FIndex)];
    ++FIndex;
    ++FChangeCount;
    RunNote(note, hnmRedo);
    Rebuild();
}

void TGR32_History::ClearNow()
{
    // Whether to rebuild is decided before the loop. Steps here get only hnmDestroy, never
    // hnmApply or hnmAbout.
    const bool changed = !FNotes.empty() || FIndex != 0;
    while (!FNotes.empty()) {
        std::unique_ptr<TGR32_HistoryNote> note = TakeNote(FNotes.size() - 1);
        // Keeps the index within the shortened log while each step's handlers run.
        FIndex = std::min(FIndex, Count());
        FreeNote(std::move(note));
    }
    FIndex = 0;
    if (changed)
        Rebuild();
}

void TGR32_History::CutRedoBranch()
{
    FIndex = std::clamp(FIndex, 0, Count());
    bool changed = false;
    while (Count() > FIndex) {
        std::unique_ptr<TGR32_HistoryNote> note = TakeNote(FNotes.size() - 1);
        // Each undone step is told hnmAbout and then hnmDestroy, newest first.
        RunNote(*note, hnmAbout);
        FreeNote(std::move(note));
        changed = true;
    }
    if (changed)
        Rebuild();
}

void TGR32_History::TrimToDepth()
{
    bool changed = false;
    // Applied steps become permanent from the oldest...
    while (Count() > FDepth && FIndex > 0) {
        std::unique_ptr<TGR32_HistoryNote> note = TakeNote(0);
        --FIndex;
        RunNote(*note, hnmApply);
        FreeNote(std::move(note));
        changed = true;
    }
    // ...and only when undone steps alone exceed the depth are the newest of them discarded: applying an undone
    // step, or dropping an older one under a newer, would leave the model out of step with the log.
    while (Count() > FDepth) {
        std::unique_ptr<TGR32_HistoryNote> note = TakeNote(FNotes.size() - 1);
        RunNote(*note, hnmAbout);
        FreeNote(std::move(note));
        changed = true;
    }
    FIndex = std::min(FIndex, Count());
    if (changed)
        Rebuild();
}

void TGR32_History::RemoveNow(const TGR32_HistoryNote* ANote)
{
    const auto found =
        std::find_if(FNotes.begin(), FNotes.end(), [ANote](const auto& AItem) { return AItem.get() == ANote; });
    if (found == FNotes.end())
        return;
    const int position = int(found - FNotes.begin());
    std::unique_ptr<TGR32_HistoryNote> note = TakeNote(size_t(position));
    // Removing an applied step lowers the index so the same steps stay applied: with index 3,
    // removing position 1 gives 2. The removed step is freed without being undone.
    if (position < FIndex)
        --FIndex;
    FreeNote(std::move(note));
    Rebuild();
}

void TGR32_History::Rebuild()
{
    if (!FRebuildEnable || !FOnRebuild)
        return;
    // A copy: the handler may replace itself.
    const std::function<void(TGR32_History&)> handler = FOnRebuild;
    // The handler's exceptions are logged so a failing view cannot interrupt the operation that
    // changed the log.
    try {
        handler(*this);
    } catch (const std::exception& e) {
        TZelLog::Write(QStringLiteral("TGR32_History: rebuild handler failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        TZelLog::Write(QStringLiteral("TGR32_History: rebuild handler failed"));
    }
}
