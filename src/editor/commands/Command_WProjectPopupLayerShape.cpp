#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The layer menu's outline shape of a photo: the photo's properties on their shape page.
TZelCommand Command_WProjectPopupLayerShape(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupLayerShape");
    command.Caption = QStringLiteral("Форма слоя");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { DoLayerShape(AMain); };
    return command;
}
