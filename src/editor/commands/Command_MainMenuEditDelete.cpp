#include "TGR32_CoreProject.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The active layer, or every selected layer when none is active; a locked layer may be deleted too.
TZelCommand Command_MainMenuEditDelete(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuEditDelete");
    command.Caption = QStringLiteral("Удалить");
    command.Shortcut = QKeySequence(QKeySequence::Delete);
    command.Enabled = [&AMain] {
        return ZelActiveLayer(AMain) || (!AMain.IsBusy() && !AMain.Project().SelectedGroup().empty());
    };
    command.Run = [&AMain] { AMain.DeleteActiveLayer(); };
    return command;
}
