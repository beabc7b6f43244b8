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
