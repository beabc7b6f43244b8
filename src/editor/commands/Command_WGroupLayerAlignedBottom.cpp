#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Lines the selected layers up on the bottom edge of their union.
TZelCommand Command_WGroupLayerAlignedBottom(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedBottom"), QStringLiteral("По нижнему краю"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamBottom); });
}
