#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// A project that has a file and no changes is not written again.
TZelCommand Command_MainMenuFileSave(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileSave");
    command.Caption = QStringLiteral("Сохранить проект");
    command.Shortcut = QKeySequence(QKeySequence::Save);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoSaveProject(sdtProject); };
    return command;
}
