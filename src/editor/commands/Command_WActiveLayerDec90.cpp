/*
 * Builds the command that turns the active unlocked layer a quarter turn clockwise inside the main
 * window's edit step.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Angles count anticlockwise: a quarter turn clockwise takes 90 off.
TZelCommand Command_WActiveLayerDec90(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerDec90");
    command.Caption = QStringLiteral("На 90º по часовой стрелке");
    command.Enabled = ZelCommandWithFreeLayer(AMain);
    command.Run = [&AMain] {
        // No wrapping happens in this lambda: an angle of 30 reaches SetAngle as -60.
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetAngle(ALayer.Angle() - 90); });
    };
    return command;
}
