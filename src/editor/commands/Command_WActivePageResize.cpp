#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelPageDialogs.h"

// The layer strip's page-settings button: the page format of the project.
TZelCommand Command_WActivePageResize(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActivePageResize");
    command.Caption = QStringLiteral("Настройки страницы");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { ZelRunPageSize(AMain); };
    return command;
}
