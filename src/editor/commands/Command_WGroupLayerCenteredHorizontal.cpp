#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The multi-selection as a whole to the page centre across.
TZelCommand Command_WGroupLayerCenteredHorizontal(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerCenteredHorizontal"), QStringLiteral("По горизонтали"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Centered(tglcmHorizontal); });
}
