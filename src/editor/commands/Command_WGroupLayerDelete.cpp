#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// "Убрать слои": every layer of the multi-selection, as one step.
TZelCommand Command_WGroupLayerDelete(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WGroupLayerDelete");
    command.Caption = QStringLiteral("Убрать слои");
    command.Enabled = ZelCommandWithGroup(AMain);
    command.Run = [&AMain] { AMain.DeleteActiveLayer(); };
    return command;
}
