#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The empty area's "add photo": as the add menu's.
TZelCommand Command_WProjectPopupAddPhoto(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupAddPhoto");
    command.Caption = QStringLiteral("Добавить фото");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoAddPhotos(); };
    return command;
}
