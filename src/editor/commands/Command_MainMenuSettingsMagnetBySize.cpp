/*
 * Builds a check-box command for the transform frame's snap-by-size setting: Checked reads the
 * flag from the surface's transform layer, and Run flips that same flag.
 */
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The layer frame also snaps its size to the sizes of other layers.
TZelCommand Command_MainMenuSettingsMagnetBySize(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuSettingsMagnetBySize");
    command.Caption = QStringLiteral("Примагничивание по размеру");
    command.Enabled = ZelCommandIdle(AMain);
    command.Checked = [&AMain] { return AMain.ProjectView().Surface().TransformLayer().MagnetBySizeEnabled(); };
    command.Run = [&AMain] {
        TGR32_TransformLayer& frame = AMain.ProjectView().Surface().TransformLayer();
        frame.SetMagnetBySizeEnabled(!frame.MagnetBySizeEnabled());
        // The new value goes to ZelSaveEnvironment straight after each flip, before Run returns.
        ZelSaveEnvironment(AMain);
    };
    return command;
}
