/*
 * Moves a generated collage from the preview page onto the user's page. ApplyCollage wraps all its
 * work in the target project's BeginUpdate/EndUpdate and in one history change. Inside that change
 * it may copy the background through CopyCollageBackground and delete the existing layers. It then
 * makes, for each live preview layer, a new layer of the same class, fills it through Assign and
 * CopyPicture, and places it at the preview location scaled to the target page. The preview's
 * layers are cleared only after the change has committed.
 */
#include "GR32_ZelCollageApply.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_Gradient.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"

namespace {

// The properties of a picture layer the base layer's Assign leaves out.
void CopyPicture(const TGR32_PictureLayer& ASource, TGR32_PictureLayer& ATarget, const TCollageApplyOptions& AOptions)
{
    // Runs after Assign and sets the picture-specific state on top of it. The name is set only
    // when the source has one, so an empty frame's picture name is left as the new layer made it.
    ATarget.SetOrder(ASource.Order());
    ATarget.SetAutoCrop(ASource.AutoCrop());
    ATarget.SetCropRect(ASource.CropRect());
    // PictureName, when set, maps the preview's picture path to the one the copied layer shows.
    if (!ASource.Picture().Name().isEmpty())
        ATarget.Picture().SetName(AOptions.PictureName ? AOptions.PictureName(ASource.Picture().Name())
                                                       : ASource.Picture().Name());
    ATarget.SetContureEnable(ASource.ContureEnable());
    ATarget.SetContureSize(ASource.ContureSize());
    ATarget.SetContureColor(ASource.ContureColor());
}

} // namespace

void CopyCollageBackground(const TGR32_CorePage& ASource, TGR32_CorePage& ATarget)
{
    ATarget.SetFillType(ASource.FillType());
    ATarget.SetFillSolidColor(ASource.FillSolidColor());
    ATarget.FillGradient().Assign(&ASource.FillGradient());
    ATarget.SetFillTextureScale(ASource.FillTextureScale());
    ATarget.SetFillPictureType(ASource.FillPictureType());
    ATarget.SetFillPictureFromFileType(ASource.FillPictureFromFileType());
    ATarget.SetFillPictureLightnessOrDarknessValue(ASource.FillPictureLightnessOrDarknessValue());
    ATarget.SetFillPictureGaussianBlurValue(ASource.FillPictureGaussianBlurValue());
    ATarget.SetFillPictureGrayScaleFilterValue(ASource.FillPictureGrayScaleFilterValue());
    ATarget.FillPictureFromFile().SetName(ASource.FillPictureFromFile().Name());
    ATarget.FillPicture().SetName(ASource.FillPicture().Name());
    ATarget.FillTexture().SetName(ASource.FillTexture().Name());
}

int ApplyCollage(TGR32_CorePage& APreview, TGR32_CorePage& ATarget, const TCollageApplyOptions& AOptions)
{
    // Project may be null, and then there is no update bracketing; the history change below still
    // runs on the page's own history.
    TGR32_CoreProject* project = ATarget.Project();
    TGR32_History* history = ATarget.History();
    if (project)
        project->BeginUpdate();
    int added = 0;
    try {
        // Everything from here until Commit belongs to this one change.
        TGR32_HistoryChange change(history);
        if (AOptions.CopyBackground)
            CopyCollageBackground(APreview, ATarget);
        // Walks the indices backward and skips layers already marked deleted, because deleted
        // layers can still sit in the collection.
        if (AOptions.ClearPrevious)
            for (int i = ATarget.Layers().Count() - 1; i >= 0; --i)
                if (!ATarget.Layers().Items(i)->Deleted())
                    ATarget.Layers().Items(i)->Delete();
        // A 1000×700 preview copied onto a 3000×2100 page gives sx = sy = 3, so a rect (100, 50,
        // 400, 250) becomes (300, 150, 1200, 750). A zero-sized preview side leaves that axis
        // unscaled.
        const double sx = APreview.Width() > 0 ? double(ATarget.Width()) / APreview.Width() : 1.0;
        const double sy = APreview.Height() > 0 ? double(ATarget.Height()) / APreview.Height() : 1.0;
        for (int i = 0; i < APreview.Layers().Count(); ++i) {
            const TGR32_CoreLayer* source = APreview.Layers().Items(i);
            if (source->Deleted())
                continue;
            // Making the layer is the recorded step (undo removes it); its properties are part of making it.
            TGR32_CoreLayer* layer = TGR32_CoreLayer::CreateByName(source->ClassName(), &ATarget.Layers());
            // A class name CreateByName cannot make yields null; that layer is skipped and not
            // counted in the result.
            if (!layer)
                continue;
            // The pause lasts only for this loop pass, so the next layer's creation is recorded
            // again.
            TGR32_HistoryPause pause(history);
            layer->Assign(source);
            // Picture properties are copied only when both the source and the new layer are
            // picture layers.
            const auto* sourcePicture = dynamic_cast<const TGR32_PictureLayer*>(source);
            auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer);
            if (sourcePicture && picture)
                CopyPicture(*sourcePicture, *picture, AOptions);
            const TFloatRect& r = source->Location();
            layer->SetLocation({float(r.Left * sx), float(r.Top * sy), float(r.Right * sx), float(r.Bottom * sy)});
            ++added;
        }
        change.Commit();
    } catch (...) {
        // The update is closed with false and the exception rethrown; the preview's layers are
        // kept.
        if (project)
            project->EndUpdate(false);
        throw;
    }
    // The preview is emptied only on success, so after a failure it still holds the collage.
    APreview.Layers().Clear();
    if (project)
        project->EndUpdate(true);
    return added;
}
