/*
 * Gives every history-aware object, copies included, its own name from TGR32_History::GenName, and
 * builds property keys from that name.
 */
#include "TGR32_HistoryObject.h"

#include "TGR32_History.h"

TGR32_HistoryObject::TGR32_HistoryObject() : FHistoryName(TGR32_History::GenName()) {}

TGR32_HistoryObject::TGR32_HistoryObject(const TGR32_HistoryObject&) : FHistoryName(TGR32_History::GenName()) {}

// Assignment copies nothing, so the assigned object keeps the name it was built with, and the keys
// already recorded for it still match.
TGR32_HistoryObject& TGR32_HistoryObject::operator=(const TGR32_HistoryObject&)
{
    return *this;
}

TGR32_HistoryObject::~TGR32_HistoryObject() = default;

QString TGR32_HistoryObject::ClassName() const
{
    return QStringLiteral("TGR32_HistoryObject");
}

QString TGR32_HistoryObject::HistoryKey(const QString& AProperty) const
{
    return FHistoryName + QLatin1Char('.') + AProperty;
}
