#pragma once

#include "TGR32_CoreLayer.h"
#include "TGR32_TransformGroupLayer.h"
#include "TZelCommand.h"

#include <functional>

class TWPlimsorMain;

// Makers shared by the commands on the active layer's placement and looks and on a multi-selection, so that each
// command's own file only names what it does.

// The multi-selection, when one exists: a page is active, no layer is, the group has members and no long work
// runs. The overlay's members are brought in line with the project's selection first (ZelCommandWithGroup only
// asks the project).
TGR32_TransformGroupLayer* ZelSelectedGroup(TWPlimsorMain& AMain);
std::function<bool()> ZelCommandWithGroup(TWPlimsorMain& AMain);
// ... and none of its layers is locked: a locked member keeps the whole group from moving or resizing, so the
// items that would do nothing are disabled (deleting stays).
std::function<bool()> ZelCommandWithFreeGroup(TWPlimsorMain& AMain);

// A command that moves or resizes the multi-selection: enabled while it is free; AWork runs as one step of the
// history.
TZelCommand ZelGroupCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption,
                            std::function<void(TGR32_TransformGroupLayer&)> AWork);

// Centres the active layer on the page (a locked one stays). With AGroupToo the command also centres a
// multi-selection, so the same menu item serves a single layer and a group.
TZelCommand ZelCenterCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption,
                             TGR32_CoreLayerCenteredMode AMode, bool AGroupToo);

// The looks of a layer that the "Оформление" items switch.
enum class TZelDecor { Contour, Shadow, Mask, Frame };
struct TZelDecorState {
    bool Enabled = false;
    bool Checked = false;
};
// What the item of ADecor offers for ALayer (none: disabled and unchecked). An item whose switch has nothing to
// show (no mask or frame chosen) is disabled: choosing one belongs to the gallery, which is not there yet.
TZelDecorState ZelDecorState(const TGR32_CoreLayer* ALayer, TZelDecor ADecor);
// The same without the lock: what the layer's class and looks allow.
TZelDecorState ZelDecorSwitch(const TGR32_CoreLayer* ALayer, TZelDecor ADecor);
// Switches ADecor of ALayer; false when the layer has no such switch.
bool ZelDecorToggle(TGR32_CoreLayer& ALayer, TZelDecor ADecor);
TZelCommand ZelDecorCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption, TZelDecor ADecor);

// Snapping of the layer frame: the radio items of the mode (0 none, 1 every layer, 2 the user's content) and the
// snapping by size. The frame's own values are the one place they live; a change is written to the environment
// file at once.
TZelCommand ZelMagnetModeCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption, int AMode);
void ZelSaveEnvironment(TWPlimsorMain& AMain);
