#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A template's empty photo place: its first photo (shown instead of "replace photo").
TZelCommand Command_WProjectPopupFillSlot(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupFillSlot");
    command.Caption = QStringLiteral("Добавить фото");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { AMain.DoReplacePhoto(); };
    return command;
}
