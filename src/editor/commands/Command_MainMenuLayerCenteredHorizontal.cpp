#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The active layer, or else the multi-selection, to the page centre across.
TZelCommand Command_MainMenuLayerCenteredHorizontal(TWPlimsorMain& AMain)
{
    return ZelCenterCommand(AMain, QStringLiteral("MainMenuLayerCenteredHorizontal"), QStringLiteral("По горизонтали"), clcmHorizontal, true);
}
