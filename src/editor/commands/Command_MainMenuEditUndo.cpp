/*
 * Builds the undo command on the platform's standard Undo key; it is enabled only while the window
 * is not busy and the project's history can undo.
 */
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Takes back the last step of the project's history.
TZelCommand Command_MainMenuEditUndo(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditUndo");
    command.Caption = QStringLiteral("Отменить");
    command.Shortcut = QKeySequence(QKeySequence::Undo);
    command.Enabled = [&AMain] { return !AMain.IsBusy() && AMain.Project().History().UndoEnable(); };
    command.Run = [&AMain] { AMain.DoUndo(); };
    return command;
}
