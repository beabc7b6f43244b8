#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// The open-image dialog; each chosen file a new photo on the active page.
TZelCommand Command_WMenuAddPhoto(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WMenuAddPhoto");
    command.Caption = QStringLiteral("Фотографию");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F);
    command.Enabled = ZelCommandWithPage(AMain);
    command.Run = [&AMain] { AMain.DoAddPhotos(); };
    return command;
}
