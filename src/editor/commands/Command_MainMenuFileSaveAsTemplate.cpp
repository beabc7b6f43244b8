/*
 * Builds the save-as-template command, which has no shortcut; it reaches DoSaveProject like the
 * other saves, with sdtAsTemplate.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileSaveAsTemplate(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSaveAsTemplate");
    command.Caption = QStringLiteral("Сохранить как шаблон...");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtAsTemplate); };
    return command;
}
