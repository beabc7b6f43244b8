#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer, or else the multi-selection, to the page centre both ways.
TZelCommand Command_MainMenuLayerCenteredAbsolute(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("MainMenuLayerCenteredAbsolute"), QStringLiteral("Относительно всей страницы"), clcmAbsolute, true);
}
