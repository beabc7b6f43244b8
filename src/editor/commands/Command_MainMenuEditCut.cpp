#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Copies the active layer to the clipboard (and its picture to the system clipboard), then deletes it; one step.
TZelCommand Command_MainMenuEditCut(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditCut");
    command.Caption = QStringLiteral("Вырезать");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_X);
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Cut))
        if (key != command.Shortcut)
            command.MoreShortcuts << key;
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Run = [&AMain] { AMain.DoCut(); };
    return command;
}
