#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The layer frame snaps to the user's own content.
TZelCommand Command_MainMenuSettingsMagnetUser(TWPlimsorMain& AMain)
{
    return ZelMagnetModeCommand(AMain, QStringLiteral("MainMenuSettingsMagnetUser"), QStringLiteral("Привязка к контенту пользователя"), 2);
}
