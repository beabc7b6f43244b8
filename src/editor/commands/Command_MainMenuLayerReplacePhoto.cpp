#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Another file for the active photo (not while it is locked).
TZelCommand Command_MainMenuLayerReplacePhoto(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerReplacePhoto");
    command.Caption = QStringLiteral("Заменить фото");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { AMain.DoReplacePhoto(); };
    return command;
}
