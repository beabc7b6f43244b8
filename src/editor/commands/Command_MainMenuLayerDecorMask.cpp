#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The chosen mask of a photo or a clipart on or off.
TZelCommand Command_MainMenuLayerDecorMask(TWPlimsorMain& AMain)
{
    return ZelDecorCommand(AMain, QStringLiteral("MainMenuLayerDecorMask"), QStringLiteral("Использовать маску"), TZelDecor::Mask);
}
