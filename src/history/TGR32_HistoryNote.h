#pragma once

#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TGR32_History;
class TGR32_HistoryObject;

// One step of a history: under string keys, the old and new value of every property that changed, the objects that
// took part (targets) and the handlers that put the values back. It stores no commands and no snapshots; undoing
// or redoing it calls every handler for every target.
class TGR32_HistoryNote
{
public:
    explicit TGR32_HistoryNote(TGR32_History* AHistory = nullptr);
    TGR32_HistoryNote(const TGR32_HistoryNote&) = delete;
    TGR32_HistoryNote& operator=(const TGR32_HistoryNote&) = delete;
    ~TGR32_HistoryNote();

    TGR32_History* History() const { return FHistory; }
    TGR32_HistoryNoteMode Mode() const { return FMode; }

    // Records a change (nothing while the history is switched off). A key seen for the first time gets both values;
    // a key seen again only gets its new value replaced, so the step always undoes to the value before its first
    // change.
    void SetValue(const QString& AName, const TGR32_HistoryValue& ANewValue, const TGR32_HistoryValue& AOldValue);
    // True when the key is in the step. The value is the old one while undoing, the new one while redoing, none in
    // any other mode (and none when the key is absent).
    bool GetValue(const QString& AName, TGR32_HistoryValue& AValue) const;
    // Both values at once, whatever the mode.
    bool GetValue(const QString& AName, TGR32_HistoryValue& ARedoValue, TGR32_HistoryValue& AUndoValue) const;
    // As GetValue(AName, AValue), for handlers that restore a field directly: AValue is assigned only when the key
    // is there and the value of the current mode holds a T.
    template <class T>
    bool GetValue(const QString& AName, T& AValue) const
    {
        TGR32_HistoryValue value;
        if (!GetValue(AName, value))
            return false;
        const T* typed = std::get_if<T>(&value);
        if (!typed)
            return false;
        AValue = *typed;
        return true;
    }
    bool HasValue(const QString& AName) const { return FNameIndex.contains(AName); }
    int ValueCount() const { return int(FNameValue.size()); }
    const QStringList& Names() const { return FNameValue; }

    // A target is kept once (by object), with its class name. Null targets and additions while the step is being
    // run are ignored.
    void AddTarget(TGR32_HistoryObject* ATarget);
    // A handler is kept once (see TGR32_HistoryEvent for what "the same handler" means). Empty handlers and
    // additions while the step is being run are ignored.
    void AddEvent(const TGR32_HistoryEvent& AEvent);
    // Forgets the target and every handler owned by it. Safe while the step is being run: entries are only marked
    // and are taken out of the lists once the run is over.
    void RemoveTarget(const TGR32_HistoryObject* ATarget);

    bool HasTarget(const TGR32_HistoryObject* ATarget) const;
    // Live targets, oldest first.
    std::vector<TGR32_HistoryObject*> Targets() const;
    int TargetCount() const;
    int EventCount() const;

    // A step worth keeping: at least one target, one key with both values and one handler.
    bool IsValid() const;

private:
    friend class TGR32_History;

    struct TTargetEntry {
        QString ClassName;
        TGR32_HistoryObject* Object;
    };
    struct TEventEntry {
        TGR32_HistoryEvent Event;
        bool Removed = false; // dropped while the step was being run; erased afterwards
    };

    // Calls the handlers for every target in AMode; handlers' exceptions end the run and are logged.
    // Only the history runs steps, with itself switched off for the duration.
    void Run(TGR32_HistoryNoteMode AMode);
    // False when a handler raised an exception (the run must end).
    bool RunTarget(size_t ATarget, TGR32_HistoryNoteMode AMode);
    void Compact();

    TGR32_History* FHistory;
    TGR32_HistoryNoteMode FMode = hnmUnknown;
    std::vector<TTargetEntry> FTargetList;
    QStringList FNameValue;
    std::vector<TGR32_HistoryValue> FRedoValue;
    std::vector<TGR32_HistoryValue> FUndoValue;
    std::vector<TEventEntry> FOnEventList;
    QHash<QString, int> FNameIndex; // key -> position in FNameValue
    int FRunDepth = 0;              // > 0 while handlers are being called: the lists must not move
};
