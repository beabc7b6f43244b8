#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// Every selected layer as wide as the widest, around its own centre.
TZelCommand Command_WGroupLayerAlignedSizeMaxWidth(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerAlignedSizeMaxWidth"), QStringLiteral("По макс. ширине"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Aligned(tglamMaxWidth); });
}
