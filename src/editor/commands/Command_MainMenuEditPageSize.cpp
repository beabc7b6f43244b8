#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelPageDialogs.h"

// The page format all pages of the project share: size, units, resolution, orientation.
TZelCommand Command_MainMenuEditPageSize(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditPageSize");
    command.Caption = QStringLiteral("Свойства страниц проекта");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { ZelRunPageSize(AMain); };
    return command;
}
