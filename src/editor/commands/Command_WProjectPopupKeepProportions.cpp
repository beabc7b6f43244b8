#include "TGR32_CoreProject.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Plain dragging and dragging with the modifier key trade places: one use makes plain dragging keep the
// proportions, a second gives the old behaviour back. A setting of the frame, not of the project: no history step.
TZelCommand Command_WProjectPopupKeepProportions(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupKeepProportions");
    command.Caption = QStringLiteral("Сохранять пропорции");
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Checked = [&AMain] {
        const TGR32_TransformLayerDragMode mode = AMain.ProjectView().Surface().TransformLayer().PrimaryDragMode();
        return mode == tldmFreeProportion || mode == tldmCenterProportion || mode == tldmMixed;
    };
    command.Run = [&AMain] {
        TGR32_CoreProject& project = AMain.Project();
        TGR32_TransformLayer& frame = AMain.ProjectView().Surface().TransformLayer();
        project.BeginUpdate();
        const TGR32_TransformLayerDragMode primary = frame.PrimaryDragMode();
        const TGR32_TransformLayerDragMode secondary = frame.SecondaryDragMode();
        // Both pass through "none" so that neither setter sees the other's value as its own.
        frame.SetPrimaryDragMode(tldmNone);
        frame.SetSecondaryDragMode(tldmNone);
        frame.SetPrimaryDragMode(secondary);
        frame.SetSecondaryDragMode(primary);
        project.EndUpdate(true);
    };
    return command;
}
