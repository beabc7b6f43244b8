#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Every selected layer as wide as the narrowest, around its own centre.
TZelCommand Command_WGroupLayerAlignedSizeMinWidth(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedSizeMinWidth"), QStringLiteral("По мин. ширине"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamMinWidth); });
}
