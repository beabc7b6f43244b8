#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TWPlimsorMain.h"

// Until the new-project wizard exists, a collage starts as one blank page of the remembered page format.
TZelCommand Command_MainMenuFileNewCollage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuFileNewCollage");
    command.Caption = QStringLiteral("Новый коллаж");
    command.Shortcut = QKeySequence(QKeySequence::New);
    command.Enabled = ZelCommandIdle(AMain);
    command.Run = [&AMain] { AMain.DoCreateProject(ptNormal); };
    return command;
}
