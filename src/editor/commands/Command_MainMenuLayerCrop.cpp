#include "TWCropLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"

// The crop dialog on the active photo (not while it is locked).
TZelCommand Command_MainMenuLayerCrop(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("MainMenuLayerCrop");
    command.Caption = QStringLiteral("Кадрировать изображение");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { TWCropLayer::CropActiveLayer(AMain, false); };
    return command;
}
