#include "TWCropLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"

// The crop dialog on the active unlocked photo with the strip's remembered check boxes, which remember the
// dialog's choices afterwards.
TZelCommand Command_WActiveLayerCrop(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerCrop");
    command.Caption = QStringLiteral("Кадрировать изображение");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(true); };
    command.Run = [&AMain] { TWCropLayer::CropActiveLayer(AMain, true); };
    return command;
}
