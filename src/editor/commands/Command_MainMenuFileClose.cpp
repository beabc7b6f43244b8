/*
 * Builds the close-project command on Ctrl+W, enabled by the shared with-project condition rather
 * than a with-page one; Run leaves the rest to DoCloseProject.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// Back to the start panel, after the save question.
TZelCommand Command_MainMenuFileClose(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileClose");
    command.Caption = QStringLiteral("Закрыть проект");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_W);
    command.Enabled = ZelCommandWithProject(AMain);
    command.Run = [&AMain] { AMain.DoCloseProject(); };
    return command;
}
