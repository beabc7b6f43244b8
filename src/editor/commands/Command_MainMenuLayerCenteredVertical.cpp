#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer, or else the multi-selection, to the page centre up and down.
TZelCommand Command_MainMenuLayerCenteredVertical(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("MainMenuLayerCenteredVertical"), QStringLiteral("По вертикали"), clcmVertical, true);
}
