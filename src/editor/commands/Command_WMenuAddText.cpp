/*
 * Builds the Ctrl+T command that asks the main window to add text, enabled only while idle with an
 * active page.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// A new text on the active page.
TZelCommand Command_WMenuAddText(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WMenuAddText");
    command.Caption = QStringLiteral("Текст");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_T);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoAddText(); };
    return command;
}
