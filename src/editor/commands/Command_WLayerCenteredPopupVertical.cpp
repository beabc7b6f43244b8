#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer to the page centre up and down (the strip's drop-down).
TZelCommand Command_WLayerCenteredPopupVertical(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("WLayerCenteredPopupVertical"), QStringLiteral("По вертикали"), clcmVertical, false);
}
