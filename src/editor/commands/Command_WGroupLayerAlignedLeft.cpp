#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Lines the selected layers up on the left edge of their union.
TZelCommand Command_WGroupLayerAlignedLeft(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedLeft"), QStringLiteral("По левому краю"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamLeft); });
}
