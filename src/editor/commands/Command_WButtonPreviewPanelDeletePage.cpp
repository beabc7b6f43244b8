#include "TGR32_CoreProject.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelPageCommands.h"

// Deletes the active page after asking; refused (disabled) while it is the only page.
TZelCommand Command_WButtonPreviewPanelDeletePage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WButtonPreviewPanelDeletePage");
    command.Caption = QStringLiteral("Удалить");
    command.Enabled = [&AMain] { return !AMain.IsBusy() && TZelPageCommands::CanDeletePage(AMain.Project()); };
    command.Run = [&AMain] { AMain.DoDeletePage(); };
    return command;
}
