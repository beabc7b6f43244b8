/*
 * Captures the number of exceptions in flight at construction and compares it at destruction. A
 * step is kept only when Commit() was called and no new exception is unwinding through the scope.
 * A scope whose BeginChange returned false never calls EndChange.
 */
#include "TGR32_HistoryChange.h"

#include "TGR32_History.h"

#include <exception>

TGR32_HistoryChange::TGR32_HistoryChange(TGR32_History* AHistory, TGR32_HistoryObject* ATarget,
                                         const TGR32_HistoryEvent& AEvent)
    : FHistory(AHistory), FUncaught(std::uncaught_exceptions())
{
    FActive = FHistory && FHistory->BeginChange(ATarget, AEvent);
}

TGR32_HistoryChange::~TGR32_HistoryChange()
{
    if (!FActive)
        return;
    // A commit followed by an exception still fails: the command did not finish.
    FHistory->EndChange(FCommitted && std::uncaught_exceptions() <= FUncaught);
}

void TGR32_HistoryChange::SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue,
                                   const TGR32_HistoryValue& AOldValue)
{
    if (FActive)
        FHistory->SetValue(AName, ANewValue, AOldValue);
}
