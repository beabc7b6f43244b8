#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The strip's outline shape button (photos that are not locked).
TZelCommand Command_WActiveLayerShape(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerShape");
    command.Caption = QStringLiteral("Форма слоя");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { DoLayerShape(AMain); };
    return command;
}
