/*
 * Builds the command makers shared by the layer placement, layer looks and multi-selection
 * commands. Each maker returns a TZelCommand whose Enabled and Checked functions are asked again
 * on every refresh, and whose Run goes through the window's EditSelection or EditActiveLayer. The
 * decor functions form a chain: ZelDecorSwitch reads what a layer's class and looks allow,
 * ZelDecorState adds the lock, and ZelDecorToggle acts only when that state is enabled. Every
 * lambda holds the window by reference, so the window must outlive the commands.
 */
#include "TZelLayerCommands.h"

#include "TGR32_ClipartLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TWPlimsorMain.h"
#include "TWSettignsProject.h"
#include "TZelCommandConditions.h"

TGR32_TransformGroupLayer* ZelSelectedGroup(TWPlimsorMain& AMain)
{
    // Null whenever a single layer is active, so a command that tries both the active layer and
    // the group acts on at most one of them.
    if (AMain.IsBusy() || !AMain.Project().ActivePage() || ZelActiveLayer(AMain) ||
        AMain.Project().SelectedGroup().empty())
        return nullptr;
    TGR32_ZelSurface& surface = AMain.ProjectView().Surface();
    // The member count is read only after the overlay is synced from the project's selection, so
    // an overlay left empty by the sync yields null.
    surface.SyncSelection();
    TGR32_TransformGroupLayer& group = surface.TransformGroupLayer();
    return group.LayerCount() > 0 ? &group : nullptr;
}

std::function<bool()> ZelCommandWithGroup(TWPlimsorMain& AMain)
{
    // Asked on every refresh: the project's selection tells, the overlay is brought in line only to act.
    return [&AMain] {
        return !AMain.IsBusy() && AMain.Project().ActivePage() && !ZelActiveLayer(AMain) &&
               !AMain.Project().SelectedGroup().empty();
    };
}

std::function<bool()> ZelCommandWithFreeGroup(TWPlimsorMain& AMain)
{
    // The group check runs first; after it, a single locked member among the selected layers
    // disables the command.
    return [&AMain, group = ZelCommandWithGroup(AMain)] {
        if (!group())
            return false;
        for (const TGR32_CoreLayer* layer : AMain.Project().SelectedGroup())
            if (layer->Lock())
                return false;
        return true;
    };
}

TZelCommand ZelGroupCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption,
                            std::function<void(TGR32_TransformGroupLayer&)> AWork)
{
    TZelCommand command;
    command.Id = AId;
    command.Caption = ACaption;
    command.Enabled = ZelCommandWithFreeGroup(AMain);
    command.Run = [&AMain, AWork = std::move(AWork)] {
        AMain.EditSelection([&AMain, &AWork](TGR32_CorePage&) {
            // The group is looked up again inside the edit, because the selection may have changed
            // between the last refresh and this run; when it is gone, nothing happens.
            if (TGR32_TransformGroupLayer* group = ZelSelectedGroup(AMain))
                AWork(*group);
        });
    };
    return command;
}

TZelCommand ZelCenterCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption,
                             TGR32_CoreLayerCenteredMode AMode, bool AGroupToo)
{
    // Both modes list vertical, horizontal, absolute in the same order.
    static_assert(int(clcmVertical) == int(tglcmVertical) && int(clcmHorizontal) == int(tglcmHorizontal) &&
                  int(clcmAbsolute) == int(tglcmAbsolute));
    TZelCommand command;
    command.Id = AId;
    command.Caption = ACaption;
    const std::function<bool()> free = ZelCommandWithFreeLayer(AMain);
    if (AGroupToo)
        command.Enabled = [free, group = ZelCommandWithFreeGroup(AMain)] { return free() || group(); };
    else
        command.Enabled = free;
    command.Run = [&AMain, AMode, AGroupToo] {
        AMain.EditSelection([&AMain, AMode, AGroupToo](TGR32_CorePage&) {
            if (TGR32_CoreLayer* layer = ZelActiveLayer(AMain))
                layer->Centered(AMode);
            if (AGroupToo)
                if (TGR32_TransformGroupLayer* group = ZelSelectedGroup(AMain))
                    group->Centered(TGR32_TransformGroupLayerCenteredMode(int(AMode)));
        });
    };
    return command;
}

namespace {

// The contour switch of the layer's own text or figure, for the classes that have one.
bool HasContour(const TGR32_CoreLayer* ALayer, bool* AOn)
{
    if (const auto* picture = dynamic_cast<const TGR32_PictureLayer*>(ALayer)) {
        *AOn = picture->ContureEnable();
        return true;
    }
    if (const auto* text = dynamic_cast<const TGR32_TextLayer*>(ALayer)) {
        *AOn = text->Text().ContureEnable();
        return true;
    }
    if (const auto* shape = dynamic_cast<const TGR32_ShapeLayer*>(ALayer)) {
        *AOn = shape->LayerShape().ContureEnable();
        return true;
    }
    return false;
}

} // namespace

