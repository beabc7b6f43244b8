/*
 * Builds the layer-properties command, enabled by the shared with-layer condition; Run hands the
 * main window to DoProperty from TZelDoProperty.h.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The "Слой" menu's properties of the active layer.
TZelCommand Command_MainMenuLayerProperty(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerProperty");
    command.Caption = QStringLiteral("Свойства");
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Run = [&AMain] { DoProperty(AMain); };
    return command;
}
