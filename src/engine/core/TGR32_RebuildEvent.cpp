#include "TGR32_RebuildEvent.h"

#include <climits>

void TGR32_RebuildEvent::Rebuild(const QString& AKey)
{
    if (!FKey.contains(AKey))
        FKey.append(AKey);
    if (FCount < INT_MAX) // an event that is never fired must not overflow
        ++FCount;
}

void TGR32_RebuildEvent::DoRebuild()
{
    if (!FEnable || FCount <= 0)
        return;
    if (FEvent)
        FEvent(this);
    FKey.clear();
    FCount = 0;
}
