/*
 * Builds the Ctrl+K command that runs the main window's grid collage, enabled while the window is
 * idle and a page is active.
 */
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// The grid collage generator on the open project.
TZelCommand Command_WMenuAddCollageGrid(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WMenuAddCollageGrid");
    command.Caption = QStringLiteral("Коллаж сеткой");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_K);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCollageGrid(); };
    return command;
}
