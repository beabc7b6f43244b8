#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// The page fitted in the window: the zoom box's "100%".
TZelCommand Command_MainMenuZoomFit(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuZoomFit");
    command.Caption = QStringLiteral("Уместить");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_0);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.ZoomFit(); };
    return command;
}
