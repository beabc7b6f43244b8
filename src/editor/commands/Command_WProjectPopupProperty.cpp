#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The layer menu's properties: the dialog of the active layer's class (a locked layer asks to be unlocked first).
TZelCommand Command_WProjectPopupProperty(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupProperty");
    command.Caption = QStringLiteral("Свойства слоя");
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Run = [&AMain] { DoProperty(AMain); };
    return command;
}
