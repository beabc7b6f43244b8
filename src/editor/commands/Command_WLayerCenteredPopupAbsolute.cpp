#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer to the page centre both ways (the strip's drop-down).
TZelCommand Command_WLayerCenteredPopupAbsolute(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("WLayerCenteredPopupAbsolute"), QStringLiteral("Относительно центра страницы"), clcmAbsolute, false);
}
