/*
 * Carries out the layer property command on the window's active layer. It finds that layer, gets
 * past its lock through TFormCheckLock, and opens the property dialog that matches the layer's
 * class; an empty photo slot goes to photo replacement instead. DoLayerShape opens the picture
 * dialog straight on its shape page for an unlocked photo layer. Both end by refreshing the
 * command table, so menus and strip follow the changed layer.
 */
#include "TZelDoProperty.h"

#include "TFormCheckLock.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_TextLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TManagerFolder.h"
#include "TWClipartProperty.h"
#include "TWPictureProperty.h"
#include "TWPlimsorMain.h"
#include "TWShapeProperty.h"
#include "TWTextProperty.h"
#include "TZelCommandConditions.h"
#include "TZelCommandTable.h"
#include "TZelFileDrop.h"

namespace {

// The empty photo slot, and the placeholder of a template's photo places, which counts as empty here only.
bool IsEmptyForProperty(const TGR32_PictureLayer& ALayer)
{
    // A slot that TZelFileDrop already counts as empty needs no name check.
    if (TZelFileDrop::IsEmptySlot(ALayer))
        return true;
    // The template placeholder is matched both by its relative resource name and by that name
    // resolved in the base folder, ignoring case, because a layer may hold either form.
    const QString blank = QStringLiteral("Image/BlankTemplates.png");
    const QString& name = ALayer.Picture().Name();
    return name.compare(blank, Qt::CaseInsensitive) == 0 ||
           name.compare(TManagerFolder::Global().ResolveResourceName(blank, mffBase), Qt::CaseInsensitive) == 0;
}

void PictureDialog(TWPlimsorMain& AMain, TGR32_PictureLayer& ALayer, bool AShapePage)
{
    TWPictureProperty dialog(AMain.Project(), &AMain);
    // Mirroring is offered only as far as the view's transform layer reports itself flipped.
    dialog.SetAllowMirror(AMain.ProjectView().Surface().TransformLayer().Fliped());
    dialog.ExecuteShow(ALayer, AShapePage ? ppapShape : ppapDefault);
}

void PictureProperty(TWPlimsorMain& AMain, TGR32_PictureLayer& ALayer, bool AShapePage)
{
    // An empty photo has nothing to show properties of, so the user picks a file for it instead.
    if (IsEmptyForProperty(ALayer))
        AMain.DoReplacePhoto();
    else
        PictureDialog(AMain, ALayer, AShapePage);
}

} // namespace

void DoProperty(TWPlimsorMain& AMain, int ATab, bool AShapePage)
{
    TGR32_CoreLayer* layer = ZelActiveLayer(AMain);
    if (!layer)
        return;
    // After the box closes, the layer is compared with the pointer taken before asking and then
    // unlocked through EditActiveLayer. If it still reports a lock afterwards, the command stops
    // there.
    if (layer->Lock()) {
        if (!TFormCheckLock::Ask(&AMain))
            return;
        // The box may have outlived the layer's page (nothing else runs meanwhile, but be sure).
        if (ZelActiveLayer(AMain) != layer)
            return;
        AMain.EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(false); });
        if (layer->Lock())
            return;
    }
    // One line per layer class.
    if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer))
        PictureProperty(AMain, *picture, AShapePage);
    else if (auto* text = dynamic_cast<TGR32_TextLayer*>(layer)) {
        TWTextProperty dialog(AMain.Project(), &AMain);
        dialog.ExecuteShow(*text, ATab);
    } else if (auto* shape = dynamic_cast<TGR32_ShapeLayer*>(layer)) {
        TWShapeProperty dialog(AMain.Project(), &AMain);
        dialog.SetAllowMirror(AMain.ProjectView().Surface().TransformLayer().Fliped());
        dialog.ExecuteShow(*shape, ATab);
    } else if (auto* clipart = dynamic_cast<TGR32_ClipartLayer*>(layer)) {
        TWClipartProperty dialog(AMain.Project(), &AMain);
        dialog.SetAllowMirror(AMain.ProjectView().Surface().TransformLayer().Fliped());
        dialog.ExecuteShow(*clipart);
    }
    (void)ATab;
    // Runs after any of the dialogs, or none for an unknown class, so the menus and strip follow
    // the layer's new state.
    AMain.Commands().Refresh();
}

void DoLayerShape(TWPlimsorMain& AMain)
{
    auto* picture = dynamic_cast<TGR32_PictureLayer*>(ZelActiveLayer(AMain));
    // A locked photo is left alone here, without the unlock question that DoProperty asks.
    if (!picture || picture->Lock())
        return;
    PictureDialog(AMain, *picture, true);
    AMain.Commands().Refresh();
}
