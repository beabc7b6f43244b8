#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The layer menu's "replace photo" (hidden on a template's empty photo place).
TZelCommand Command_WProjectPopupReplacePhoto(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupReplacePhoto");
    command.Caption = QStringLiteral("Заменить фото");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { AMain.DoReplacePhoto(); };
    return command;
}
