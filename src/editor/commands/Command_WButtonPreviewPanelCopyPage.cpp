#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A copy of the active page, from the page list's menu and button.
TZelCommand Command_WButtonPreviewPanelCopyPage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WButtonPreviewPanelCopyPage");
    command.Caption = QStringLiteral("Копировать текущую страницу");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmCopyAll); };
    return command;
}
