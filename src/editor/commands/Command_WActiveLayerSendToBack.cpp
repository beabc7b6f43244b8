/*
 * Builds the Ctrl+End command that moves the active unlocked layer down to the lowest index held
 * by a live layer.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Below every layer of the page.
TZelCommand Command_WActiveLayerSendToBack(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerSendToBack");
    command.Caption = QStringLiteral("Ниже всех");
    command.Shortcut = QKeySequence(Qt::CTRL | Qt::Key_End);
    command.Enabled = [&AMain] {
        // The free-layer test runs first and guards the dereference; SendToBackEnable decides
        // whether a lower place exists.
        return ZelCommandWithFreeLayer(AMain)() && ZelActiveLayer(AMain)->SendToBackEnable();
    };
    // Deleted layers below are skipped, so the layer lands on the first live index.
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ZelSendToBack(ALayer); }); };
    return command;
}
