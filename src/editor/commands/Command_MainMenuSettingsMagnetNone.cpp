#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The layer frame snaps to nothing.
TZelCommand Command_MainMenuSettingsMagnetNone(TWPlimsorMain& AMain)
{
    return ZelMagnetModeCommand(AMain, QStringLiteral("MainMenuSettingsMagnetNone"), QStringLiteral("Без привязки"), 0);
}
