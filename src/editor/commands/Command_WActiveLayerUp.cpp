/*
 * Builds the Ctrl+PageUp command that moves the active layer one step higher in its page's
 * stacking order.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Above the next layer that is not deleted.
TZelCommand Command_WActiveLayerUp(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerUp");
    command.Caption = QStringLiteral("На уровень выше");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    // UpEnable is reached only after the free-layer test, so the pointer is not null; it says
    // whether a higher place exists.
    command.Enabled = [&AMain] { return ZelCommandWithFreeLayer(AMain)() && ZelActiveLayer(AMain)->UpEnable(); };
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.Up(); }); };
    return command;
}
