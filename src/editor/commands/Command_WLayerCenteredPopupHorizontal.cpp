#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer to the page centre across (the strip's drop-down).
TZelCommand Command_WLayerCenteredPopupHorizontal(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("WLayerCenteredPopupHorizontal"), QStringLiteral("По горизонтали"), clcmHorizontal, false);
}
