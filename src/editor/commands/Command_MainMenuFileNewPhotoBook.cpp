#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// Until the new-project wizard exists, a photo book starts as one blank page of the remembered book format.
TZelCommand Command_MainMenuFileNewPhotoBook(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileNewPhotoBook");
    command.Caption = QStringLiteral("Новая фотокнига");
    command.Enabled = ZelCommandIdle(AMain);
    command.Run = [&AMain] { AMain.DoCreateProject(ptBook); };
    return command;
}
