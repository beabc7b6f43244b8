/*
 * Builds the command that shifts the active page one place later in the page order by calling
 * DoMovePage with 1.
 */
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelPageCommands.h"

// The active page one place down in the page order.
TZelCommand Command_WPreviewPanelPopupMenuMoveDown(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WPreviewPanelPopupMenuMoveDown");
    command.Caption = QStringLiteral("Переместить ниже");
    command.Enabled = [&AMain] {
        // Busy is tested first, before the project and its pages are read.
        if (AMain.IsBusy())
            return false;
        const TGR32_PageCollection& pages = AMain.Project().Pages();
        // The page's position is counted among active pages only, and CanMoveDown decides from it
        // whether a later place exists.
        return TZelPageCommands::CanMoveDown(pages, pages.IndexInActivePages(AMain.Project().ActivePage()));
    };
    command.Run = [&AMain] { AMain.DoMovePage(1); };
    return command;
}
