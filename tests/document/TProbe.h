#pragma once

#include "TGR32_History.h"
#include "TGR32_HistoryObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A history-aware object with one integer property that records its changes the common way. Every call of its
// handler is written to a shared journal as "owner:target:mode" (the label of the handler's owner, of the target it
// was called with, and the mode), so tests can check which handlers ran, in what order and in which mode.
class TProbe : public TGR32_HistoryObject
{
public:
    using THook = std::function<void(TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode)>;

    TProbe(TGR32_History& AHistory, const QString& ALabel, QStringList* AJournal = nullptr)
        : FHistory(AHistory), FLabel(ALabel), FJournal(AJournal)
    {
        ++Alive;
    }
    ~TProbe() override
    {
        --Alive;
        FHistory.Clear(this);
    }

    QString ClassName() const override { return QStringLiteral("TProbe"); }
    const QString& Label() const { return FLabel; }

    int64_t Value() const { return FValue; }
    void SetValue(int64_t AValue)
    {
        FHistory.BeginChange(this, Event());
        FHistory.SetValue(Key(), AValue, FValue);
        FHistory.EndChange(true);
        FValue = AValue;
    }
    QString Key() const { return HistoryKey(QStringLiteral("Value")); }

    TGR32_HistoryEvent Event() { return TGR32_HistoryEvent::Method<&TProbe::HistoryEvent>(this); }

    // Runs before the usual restore, e.g. to throw or to free the target; the usual restore is skipped when the
    // hook clears the target.
    THook OnEvent;

    static inline int Alive = 0;

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
    {
        if (FJournal) {
            const auto* target = dynamic_cast<TProbe*>(ATarget);
            FJournal->append(FLabel + QLatin1Char(':') + (target ? target->FLabel : QStringLiteral("?")) +
                             QLatin1Char(':') + HistoryNoteModeName(AMode));
        }
        if (OnEvent) {
            // A copy: the hook may free this probe.
            const THook hook = OnEvent;
            hook(ANote, ATarget, AMode);
            if (!ATarget)
                return;
        }
        if (ATarget != this)
            return;
        ANote.GetValue(Key(), FValue);
    }

    TGR32_History& FHistory;
    QString FLabel;
    QStringList* FJournal;
    int64_t FValue = 0;
};
