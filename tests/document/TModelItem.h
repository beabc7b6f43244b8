#pragma once

#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryObject.h"

#include <QString>

#include <cstdint>

class TModel;
class TGR32_HistoryNote;

// An item of the small test document: three properties recorded the common way, and a deleted flag that the
// ".Create" and ".Delete" steps flip on undo and redo. The item is freed for good when its deletion becomes
// permanent (hnmApply) or its undone creation is discarded (hnmAbout).
class TModelItem : public TGR32_HistoryObject
{
public:
    TModelItem(TModel& AModel, int AId);
    ~TModelItem() override;

    QString ClassName() const override { return QStringLiteral("TModelItem"); }
    int Id() const { return FId; }

    bool Deleted() const { return FDeleted; }
    int64_t Int() const { return FInt; }
    float Float() const { return FFloat; }
    const QString& Text() const { return FText; }

    void SetInt(int64_t AValue);
    void SetFloat(float AValue);
    void SetText(const QString& AValue);
    // Records the creation or deletion step of the item (the model calls them).
    void RecordCreate();
    void RecordDelete();

    TGR32_HistoryEvent Event() { return TGR32_HistoryEvent::Method<&TModelItem::HistoryEvent>(this); }

    static inline int Alive = 0;

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    template <class T>
    void Record(const QString& AProperty, const T& ANew, const T& AOld);

    TModel& FModel;
    int FId;
    bool FDeleted = false;
    int64_t FInt = 0;
    float FFloat = 0;
    QString FText;
};
