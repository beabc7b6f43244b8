/*
 * Builds the select-all command on the platform's standard select-all key, enabled by the shared
 * with-page condition; Run leaves the work to DoSelectAll.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Every visible layer of the page into the group.
TZelCommand Command_MainMenuEditSelectAll(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditSelectAll");
    command.Caption = QStringLiteral("Выделить все");
    command.Shortcut = QKeySequence(QKeySequence::SelectAll);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSelectAll(); };
    return command;
}
