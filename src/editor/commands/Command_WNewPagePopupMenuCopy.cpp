#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A copy of the active page, layers included, after the last page.
TZelCommand Command_WNewPagePopupMenuCopy(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WNewPagePopupMenuCopy");
    command.Caption = QStringLiteral("Копировать страницу");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmCopyAll); };
    return command;
}
