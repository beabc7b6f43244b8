/*
 * Runs the page-size dialog on the open project, then refreshes the window whether or not a change
 * was applied.
 */
#include "TZelPageDialogs.h"

#include "TGR32_CoreProject.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerPreset.h"
#include "TMessageCatalog.h"
#include "TWEditorPreset.h"
#include "TWPageSize.h"
#include "TWPlimsorMain.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"

void ZelRunPageSize(TWPlimsorMain& AMain)
{
    TGR32_CoreProject& project = AMain.Project();
    // A project without pages opens no dialog.
    if (project.Pages().Count() == 0)
        return;
    TManagerPreset presets;
    QString warning;
    TWEditorPreset::LoadPresets(presets, &warning);
    // A warning from loading the presets is shown, but the dialog still runs with whatever presets
    // loaded.
    if (!warning.isEmpty())
        TZelMessageBox::Show(&AMain, warning, TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning,
                             TMessageCatalog::Text(QStringLiteral("LANG_WARNING")));
    bool applied = false;
    {
        // The dialog lives in this block, so it is destroyed before the window is refreshed.
        TWPageSize dialog(presets, &AMain);
        applied = dialog.ExecuteShow(project);
    }
    if (applied) {
        project.SetAllPagesPreviewNeeded(true);
        AMain.ZoomFit();
    }
    AMain.DoRefreshAllPagesPreview();
    AMain.ProjectView().viewport()->update();
    AMain.Commands().Refresh();
}
