#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A coalescing change notification: changes post keys ("Page.Index", "Layer.Delete", …) as they happen, and the
// owner fires the event once later (once per repaint, for the project), when the handler asks with IsKey which
// kinds of change occurred and refreshes what depends on them.
//
// Postings made while the event is disabled stay pending and are delivered by the first DoRebuild after it is
// enabled again. The keys stay readable while the handler runs and are cleared when it returns, so postings the
// handler itself makes are dropped with them; when the handler throws, everything stays pending.
class TGR32_RebuildEvent
{
public:
    using TEvent = std::function<void(TGR32_RebuildEvent* ASender)>;

    // Adds AKey unless it is already there (an empty key is a key like any other) and counts the posting.
    void Rebuild(const QString& AKey);
    bool IsKey(const QString& AKey) const { return FKey.contains(AKey); }
    // When enabled and something was posted: fires Event (when set), then forgets the keys and the count.
    void DoRebuild();

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    const TEvent& Event() const { return FEvent; }
    void SetEvent(TEvent AValue) { FEvent = std::move(AValue); }

    // The distinct keys posted since the last firing, in posting order, and the number of postings.
    const QStringList& Keys() const { return FKey; }
    int Count() const { return FCount; }

private:
    bool FEnable = true;
    TEvent FEvent;
    QStringList FKey;
    int FCount = 0;
};
