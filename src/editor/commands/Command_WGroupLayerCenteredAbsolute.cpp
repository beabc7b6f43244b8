#include "TWPlimsorMain.h"
#include "TZelCommands.h"
#include "TZelLayerCommands.h"

// The multi-selection as a whole to the page centre both ways.
TZelCommand Command_WGroupLayerCenteredAbsolute(TWPlimsorMain& AMain)
{
    return ZelGroupCommand(AMain, QStringLiteral("WGroupLayerCenteredAbsolute"), QStringLiteral("Относительно центра страницы"),
                           [](TGR32_TransformGroupLayer& AGroup) { AGroup.Centered(tglcmAbsolute); });
}
