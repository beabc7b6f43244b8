#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A page with the active page's background, contour and frame but none of its layers.
TZelCommand Command_WNewPagePopupMenuCopyBackground(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WNewPagePopupMenuCopyBackground");
    command.Caption = QStringLiteral("Копировать только фон страницы");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmCopyBackground); };
    return command;
}
