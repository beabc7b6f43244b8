#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The active photo's file becomes the page's background picture; one step.
TZelCommand Command_MainMenuLayerSetAsBackground(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerSetAsBackground");
    command.Caption = QStringLiteral("Сделать фоном страницы");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(false); };
    command.Run = [&AMain] { AMain.DoSetAsBackground(); };
    return command;
}
