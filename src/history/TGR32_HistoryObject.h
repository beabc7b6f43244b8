#pragma once

#include "TGR32_HistoryValue.h"

#include <QString>

#include <type_traits>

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

protected:
    // The two hooks of the recorded property setters below: Record writes one step with this object as target
    // ("<history name>.<AProperty>", new and old value), DoOnRebuild announces a change to the owner. Each class
    // with a history records to its own handler; both do nothing here.
    virtual void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    virtual void DoOnRebuild() {}

    // The recorded property setters. The value goes into the step as a V (int64_t for enumerations and colours;
    // the field's own type by default).
    //
    // RecordValue: the step, then the field takes the value; the caller announces the change its own way.
    template <class V = void, class T>
    void RecordValue(T& AField, const std::type_identity_t<T>& AValue, const QString& AProperty)
    {
        using TStored = std::conditional_t<std::is_void_v<V>, T, V>;
        Record(AProperty, TStored(AValue), TStored(AField));
        AField = AValue;
    }
    // RecordChange: RecordValue, then DoOnRebuild.
    template <class V = void, class T>
    void RecordChange(T& AField, const std::type_identity_t<T>& AValue, const QString& AProperty)
    {
        RecordValue<V>(AField, AValue, AProperty);
        DoOnRebuild();
    }
    // ChangeProperty: nothing when the field holds the value already; RecordChange otherwise.
    template <class T, class V = T>
    void ChangeProperty(T& AField, const std::type_identity_t<T>& AValue, const QString& AProperty)
    {
        if (AField == AValue)
            return;
        RecordChange<V>(AField, AValue, AProperty);
    }

private:
    QString FHistoryName;
};
