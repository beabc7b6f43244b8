/*
 * Builds the JPEG save with a quality setting and no shortcut; it shares DoSaveProject with the
 * other saves, choosing sdtAsJPEGImage.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileSaveAsJPEG(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSaveAsJPEG");
    command.Caption = QStringLiteral("Сохранить JPEG с настройкой качества");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtAsJPEGImage); };
    return command;
}
