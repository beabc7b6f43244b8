/*
 * Builds the exit command on Ctrl+Q; no Enabled condition is set here, and Run only calls close on
 * the main window.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// The window's close asks the save question.
TZelCommand Command_MainMenuFileExit(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileExit");
    command.Caption = QStringLiteral("Выход");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    command.Run = [&AMain] { AMain.close(); };
    return command;
}
