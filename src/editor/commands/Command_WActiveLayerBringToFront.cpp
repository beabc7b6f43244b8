/*
 * Builds the bring-to-front command on Ctrl+Home; the change goes through EditActiveLayer, which
 * hands the active layer to ZelBringToFront.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Above every layer of the page.
TZelCommand Command_WActiveLayerBringToFront(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerBringToFront");
    command.Caption = QStringLiteral("Выше всех");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Home);
    // A free active layer is checked first, so && skips BringToFrontEnable when there is none; the
    // layer's own answer then decides.
    command.Enabled = [&AMain] {
        return ZelCommandWithFreeLayer(AMain)() && ZelActiveLayer(AMain)->BringToFrontEnable();
    };
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ZelBringToFront(ALayer); }); };
    return command;
}
