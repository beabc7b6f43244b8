#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Half a turn; the angle setter keeps the angle in its range.
TZelCommand Command_MainMenuLayerRotate180(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerRotate180");
    command.Caption = QStringLiteral("На 180º");
    command.Enabled = ZelCommandWithFreeLayer(AMain);
    command.Run = [&AMain] {
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetAngle(ALayer.Angle() + 180); });
    };
    return command;
}
