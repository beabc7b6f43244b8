#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelPageDialogs.h"

// The page format, from the menu of the editing area's empty part.
TZelCommand Command_WProjectPopupPageSize(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupPageSize");
    command.Caption = QStringLiteral("Настройки страницы");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { ZelRunPageSize(AMain); };
    return command;
}
