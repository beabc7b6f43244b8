/*
 * Builds the redo command with Ctrl+Y as its main key; Enabled reads the busy flag and the history
 * each time it is asked.
 */
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Does again the step undone last.
TZelCommand Command_MainMenuEditRedo(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditRedo");
    command.Caption = QStringLiteral("Вернуть");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Y);
    // The platform's Redo key is added only when it is not Ctrl+Y already, so the same key is
    // never listed twice.
    if (QKeySequence(QKeySequence::Redo) != command.Shortcut)
        command.MoreShortcuts << QKeySequence(QKeySequence::Redo);
    command.Enabled = [&AMain] { return !AMain.IsBusy() && AMain.Project().History().RedoEnable(); };
    command.Run = [&AMain] { AMain.DoRedo(); };
    return command;
}
