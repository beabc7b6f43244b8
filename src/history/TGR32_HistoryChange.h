#pragma once

#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryValue.h"

#include <QString>

class TGR32_History;
class TGR32_HistoryObject;

// One command as one undo step. The constructor opens a change (BeginChange), the destructor closes it: as valid
// when Commit() was called and no exception is leaving the scope, as invalid otherwise, which undoes whatever the
// command had already changed and leaves no step. Nested scopes group into the outermost one.
//
//     TGR32_HistoryChange change(History);
//     Page->SetAngle(30);       // each setter records into the same step
//     Layer->SetOpacity(128);
//     change.Commit();
class TGR32_HistoryChange
{
public:
    // A null history, or one switched off, makes the scope do nothing.
    explicit TGR32_HistoryChange(TGR32_History* AHistory, TGR32_HistoryObject* ATarget = nullptr,
                                 const TGR32_HistoryEvent& AEvent = {});
    explicit TGR32_HistoryChange(TGR32_History& AHistory, TGR32_HistoryObject* ATarget = nullptr,
                                 const TGR32_HistoryEvent& AEvent = {})
        : TGR32_HistoryChange(&AHistory, ATarget, AEvent)
    {
    }
    TGR32_HistoryChange(const TGR32_HistoryChange&) = delete;
    TGR32_HistoryChange& operator=(const TGR32_HistoryChange&) = delete;
    ~TGR32_HistoryChange();

    void Commit() { FCommitted = true; }
    // Whether BeginChange opened a change (the history was on).
    bool Active() const { return FActive; }
    bool Committed() const { return FCommitted; }
    // Records into the step being recorded.
    void SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue, const TGR32_HistoryValue& AOldValue);

private:
    TGR32_History* FHistory;
    bool FActive = false;
    bool FCommitted = false;
    int FUncaught; // exceptions in flight at construction: more at destruction means one is leaving the scope
};
