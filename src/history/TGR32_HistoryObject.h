#pragma once

#include <QString>

// Base of every object whose changes go into a history. It takes a history name at construction, unique for the
// run of the program, and prefixes its keys with it ("17.Angle"), so that keys of different objects never clash
// inside one step. The object that owns a history-aware object is expected to call TGR32_History::Clear(this) when
// it dies, so that no step keeps a dangling target.
class TGR32_HistoryObject
{
public:
    TGR32_HistoryObject();
    // A copy is another object: it takes a name of its own, and assignment keeps the name of the assigned object.
    TGR32_HistoryObject(const TGR32_HistoryObject& AOther);
    TGR32_HistoryObject& operator=(const TGR32_HistoryObject& AOther);
    virtual ~TGR32_HistoryObject();

    // The name of the concrete class, kept with the target in every step (and shown in log messages).
    virtual QString ClassName() const;

    const QString& HistoryName() const { return FHistoryName; }
    // The key of one property in history steps: history name, a point and the property name.
    QString HistoryKey(const QString& AProperty) const;

private:
    QString FHistoryName;
};
