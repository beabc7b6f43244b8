/*
 * Builds the layer-shape command, enabled only when ActivePictureLayer(true) finds a layer, the
 * same test the crop and replace-photo commands use; DoLayerShape does the work.
 */
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// The "Слой" menu's outline shape of a photo.
TZelCommand Command_MainMenuLayerShape(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerShape");
    command.Caption = QStringLiteral("Форма слоя");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { DoLayerShape(AMain); };
    return command;
}
