#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The empty area's "add text": as the add menu's.
TZelCommand Command_WProjectPopupAddText(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupAddText");
    command.Caption = QStringLiteral("Добавить текст");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoAddText(); };
    return command;
}