TZelDecorState ZelDecorState(const TGR32_CoreLayer* ALayer, TZelDecor ADecor)
{
    // A null or deleted layer gives the default state: disabled and unchecked.
    if (!ALayer || ALayer->Deleted())
        return {};
    TZelDecorState state = ZelDecorSwitch(ALayer, ADecor);
    // A locked layer keeps its looks: the item shows the state but cannot change it.
    state.Enabled = state.Enabled && !ALayer->Lock();
    return state;
}

TZelDecorState ZelDecorSwitch(const TGR32_CoreLayer* ALayer, TZelDecor ADecor)
{
    const auto* picture = dynamic_cast<const TGR32_PictureLayer*>(ALayer);
    const auto* clipart = dynamic_cast<const TGR32_ClipartLayer*>(ALayer);
    switch (ADecor) {
    case TZelDecor::Contour: {
        bool on = false;
        return HasContour(ALayer, &on) ? TZelDecorState{true, on} : TZelDecorState{};
    }
    case TZelDecor::Shadow:
        return ALayer->GetShadow() ? TZelDecorState{true, ALayer->GetShadow()->Enable()} : TZelDecorState{};
    case TZelDecor::Mask:
        // Without a mask image there is nothing to switch on; a clipart's switch is on by default, so only a
        // mask that exists shows as checked.
        if (picture && !picture->Mask().Name().isEmpty())
            return {true, picture->MaskEnable()};
        // Reached when the layer is not a picture with a named mask. Example: a clipart with a
        // named mask and MaskEnable false gives {true, false}, an enabled, unchecked item.
        if (clipart && !clipart->Mask().Name().isEmpty())
            return {true, clipart->MaskEnable()};
        return {};
    case TZelDecor::Frame:
        if (picture && !picture->Frame().Name().isEmpty())
            return {true, picture->Frame().Enable()};
        return {};
    }
    return {};
}

bool ZelDecorToggle(TGR32_CoreLayer& ALayer, TZelDecor ADecor)
{
    // This gate makes the unchecked pointers below valid: Shadow is enabled only when GetShadow is
    // non-null, and Frame only for a picture with a named frame. It also refuses locked and
    // deleted layers.
    if (!ZelDecorState(&ALayer, ADecor).Enabled)
        return false;
    auto* picture = dynamic_cast<TGR32_PictureLayer*>(&ALayer);
    auto* clipart = dynamic_cast<TGR32_ClipartLayer*>(&ALayer);
    switch (ADecor) {
    case TZelDecor::Contour:
        // Picture is tested before text and shape, in the same order as HasContour, so the switch
        // flipped is the one the item showed.
        if (picture)
            picture->SetContureEnable(!picture->ContureEnable());
        else if (auto* text = dynamic_cast<TGR32_TextLayer*>(&ALayer))
            text->Text().SetContureEnable(!text->Text().ContureEnable());
        else if (auto* shape = dynamic_cast<TGR32_ShapeLayer*>(&ALayer))
            shape->LayerShape().SetContureEnable(!shape->LayerShape().ContureEnable());
        break;
    case TZelDecor::Shadow:
        ALayer.GetShadow()->SetEnable(!ALayer.GetShadow()->Enable());
        break;
    case TZelDecor::Mask:
        if (picture)
            picture->SetMaskEnable(!picture->MaskEnable());
        else if (clipart)
            clipart->SetMaskEnable(!clipart->MaskEnable());
        break;
    case TZelDecor::Frame:
        picture->Frame().SetEnable(!picture->Frame().Enable());
        break;
    }
    return true;
}

TZelCommand ZelDecorCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption, TZelDecor ADecor)
{
    TZelCommand command;
    command.Id = AId;
    command.Caption = ACaption;
    // Both functions ask about the layer active at the time they are called; ZelActiveLayer gives
    // null while long work runs, which disables and unchecks the item.
    command.Enabled = [&AMain, ADecor] { return ZelDecorState(ZelActiveLayer(AMain), ADecor).Enabled; };
    command.Checked = [&AMain, ADecor] { return ZelDecorState(ZelActiveLayer(AMain), ADecor).Checked; };
    command.Run = [&AMain, ADecor] {
        AMain.EditActiveLayer([ADecor](TGR32_CoreLayer& ALayer) { ZelDecorToggle(ALayer, ADecor); });
    };
    return command;
}

void ZelSaveEnvironment(TWPlimsorMain& AMain)
{
    // A setting that could not be written stays in effect for this session; there is nothing to undo.
    TWSettignsProject::SaveEnvironment(AMain.Project());
}

TZelCommand ZelMagnetModeCommand(TWPlimsorMain& AMain, const QString& AId, const QString& ACaption, int AMode)
{
    TZelCommand command;
    command.Id = AId;
    command.Caption = ACaption;
    command.Enabled = ZelCommandIdle(AMain);
    // The item is checked when the frame's current mode equals AMode; ZelBuildMenu groups these
    // items as radio items.
    command.Checked = [&AMain, AMode] { return AMain.ProjectView().Surface().TransformLayer().MagnetMode() == AMode; };
    command.Run = [&AMain, AMode] {
        AMain.ProjectView().Surface().TransformLayer().SetMagnetMode(AMode);
        // The new mode is written to the environment file right after it is set, with no history
        // step.
        ZelSaveEnvironment(AMain);
    };
    return command;
}
