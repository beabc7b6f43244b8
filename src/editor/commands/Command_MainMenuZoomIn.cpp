/*
 * Builds the zoom-in command on Ctrl+Plus, enabled while a page is shown; Run asks ZoomStep for
 * one step up, and zoom-out mirrors it with -1.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// One entry of the zoom box up, towards 300%.
TZelCommand Command_MainMenuZoomIn(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuZoomIn");
    command.Caption = QStringLiteral("Увеличить");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Plus);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.ZoomStep(+1); };
    return command;
}
