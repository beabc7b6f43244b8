#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// An empty page of the active page's format after the last page.
TZelCommand Command_WNewPagePopupMenuBlank(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WNewPagePopupMenuBlank");
    command.Caption = QStringLiteral("Создать пустую страницу");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmBlank); };
    return command;
}
