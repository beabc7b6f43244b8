#include "TGR32_ShapeLayer.h"
#include "TGR32_TextLayer.h"
#include "TWPlimsorMain.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"
#include "TZelDoProperty.h"

// "Цвет и заливка": the property dialog of a text or shape layer, opened on its fill tab.
TZelCommand Command_WProjectPopupColorFill(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupColorFill");
    command.Caption = QStringLiteral("Цвет и заливка");
    command.Enabled = [&AMain, idle = ZelCommandIdle(AMain)] {
        const TGR32_CoreLayer* layer = ZelActiveLayer(AMain);
        return idle() && (dynamic_cast<const TGR32_TextLayer*>(layer) || dynamic_cast<const TGR32_ShapeLayer*>(layer));
    };
    command.Run = [&AMain] { DoProperty(AMain, 2); };
    return command;
}
