/*
 * Builds the save-as command, which has no shortcut; it differs from plain Save only in passing
 * sdtAsProject to DoSaveProject.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileSaveAs(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSaveAs");
    command.Caption = QStringLiteral("Сохранить проект как...");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtAsProject); };
    return command;
}
