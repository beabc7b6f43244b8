#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Every selected layer as high as the lowest, around its own centre.
TZelCommand Command_WGroupLayerAlignedSizeMinHeight(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedSizeMinHeight"), QStringLiteral("По мин. высоте"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamMinHeight); });
}
