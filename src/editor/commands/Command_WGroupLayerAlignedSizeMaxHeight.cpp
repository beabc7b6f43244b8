#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Every selected layer as high as the highest, around its own centre.
TZelCommand Command_WGroupLayerAlignedSizeMaxHeight(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedSizeMaxHeight"), QStringLiteral("По макс. высоте"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamMaxHeight); });
}
