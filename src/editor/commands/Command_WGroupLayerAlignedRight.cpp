#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Lines the selected layers up on the right edge of their union.
TZelCommand Command_WGroupLayerAlignedRight(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedRight"), QStringLiteral("По правому краю"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamRight); });
}
