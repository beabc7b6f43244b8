#pragma once

#include <functional>

class TWPlimsorMain;

// When the window's commands may run: nothing that touches the project runs while a load or save is in progress.

// No long work runs.
std::function<bool()> ZelCommandIdle(TWPlimsorMain& AMain);
// A project with an active page is shown and no long work runs.
std::function<bool()> ZelCommandWithPage(TWPlimsorMain& AMain);
// A project (with a file or with pages) is open and no long work runs.
std::function<bool()> ZelCommandWithProject(TWPlimsorMain& AMain);

class TGR32_CoreLayer;

// The active page's active layer (none while a long work runs).
TGR32_CoreLayer* ZelActiveLayer(TWPlimsorMain& AMain);
// There is an active layer.
std::function<bool()> ZelCommandWithLayer(TWPlimsorMain& AMain);
// There is an active layer and it is not locked: a locked layer refuses moves, turns and flips.
std::function<bool()> ZelCommandWithFreeLayer(TWPlimsorMain& AMain);

// Moves ALayer above (below) every layer of its page that is not deleted, as one step of the history.
void ZelBringToFront(TGR32_CoreLayer& ALayer);
void ZelSendToBack(TGR32_CoreLayer& ALayer);
