/*
 * Builds a checkable command that toggles the lock flag of the active layer.
 */
#include "TGR32_CoreLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Locks or unlocks the active layer; checked while it is locked.
TZelCommand Command_WActiveLayerLock(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerLock");
    command.Caption = QStringLiteral("Заблокировать слой");
    // Uses the plain layer test rather than the free-layer one, so a locked layer can still be
    // unlocked here.
    command.Enabled = ZelCommandWithLayer(AMain);
    command.Checked = [&AMain] {
        const TGR32_CoreLayer* layer = ZelActiveLayer(AMain);
        // ZelActiveLayer returns null while busy or when there is no live layer, hence the check.
        return layer && layer->Lock();
    };
    command.Run = [&AMain] { AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(!ALayer.Lock()); }); };
    return command;
}
