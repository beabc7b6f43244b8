/*
 * Builds the command that sets the active layer's angle to zero through EditActiveLayer.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Straightens the layer.
TZelCommand Command_MainMenuLayerRotateReset(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerRotateReset");
    command.Caption = QStringLiteral("Убрать поворот");
    // The with-free-layer check runs first, so && skips reading the layer when it fails; angle 0
    // disables the command.
    command.Enabled = [&AMain] { return ZelCommandWithFreeLayer(AMain)() && ZelActiveLayer(AMain)->Angle() != 0; };
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetAngle(0); }); };
    return command;
}
