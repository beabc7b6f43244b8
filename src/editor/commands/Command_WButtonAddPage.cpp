#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The new-page button of the layer strip: it opens the new-page menu; run by itself (a button without the menu) it
// makes an empty page.
TZelCommand Command_WButtonAddPage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WButtonAddPage");
    command.Caption = QStringLiteral("Новая страница");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmBlank); };
    return command;
}
