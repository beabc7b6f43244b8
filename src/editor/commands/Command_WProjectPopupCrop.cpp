/*
 * Builds the context-menu command that crops the active picture layer; both the enable test and
 * the run pass the same false flag.
 */
#include "TWCropLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommands.h"

// The crop dialog on the active photo (context menu).
TZelCommand Command_WProjectPopupCrop(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupCrop");
    command.Caption = QStringLiteral("Кадрировать изображение");
    command.Enabled = [&AMain] { return AMain.ActivePictureLayer(false); };
    command.Run = [&AMain] { TWCropLayer::CropActiveLayer(AMain, false); };
    return command;
}
