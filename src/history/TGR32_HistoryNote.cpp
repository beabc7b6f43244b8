/*
 * Stores each changed name once, with its new and old values in parallel vectors reached through
 * FNameIndex, together with the targets and handlers that joined the step. Run calls each live
 * handler for each target and sets FMode, so GetValue returns the undo or the redo value. Run also
 * counts FRunDepth; while that depth is above zero, removals only mark entries, and Compact erases
 * them when the outermost run ends. A handler that throws is logged and ends the rest of the run.
 */
#include "TGR32_HistoryNote.h"

#include "EGR32_ZelException.h"
#include "TGR32_History.h"
#include "TGR32_HistoryObject.h"
#include "TZelLog.h"

#include <algorithm>
#include <exception>

TGR32_HistoryNote::TGR32_HistoryNote(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_HistoryNote::~TGR32_HistoryNote() = default;

void TGR32_HistoryNote::SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue,
                                 const TGR32_HistoryValue& AOldValue)
{
    // Nothing is recorded while the owning history is off, which includes the time its handlers
    // run.
    if (FHistory && !FHistory->Enable())
        return;
    const auto found = FNameIndex.constFind(AName);
    // A repeated name keeps its first old value and takes the newest new value: setting 10→20 and
    // then 20→30 stores redo 30 and undo 10.
    if (found != FNameIndex.constEnd()) {
        FRedoValue[size_t(*found)] = ANewValue;
        return;
    }
    FNameIndex.insert(AName, int(FNameValue.size()));
    FNameValue.append(AName);
    FRedoValue.push_back(ANewValue);
    FUndoValue.push_back(AOldValue);
}

bool TGR32_HistoryNote::GetValue(const QString& AName, TGR32_HistoryValue& AValue) const
{
    // In modes other than undo and redo, a known name returns true with an empty value.
    AValue = std::monostate();
    const auto found = FNameIndex.constFind(AName);
    if (found == FNameIndex.constEnd())
        return false;
    if (FMode == hnmUndo)
        AValue = FUndoValue[size_t(*found)];
    else if (FMode == hnmRedo)
        AValue = FRedoValue[size_t(*found)];
    return true;
}

bool TGR32_HistoryNote::GetValue(const QString& AName, TGR32_HistoryValue& ARedoValue,
                                 TGR32_HistoryValue& AUndoValue) const
{
    const auto found = FNameIndex.constFind(AName);
    if (found == FNameIndex.constEnd()) {
        ARedoValue = std::monostate();
        AUndoValue = std::monostate();
        return false;
    }
    ARedoValue = FRedoValue[size_t(*found)];
    AUndoValue = FUndoValue[size_t(*found)];
    return true;
}

void TGR32_HistoryNote::AddTarget(TGR32_HistoryObject* ATarget)
{
    // Targets and handlers are not added during a run, so the lists keep their size while Run
    // iterates them. The class name is captured here for logging after the target is gone.
    if (!ATarget || FRunDepth > 0 || HasTarget(ATarget))
        return;
    FTargetList.push_back({ATarget->ClassName(), ATarget});
}

void TGR32_HistoryNote::AddEvent(const TGR32_HistoryEvent& AEvent)
{
    if (!AEvent.IsAssigned() || FRunDepth > 0)
        return;
    // Only entries that are still live count as duplicates, so a handler removed earlier can join
    // again.
    for (const TEventEntry& entry : FOnEventList)
        if (!entry.Removed && entry.Event.IsSameHandler(AEvent))
            return;
    FOnEventList.push_back({AEvent, false});
}

void TGR32_HistoryNote::RemoveTarget(const TGR32_HistoryObject* ATarget)
{
    if (!ATarget)
        return;
    for (TTargetEntry& entry : FTargetList)
        if (entry.Object == ATarget)
            entry.Object = nullptr;
    // Owners are compared by the target's TGR32_HistoryObject address, the key that OwnerKey
    // produces.
    const void* owner = static_cast<const void*>(ATarget);
    for (TEventEntry& entry : FOnEventList)
        if (entry.Event.Owner == owner)
            entry.Removed = true;
    if (FRunDepth == 0)
        Compact();
}

