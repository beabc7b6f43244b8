#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The layer frame snaps to every layer and the page.
TZelCommand Command_MainMenuSettingsMagnetAll(TWPlimsorMain& AMain)
{
    return ZelMagnetModeCommand(AMain, QStringLiteral("MainMenuSettingsMagnetAll"), QStringLiteral("Привязка ко всем элементам"), 1);
}
