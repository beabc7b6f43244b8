/*
 * Builds the save-as-image command on Ctrl+Shift+S, enabled while a page is shown; DoSaveProject
 * gets sdtAsImage, the same entry point the project saves use.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileSaveAsImage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSaveAsImage");
    command.Caption = QStringLiteral("Сохранить как изображение...");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtAsImage); };
    return command;
}
