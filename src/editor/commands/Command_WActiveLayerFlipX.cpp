/*
 * Builds the command that toggles horizontal mirroring of the active layer, offered only when that
 * layer is an image layer.
 */
#include "TGR32_ImageLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

// Mirrors pictures, cliparts, texts, shapes and curves left to right.
TZelCommand Command_WActiveLayerFlipX(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WActiveLayerFlipX");
    command.Caption = QStringLiteral("По горизонтали");
    command.Enabled = [&AMain] {
        // The dynamic_cast works as the type test: any layer not derived from TGR32_ImageLayer
        // makes it null and disables the command.
        return ZelCommandWithFreeLayer(AMain)() && dynamic_cast<TGR32_ImageLayer*>(ZelActiveLayer(AMain));
    };
    command.Run = [&AMain] {
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) {
            // The type is tested again at run time, so a non-image layer reaching this lambda is
            // left unchanged.
            if (auto* image = dynamic_cast<TGR32_ImageLayer*>(&ALayer))
                image->SetFlipX(!image->FlipX());
        });
    };
    return command;
}
