/*
 * Supplies the enable tests shared by the command files, each a closure over the main window
 * evaluated at refresh time, plus helpers that find the active layer and move a layer to the top
 * or bottom live index. Every test returns false while the window is busy.
 */
#include "TZelCommandConditions.h"

#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TWPlimsorMain.h"

std::function<bool()> ZelCommandIdle(TWPlimsorMain& AMain)
{
    return [&AMain] { return !AMain.IsBusy(); };
}

std::function<bool()> ZelCommandWithPage(TWPlimsorMain& AMain)
{
    return [&AMain] { return !AMain.IsBusy() && AMain.Project().ActivePage(); };
}

std::function<bool()> ZelCommandWithProject(TWPlimsorMain& AMain)
{
    return [&AMain] {
        // A project counts as open when it has a path or at least one active page, so an unsaved
        // project with pages qualifies.
        return !AMain.IsBusy() && (!AMain.Project().Path().isEmpty() || AMain.Project().Pages().ActivePagesCount() > 0);
    };
}

TGR32_CoreLayer* ZelActiveLayer(TWPlimsorMain& AMain)
{
    if (AMain.IsBusy())
        return nullptr;
    const TGR32_CorePage* page = AMain.Project().ActivePage();
    TGR32_CoreLayer* layer = page ? page->ActiveLayer() : nullptr;
    // A deleted layer counts as no layer, so every test built on this one turns false for it.
    return layer && !layer->Deleted() ? layer : nullptr;
}

std::function<bool()> ZelCommandWithLayer(TWPlimsorMain& AMain)
{
    return [&AMain] { return ZelActiveLayer(AMain) != nullptr; };
}

std::function<bool()> ZelCommandWithFreeLayer(TWPlimsorMain& AMain)
{
    return [&AMain] {
        const TGR32_CoreLayer* layer = ZelActiveLayer(AMain);
        return layer && !layer->Lock();
    };
}

void ZelBringToFront(TGR32_CoreLayer& ALayer)
{
    const TGR32_LayerCollection& layers = *ALayer.LayerCollection();
    // Scans from the top down and stops at the first live layer above this one; with 5 layers,
    // this one at index 1 and index 4 deleted, it moves to 3; if none above is live it stays.
    for (int i = layers.Count() - 1; i > ALayer.Index(); --i)
        if (!layers.Items(i)->Deleted()) {
            ALayer.SetIndex(i);
            return;
        }
}

void ZelSendToBack(TGR32_CoreLayer& ALayer)
{
    const TGR32_LayerCollection& layers = *ALayer.LayerCollection();
    // Mirror of the scan above, from index 0 upwards: the first live layer below gives the new
    // index.
    for (int i = 0; i < ALayer.Index(); ++i)
        if (!layers.Items(i)->Deleted()) {
            ALayer.SetIndex(i);
            return;
        }
}
