#pragma once

#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryValue.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TGR32_HistoryObject;
class TZelSonTag;

// The undo/redo log shared by every object of a project. Objects record their own changes into the step being
// recorded (BeginChange / SetValue / EndChange); undo and redo call the handlers of a step, which put the values
// back. The log keeps at most Depth() steps: older ones become permanent (hnmApply), undone ones are discarded when
// a new step cuts the redo branch (hnmAbout).
//
// A history lives on one thread (the one that edits the project); only GenName() may be called from any thread.
//
// Handlers run with the history switched off, so the setters they call record nothing. They may call back into the
// history, most often through Clear(Target) from the destructor of a target they free. Such calls are safe: what
// they ask of the log itself (cutting, trimming, clearing, adding or removing steps, undo, redo) is queued and done
// once the operation that ran the handler is over, so a step is never freed or moved while its handlers run; the
// target itself is forgotten at once.
class TGR32_History
{
public:
    TGR32_History();
    TGR32_History(const TGR32_History&) = delete;
    TGR32_History& operator=(const TGR32_History&) = delete;
    // Frees every step (hnmDestroy first), the step being recorded included; the rebuild handler is not told.
    virtual ~TGR32_History();

    // The next decimal number ("1", "2", ...) of a counter shared by all histories of the program.
    static QString GenName();

    // Opens the step being recorded, or nests into it: ATarget joins its targets and AEvent its handlers (both
    // optional, for grouping). Returns false and does nothing while the history is switched off.
    bool BeginChange(TGR32_HistoryObject* ATarget = nullptr, const TGR32_HistoryEvent& AEvent = {});
    // Records a change in the step being recorded; nothing when there is none or the history is off.
    void SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue, const TGR32_HistoryValue& AOldValue);
    // Closes one level. When the outermost level closes, a valid step (AValid and TGR32_HistoryNote::IsValid) is
    // added to the log; any other is undone at once and freed. Ignored while the history is off, mirroring
    // BeginChange, so that the usual Begin/SetValue/End sequence of a setter stays balanced.
    void EndChange(bool AValid);
    TGR32_HistoryNote* ActiveNote() const { return FActiveNote.get(); }
    int ActiveRef() const { return FActiveRef; }

    void Undo();
    void Redo();
    bool UndoEnable() const { return FEnable && FIndex > 0; }
    bool RedoEnable() const { return FEnable && FIndex < Count(); }

    // Forgets the target in every step (and every handler it owns), then cuts the redo branch. A null target
    // clears the whole log. Objects call it when they die.
    void Clear(TGR32_HistoryObject* ATarget);
    // Frees every step, newest first.
    void Clear();

    // Adds a step as if it had just been recorded: cuts the redo branch, appends, trims to the depth.
    void Add(std::unique_ptr<TGR32_HistoryNote> ANote);
    // Takes the step out of the log and frees it (hnmDestroy first); nothing when it is not in the log.
    void Remove(TGR32_HistoryNote* ANote);

    int Count() const { return int(FNotes.size()); }
    TGR32_HistoryNote* Note(int AIndex) const { return FNotes[size_t(AIndex)].get(); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue);
    // Counts the steps added, undone and redone: it moves exactly when the model was changed through the history,
    // never for switching the history on or off, clearing or trimming it (a document is "modified" by the first).
    quint64 ChangeCount() const { return FChangeCount; }
    // Number of steps currently applied.
    int Index() const { return FIndex; }
    // Moves the boundary between applied and undone steps without running them, then cuts the redo branch.
    void SetIndex(int AValue);
    int Depth() const { return FDepth; }
    // Trims at once: applied steps beyond the depth become permanent from the oldest; if undone steps alone
    // exceed it, the newest of them are discarded.
    void SetDepth(int AValue);
    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    // Told after every change of the log (and of Enable). Exceptions it raises are logged.
    void SetOnRebuild(std::function<void(TGR32_History&)> AHandler, const void* AOwner = nullptr);
    const void* OnRebuildOwner() const { return FOnRebuildOwner; }

    // "Enable" (1/0) and "Depth" (decimal, limited to 3..100 when read).
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    class TBusyScope;

    // Runs AWork now, or after the current operation when called from inside one (a handler, the rebuild handler).
    void Schedule(std::function<void()> AWork);
    void RunScheduled();

    void RunNote(TGR32_HistoryNote& ANote, TGR32_HistoryNoteMode AMode);
    void FreeNote(std::unique_ptr<TGR32_HistoryNote> ANote);
    std::unique_ptr<TGR32_HistoryNote> TakeNote(size_t APosition);
    void AddNow(std::unique_ptr<TGR32_HistoryNote> ANote);
    void UndoNow();
    void RedoNow();
    void ClearNow();
    void CutRedoBranch();
    void TrimToDepth();
    void RemoveNow(const TGR32_HistoryNote* ANote);
    void Rebuild();

    bool FEnable = false;
    quint64 FChangeCount = 0;
    int FIndex = 0;
    int FDepth = 100;
    std::vector<std::unique_ptr<TGR32_HistoryNote>> FNotes; // oldest first
    std::unique_ptr<TGR32_HistoryNote> FActiveNote;
    int FActiveRef = 0;
    bool FRebuildEnable = true;
    std::function<void(TGR32_History&)> FOnRebuild;
    const void* FOnRebuildOwner = nullptr;

    int FBusy = 0;                                // depth of operations that may run handlers
    std::deque<std::function<void()>> FScheduled; // work asked for while busy, in order
    std::vector<TGR32_HistoryNote*> FRunning;     // steps whose handlers are running (possibly out of the log)
    std::vector<std::unique_ptr<TGR32_HistoryNote>> FQueuedNotes; // kept steps waiting for a scheduled Add
};
