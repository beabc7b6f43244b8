/*
 * Records each property change of an item as one history step that holds the new and old value
 * under the property's key. It also answers the history's calls for that item: undo and redo
 * restore values through the setters and flip the deleted flag, and apply and about free the item
 * through the model.
 */
#include "TModelItem.h"

#include "TGR32_History.h"
#include "TModel.h"

TModelItem::TModelItem(TModel& AModel, int AId) : FModel(AModel), FId(AId)
{
    ++Alive;
}

TModelItem::~TModelItem()
{
    --Alive;
    FModel.History().Clear(this);
}

template <class T>
void TModelItem::Record(const QString& AProperty, const T& ANew, const T& AOld)
{
    TGR32_History& history = FModel.History();
    history.BeginChange(this, Event());
    history.SetValue(HistoryKey(AProperty), ANew, AOld);
    history.EndChange(true);
}

void TModelItem::SetInt(int64_t AValue)
{
    // The old value is read before the field changes, so the step holds both sides.
    Record(QStringLiteral("Int"), AValue, FInt);
    FInt = AValue;
}

void TModelItem::SetFloat(float AValue)
{
    Record(QStringLiteral("Float"), AValue, FFloat);
    FFloat = AValue;
}

void TModelItem::SetText(const QString& AValue)
{
    Record(QStringLiteral("Text"), AValue, FText);
    FText = AValue;
}

void TModelItem::RecordCreate()
{
    Record(QStringLiteral("Create"), true, false);
}

void TModelItem::RecordDelete()
{
    Record(QStringLiteral("Delete"), true, false);
    FDeleted = true;
}

void TModelItem::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    if (ATarget != this)
        return;
    // Only steps written by RecordCreate or RecordDelete carry these keys; a plain setter step has
    // neither.
    const bool created = ANote.HasValue(HistoryKey(QStringLiteral("Create")));
    const bool deleted = ANote.HasValue(HistoryKey(QStringLiteral("Delete")));
    switch (AMode) {
    case hnmUndo:
    case hnmRedo: {
        // Through the setters, which must record nothing while a step runs.
        int64_t i = 0;
        if (ANote.GetValue(HistoryKey(QStringLiteral("Int")), i))
            SetInt(i);
        float f = 0;
        if (ANote.GetValue(HistoryKey(QStringLiteral("Float")), f))
            SetFloat(f);
        QString s;
        if (ANote.GetValue(HistoryKey(QStringLiteral("Text")), s))
            SetText(s);
        // A step that created the item undoes to "not there"; one that deleted it redoes to "gone".
        if (AMode == hnmUndo && (created || deleted))
            FDeleted = created;
        if (AMode == hnmRedo && (created || deleted))
            FDeleted = deleted;
        break;
    }
    case hnmApply:
        if (deleted) {
            // Clearing the target tells the caller the item is gone. Free destroys it, so nothing
            // here may touch the item after that call.
            ATarget = nullptr;
            FModel.Free(this);
        }
        break;
    case hnmAbout:
        if (created) {
            ATarget = nullptr;
            FModel.Free(this);
        }
        break;
    case hnmUnknown:
    case hnmDestroy: break;
    }
}
