#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The clipboard's layer on the active page, or what another program put on the system clipboard since.
TZelCommand Command_MainMenuEditPaste(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditPaste");
    command.Caption = QStringLiteral("Вставить");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_V);
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Paste))
        if (key != command.Shortcut)
            command.MoreShortcuts << key;
    command.Enabled = [&AMain] { return AMain.CanPaste(); };
    command.Run = [&AMain] { AMain.DoPaste(); };
    return command;
}
