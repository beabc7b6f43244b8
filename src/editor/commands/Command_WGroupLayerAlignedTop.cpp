#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Lines the selected layers up on the top edge of their union.
TZelCommand Command_WGroupLayerAlignedTop(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedTop"), QStringLiteral("По верхнему краю"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamTop); });
}
