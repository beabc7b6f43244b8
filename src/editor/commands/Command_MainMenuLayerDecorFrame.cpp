#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The chosen frame of a photo on or off.
TZelCommand Command_MainMenuLayerDecorFrame(TWPlimsorMain& AMain)
{
    return ZelDecorCommand(AMain, QStringLiteral("MainMenuLayerDecorFrame"), QStringLiteral("Использовать рамку"), TZelDecor::Frame);
}
