/*
 * Builds the command that shows the page property dialog for the active page, then refreshes page
 * previews, the editing view and every command's state.
 */
#include "TGR32_CoreProject.h"
#include "TGR32_ZelProjectView.h"
#include "TWPageProperty.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommandTable.h"
#include "TZelCommands.h"

// The active page's decorative frame and contour, from the menu of the editing area's empty part.
TZelCommand Command_WProjectPopupPageProperty(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupPageProperty");
    command.Caption = QStringLiteral("Свойства страницы");
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] {
        TGR32_CorePage* page = AMain.Project().ActivePage();
        // Run does not rely on Enabled having been asked, so a missing page is checked again here.
        if (!page)
            return;
        {
            TWPageProperty dialog(&AMain);
            dialog.ExecuteShow(*page);
        }
        AMain.DoRefreshAllPagesPreview();
        AMain.ProjectView().viewport()->update();
        // Enabled and checked states are recomputed, since they can depend on what the dialog
        // changed.
        AMain.Commands().Refresh();
    };
    return command;
}
