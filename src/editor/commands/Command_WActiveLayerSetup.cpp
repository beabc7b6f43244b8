/*
 * Builds the properties command, enabled for any live active layer, locked or not, which hands the
 * work to DoProperty.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The strip's properties button.
TZelCommand Command_WActiveLayerSetup(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerSetup");
    command.Caption = QStringLiteral("Свойства");
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Run = [&AMain] { DoProperty(AMain); };
    return command;
}
