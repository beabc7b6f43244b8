/*
 * Builds the zoom-out command on Ctrl+Minus, enabled while a page is shown; Run passes -1 to
 * ZoomStep, the call zoom-in makes with +1.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// One entry of the zoom box down, towards 25%.
TZelCommand Command_MainMenuZoomOut(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuZoomOut");
    command.Caption = QStringLiteral("Уменьшить");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Minus);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.ZoomStep(-1); };
    return command;
}