bool TGR32_HistoryNote::HasTarget(const TGR32_HistoryObject* ATarget) const
{
    return ATarget && std::any_of(FTargetList.begin(), FTargetList.end(),
                                  [ATarget](const TTargetEntry& AEntry) { return AEntry.Object == ATarget; });
}

std::vector<TGR32_HistoryObject*> TGR32_HistoryNote::Targets() const
{
    std::vector<TGR32_HistoryObject*> targets;
    for (const TTargetEntry& entry : FTargetList)
        if (entry.Object)
            targets.push_back(entry.Object);
    return targets;
}

int TGR32_HistoryNote::TargetCount() const
{
    return int(std::count_if(FTargetList.begin(), FTargetList.end(),
                             [](const TTargetEntry& AEntry) { return AEntry.Object != nullptr; }));
}

int TGR32_HistoryNote::EventCount() const
{
    return int(std::count_if(FOnEventList.begin(), FOnEventList.end(),
                             [](const TEventEntry& AEntry) { return !AEntry.Removed; }));
}

bool TGR32_HistoryNote::IsValid() const
{
    // A step is kept only when it has at least one live target, a recorded value and a live
    // handler.
    return TargetCount() > 0 && !FNameValue.isEmpty() && !FRedoValue.empty() && !FUndoValue.empty() && EventCount() > 0;
}

void TGR32_HistoryNote::Run(TGR32_HistoryNoteMode AMode)
{
    // The lists are only marked, never resized, while handlers run: a handler may destroy its target, whose
    // destructor takes it out of this very step through TGR32_History::Clear(Target).
    struct TRunScope {
        TGR32_HistoryNote& Note;
        TGR32_HistoryNoteMode Previous;
        ~TRunScope()
        {
            Note.FMode = Previous;
            if (--Note.FRunDepth == 0)
                Note.Compact();
        }
    } scope{*this, FMode};
    ++FRunDepth;
    FMode = AMode;

    // Newest target first, so that later changes are taken back before the earlier ones they build on; redo
    // replays them in the order they were made.
    const size_t count = FTargetList.size();
    for (size_t k = 0; k < count; ++k) {
        // With three targets, undo and the other modes visit 2, 1, 0, and redo visits 0, 1, 2.
        const size_t index = AMode == hnmRedo ? k : count - 1 - k;
        if (!RunTarget(index, AMode))
            break;
    }
}

bool TGR32_HistoryNote::RunTarget(size_t ATarget, TGR32_HistoryNoteMode AMode)
{
    // Handlers run newest registration first. The target is read again before each call because an
    // earlier handler, or a Clear(Target) from a destructor, may have nulled it.
    for (size_t j = FOnEventList.size(); j-- > 0;) {
        if (FOnEventList[j].Removed)
            continue;
        TGR32_HistoryObject* target = FTargetList[ATarget].Object;
        if (!target)
            return true; // cleared by an earlier handler or by Clear(Target)
        bool failed = true;
        QString failure;
        try {
            // The target is passed through a local copy so that a handler can set it to null; the
            // slot is then cleared just below.
            FOnEventList[j].Event.Handler(*this, target, AMode);
            failed = false;
        } catch (const EGR32_ZelException& e) {
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        if (!target)
            FTargetList[ATarget].Object = nullptr;
        if (failed) {
            // The class name was taken when the target joined the step: the handler may have destroyed it.
            TZelLog::Write(QStringLiteral("TGR32_History: handler for %1 failed in %2, step run ended: %3")
                               .arg(FTargetList[ATarget].ClassName, HistoryNoteModeName(AMode), failure));
            // Returning false makes Run skip all remaining targets.
            return false;
        }
    }
    return true;
}

void TGR32_HistoryNote::Compact()
{
    // Runs only when no run is in progress, so no index held by Run or RunTarget is shifted.
    FTargetList.erase(std::remove_if(FTargetList.begin(), FTargetList.end(),
                                     [](const TTargetEntry& AEntry) { return AEntry.Object == nullptr; }),
                      FTargetList.end());
    FOnEventList.erase(std::remove_if(FOnEventList.begin(), FOnEventList.end(),
                                      [](const TEventEntry& AEntry) { return AEntry.Removed; }),
                       FOnEventList.end());
}
