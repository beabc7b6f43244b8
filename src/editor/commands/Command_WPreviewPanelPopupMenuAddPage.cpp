/*
 * Builds the page-list menu command that creates a blank page through DoCreateNewPage, enabled
 * while idle with an active page.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// An empty page, from the page list's menu.
TZelCommand Command_WPreviewPanelPopupMenuAddPage(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WPreviewPanelPopupMenuAddPage");
    command.Caption = QStringLiteral("Добавить страницу");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoCreateNewPage(cnpmBlank); };
    return command;
}
