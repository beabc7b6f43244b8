/*
 * Builds the command that toggles vertical mirroring of the active layer, offered only when that
 * layer is an image layer.
 */
#include "TGR32_ImageLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Mirrors pictures, cliparts, texts, shapes and curves top to bottom.
TZelCommand Command_WActiveLayerFlipY(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerFlipY");
    command.Caption = QStringLiteral("По вертикали");
    command.Enabled = [&AMain] {
        // A null cast result, meaning any layer that is not a TGR32_ImageLayer, disables the
        // command.
        return ZelCommandWithFreeLayer(AMain)() && dynamic_cast<TGR32_ImageLayer*>(ZelActiveLayer(AMain));
    };
    command.Run = [&AMain] {
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) {
            // The cast is repeated here, so a layer of another kind passes through the edit step
            // untouched.
            if (auto* image = dynamic_cast<TGR32_ImageLayer*>(&ALayer))
                image->SetFlipY(!image->FlipY());
        });
    };
    return command;
}
