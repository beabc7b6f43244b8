#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The soft shadow of the layer on or off.
TZelCommand Command_MainMenuLayerDecorShadow(TWPlimsorMain& AMain)
{
    return ZelDecorCommand(AMain, QStringLiteral("MainMenuLayerDecorShadow"), QStringLiteral("Показывать тень"), TZelDecor::Shadow);
}
