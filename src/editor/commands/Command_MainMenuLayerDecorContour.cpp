#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The contour of a photo, a text or a figure on or off.
TZelCommand Command_MainMenuLayerDecorContour(TWPlimsorMain& AMain)
{
    return ZelDecorCommand(AMain, QStringLiteral("MainMenuLayerDecorContour"), QStringLiteral("Показывать контур"), TZelDecor::Contour);
}
