/*
 * Builds the PDF save command without a shortcut; DoSaveProject receives sdtAsPDF, under the same
 * with-page condition as the other saves.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileSaveAsPDF(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSaveAsPDF");
    command.Caption = QStringLiteral("Сохранить в PDF");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtAsPDF); };
    return command;
}
