/*
 * Builds the command that shifts the active page one place earlier in the page order by calling
 * DoMovePage with -1.
 */
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelPageCommands.h"

// The active page one place up in the page order.
TZelCommand Command_WPreviewPanelPopupMenuMoveUp(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WPreviewPanelPopupMenuMoveUp");
    command.Caption = QStringLiteral("Переместить выше");
    command.Enabled = [&AMain] {
        // Busy is tested first, before the project and its pages are read.
        if (AMain.IsBusy())
            return false;
        const TGR32_PageCollection& pages = AMain.Project().Pages();
        // The page's position is counted among active pages only, and CanMoveUp decides from it
        // whether an earlier place exists.
        return TZelPageCommands::CanMoveUp(pages, pages.IndexInActivePages(AMain.Project().ActivePage()));
    };
    command.Run = [&AMain] { AMain.DoMovePage(-1); };
    return command;
}
