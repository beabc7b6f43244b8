#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Copies the active layer to the clipboard, and its picture to the system clipboard.
TZelCommand Command_MainMenuEditCopy(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditCopy");
    command.Caption = QStringLiteral("Копировать");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_C);
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Copy))
        if (key != command.Shortcut)
            command.MoreShortcuts << key;
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Run = [&AMain] { AMain.DoCopy(); };
    return command;
}
