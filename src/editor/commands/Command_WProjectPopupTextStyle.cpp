/*
 * Builds the command that opens the text-style popup for the active text layer at the pointer
 * position.
 */
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_TextLayer.h"
#include "TWPlimsorMain.h"
#include "TWTextStyle.h"
#include "TZelCommandConditions.h"
#include "TZelCommands.h"

#include <QCursor>

namespace {

// Returns the active page's active layer only if it is a text layer that is neither deleted nor
// locked, else null; unlike ZelActiveLayer it ignores the busy state.
TGR32_TextLayer* ActiveTextLayer(const TWPlimsorMain& AMain)
{
    const TGR32_CorePage* page = AMain.Project().ActivePage();
    auto* layer = page ? dynamic_cast<TGR32_TextLayer*>(page->ActiveLayer()) : nullptr;
    return layer && !layer->Deleted() && !layer->Lock() ? layer : nullptr;
}

} // namespace

// The text-style popup for the active text layer, opened where the pointer is (the context menu's place).
TZelCommand Command_WProjectPopupTextStyle(TWPlimsorMain& AMain)
{
    TZelCommand command;
    command.Id = QStringLiteral("WProjectPopupTextStyle");
    command.Caption = QStringLiteral("Стиль текста");
    // Busy state is tested through the captured ZelCommandIdle closure because ActiveTextLayer
    // itself does not test it.
    command.Enabled = [&AMain, idle = ZelCommandIdle(AMain)] { return idle() && ActiveTextLayer(AMain); };
    command.Run = [&AMain] {
        // The layer is looked up again at run time instead of trusting the last enable test.
        TGR32_TextLayer* layer = ActiveTextLayer(AMain);
        if (!layer)
            return;
        // Of(&AMain) gives the popup belonging to the main window; it is pointed at the layer
        // before it is shown.
        TWTextStyle& popup = TWTextStyle::Of(&AMain);
        popup.SetTextLayer(layer);
        popup.ExecuteShowAt(QCursor::pos());
    };
    return command;
}
