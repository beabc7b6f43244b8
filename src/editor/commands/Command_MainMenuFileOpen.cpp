/*
 * Builds the open-project command on the platform's standard Open key; it is offered through the
 * idle condition, and Run calls DoOpenProject.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

TZelCommand Command_MainMenuFileOpen(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileOpen");
    command.Caption = QStringLiteral("Открыть проект...");
    command.Shortcut = QKeySequence(QKeySequence::Open);
    command.Enabled = ZelCommandIdle(AMain);
    command.Run = [&AMain] { AMain.DoOpenProject(); };
    return command;
}
