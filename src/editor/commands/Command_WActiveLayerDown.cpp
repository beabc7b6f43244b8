/*
 * Builds the Ctrl+PageDown command that moves the active layer one step lower in its page's
 * stacking order.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Below the next layer that is not deleted.
TZelCommand Command_WActiveLayerDown(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerDown");
    command.Caption = QStringLiteral("На уровень ниже");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    // The pointer is dereferenced only after the free-layer test has passed, so it is not null
    // there; DownEnable then says whether a lower place exists.
    command.Enabled = [&AMain] { return ZelCommandWithFreeLayer(AMain)() && ZelActiveLayer(AMain)->DownEnable(); };
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.Down(); }); };
    return command;
}
