#pragma once

#include "TGR32_History.h"

// Switches a history off for a scope without telling its rebuild handler, and back to what it was (also when an
// exception leaves the scope). For set-up work that must leave no step: building a new object's parts, loading,
// rendering.
class TGR32_HistoryPause
{
public:
    explicit TGR32_HistoryPause(TGR32_History* AHistory) : FHistory(AHistory)
    {
        if (!FHistory)
            return;
        FWasEnabled = FHistory->Enable();
        FWasRebuildEnabled = FHistory->RebuildEnable();
        FHistory->SetRebuildEnable(false);
        FHistory->SetEnable(false);
        FHistory->SetRebuildEnable(FWasRebuildEnabled);
    }
    TGR32_HistoryPause(const TGR32_HistoryPause&) = delete;
    TGR32_HistoryPause& operator=(const TGR32_HistoryPause&) = delete;
    ~TGR32_HistoryPause()
    {
        if (!FHistory)
            return;
        FHistory->SetRebuildEnable(false);
        FHistory->SetEnable(FWasEnabled);
        FHistory->SetRebuildEnable(FWasRebuildEnabled);
    }
    bool WasEnabled() const { return FWasEnabled; }

private:
    TGR32_History* FHistory;
    bool FWasEnabled = false;
    bool FWasRebuildEnabled = true;
};
