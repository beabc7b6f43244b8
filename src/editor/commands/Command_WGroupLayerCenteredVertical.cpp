#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The multi-selection as a whole to the page centre up and down.
TZelCommand Command_WGroupLayerCenteredVertical(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerCenteredVertical"), QStringLiteral("По вертикали"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Centered(tglcmVertical); });
}
