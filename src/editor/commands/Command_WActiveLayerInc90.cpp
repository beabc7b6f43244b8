/*
 * Builds the command that adds 90 to the active unlocked layer's angle through the main window's
 * edit step.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A quarter turn anticlockwise.
TZelCommand Command_WActiveLayerInc90(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerInc90");
    command.Caption = QStringLiteral("На 90º против часовой стрелки");
    command.Enabled = ZelCommandWithFreeLayer(AMain);
    command.Run = [&AMain] {
        // This lambda does no wrapping: an angle of 270 reaches SetAngle as 360.
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetAngle(ALayer.Angle() + 90); });
    };
    return command;
}
