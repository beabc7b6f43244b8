#pragma once

#include <QString>

// The change keys: what changed, posted as it happens and delivered once per repaint by the project's coalescing
// refresh event (TGR32_RebuildEvent; TGR32_CoreProject::RebuildEvent posts, SetOnRefresh installs the listener,
// which asks IsKey). The listener is the window showing the project (the editor's main window, the page list and
// the panels); the headless programs install none. The filter list's keys go to its layer instead, which re-renders
// and posts a layer key of its own.
//
// Each constant says who posts it. Keys are text because they travel through the same event as keys that are
// built from property names ("Page." + property).
namespace TGR32_ChangeKey {

// --- Project: posted by the project (TGR32_CoreProject).
// Posted by TGR32_CoreProject::SetActivePage, TGR32_CoreProject::HistoryEvent.
inline const QString ProjectActivePage = QStringLiteral("Project.ActivePage");
// Posted by TGR32_CoreProject::Load.
inline const QString ProjectLoad = QStringLiteral("Project.Load");
// Posted by TGR32_CoreProject::RebuildTimerFired.
inline const QString ProjectRebuildEvent = QStringLiteral("Project.RebuildEvent");
// Posted by TGR32_CoreProject::Save.
inline const QString ProjectSave = QStringLiteral("Project.Save");

// --- Pages: posted by the page list (TGR32_PageCollection) and pages.
// Posted by TGR32_PageCollection::Add.
inline const QString PageCollectionAdd = QStringLiteral("PageCollection.Add");
// Posted by TGR32_PageCollection::Remove, TGR32_PageCollection::Detach, TGR32_CorePage::Delete.
inline const QString PageCollectionRemove = QStringLiteral("PageCollection.Remove");

// --- Page: posted by a page (TGR32_CorePage); besides these, every recorded page setter posts "Page." + the property
// name (see PAGE_SETTER).
// Posted by TGR32_CorePage::SetActiveLayer.
inline const QString PageActiveLayer = QStringLiteral("Page.ActiveLayer");
// Posted by the handlers TGR32_CorePage's constructor installs.
inline const QString PageBitmapRebuild = QStringLiteral("Page.BitmapRebuild");
// Posted by TGR32_CorePage::SetContureSize.
inline const QString PageContureSize = QStringLiteral("Page.ContureSize");
// Posted by TGR32_CorePage::SetFillPictureLightnessOrDarknessValue.
inline const QString PageFFillPictureLightnessOrDarknessValue =
    QStringLiteral("Page.FFillPictureLightnessOrDarknessValue");
// Posted by the handlers TGR32_CorePage's constructor installs.
inline const QString PageFillGradientRebuild = QStringLiteral("Page.FillGradientRebuild");
// Posted by TGR32_CorePage::SetFillPictureGaussianBlurValue.
inline const QString PageFillPictureGaussianBlurValue = QStringLiteral("Page.FillPictureGaussianBlurValue");
// Posted by TGR32_CorePage::SetFillPictureGrayScaleFilterValue.
inline const QString PageFillPictureGrayScaleFilterValue = QStringLiteral("Page.FillPictureGrayScaleFilterValue");
// Posted by TGR32_CorePage::DoPaint.
inline const QString PageFreeResource = QStringLiteral("Page.FreeResource");
// Posted by TGR32_CorePage::HistoryEvent.
inline const QString PageHistory = QStringLiteral("Page.History");
// Posted by TGR32_PageCollection::MovePageToNewIndex, TGR32_PageCollection::HistoryEvent, TGR32_CorePage::SetIndex.
inline const QString PageIndex = QStringLiteral("Page.Index");
// Posted by TGR32_CorePage::LoadSonTags.
inline const QString PageLayerLoad = QStringLiteral("Page.LayerLoad");
// Posted by TGR32_CoreProject::SetPagesFormatFromPage.
inline const QString PagePageFormat = QStringLiteral("Page.PageFormat");
// Posted by TGR32_CorePage::DoPaint.
inline const QString PagePaintToBegin = QStringLiteral("Page.PaintTo.Begin");
// Posted by TGR32_CorePage::DoPaint.
inline const QString PagePaintToEnd = QStringLiteral("Page.PaintTo.End");
// Posted by TGR32_CorePage::RebuildLayers.
inline const QString PageRebuildLayers = QStringLiteral("Page.RebuildLayers");

// --- Layer: posted by any layer (TGR32_CoreLayer).
// Posted by TGR32_CoreLayer::ChangeAngle.
inline const QString LayerAngle = QStringLiteral("Layer.Angle");
// Posted by TGR32_CoreLayer::ChangeCaption.
inline const QString LayerCaption = QStringLiteral("Layer.Caption");
// Posted by TGR32_CoreLayer::Delete.
inline const QString LayerDelete = QStringLiteral("Layer.Delete");
// Posted by TGR32_CoreLayer::Paint.
inline const QString LayerFreeResource = QStringLiteral("Layer.FreeResource");
// Posted by TGR32_CoreLayer::ChangeIndex.
inline const QString LayerIndex = QStringLiteral("Layer.Index");
// Posted by TGR32_CoreLayer::SetLocation.
inline const QString LayerLocation = QStringLiteral("Layer.Location");
// Posted by TGR32_CoreLayer::ChangeLock.
inline const QString LayerLock = QStringLiteral("Layer.Lock");
// Posted by TGR32_CoreLayer::ChangeMasterAlpha.
inline const QString LayerMasterAlpha = QStringLiteral("Layer.MasterAlpha");
// Posted by TGR32_CoreLayer::SetLayerOptions.
inline const QString LayerOptions = QStringLiteral("Layer.Options");
// Posted by the handlers TGR32_CoreLayer's constructor installs.
inline const QString LayerShadow = QStringLiteral("Layer.Shadow");
// Posted by TGR32_CoreLayer::ShapeChanged.
inline const QString LayerShape = QStringLiteral("Layer.Shape");

// --- Layer kinds: posted by the layer subclasses.
// Posted by TGR32_ClipartLayer::BitmapChanged.
inline const QString ClipartLayerBitmapRebuild = QStringLiteral("ClipartLayer.BitmapRebuild");
// Posted by TGR32_ClipartLayer::ChangeMaskEnable.
inline const QString LayerClipartMaskEnable = QStringLiteral("LayerClipart.MaskEnable");
// Posted by the handlers TGR32_CurveLayer's constructor installs.
inline const QString LayerCurveCurve = QStringLiteral("LayerCurve.Curve");
// Posted by TGR32_ImageLayer::ChangeFlipX.
inline const QString LayerImageFlipX = QStringLiteral("LayerImage.FlipX");
// Posted by TGR32_ImageLayer::ChangeFlipY.
inline const QString LayerImageFlipY = QStringLiteral("LayerImage.FlipY");
// Posted by TGR32_PictureLayer::ChangeAutoCrop.
inline const QString LayerPictureAutoCrop = QStringLiteral("LayerPicture.AutoCrop");
// Posted by TGR32_PictureLayer::ChangeContureColor.
inline const QString LayerPictureContureColor = QStringLiteral("LayerPicture.ContureColor");
// Posted by TGR32_PictureLayer::ChangeContureEnable.
inline const QString LayerPictureContureEnable = QStringLiteral("LayerPicture.ContureEnable");
// Posted by TGR32_PictureLayer::ChangeContureSize.
inline const QString LayerPictureContureSize = QStringLiteral("LayerPicture.ContureSize");
// Posted by TGR32_PictureLayer::ChangeCropRect, TGR32_PictureLayer::UpdateCrop.
inline const QString LayerPictureCropRect = QStringLiteral("LayerPicture.CropRect");
// Posted by TGR32_PictureLayer::HistoryEventPicture.
inline const QString LayerPictureHistory = QStringLiteral("LayerPicture.History");
// Posted by TGR32_PictureLayer::SetLastFigureCutInstrument.
inline const QString LayerPictureLastFigureCutInstrument = QStringLiteral("LayerPicture.LastFigureCutInstrument");
// Posted by TGR32_PictureLayer::ChangeMaskEnable.
inline const QString LayerPictureMaskEnable = QStringLiteral("LayerPicture.MaskEnable");
// Posted by TGR32_PictureLayer::ChangeOrder.
inline const QString LayerPictureOrder = QStringLiteral("LayerPicture.Order");
// Posted by TGR32_PictureLayer::SetSubMoveOffset.
inline const QString LayerPictureSubMoveOffset = QStringLiteral("LayerPicture.SubMoveOffset");
// Posted by the handlers TGR32_ShapeLayer's constructor installs.
inline const QString LayerShapeShapeRebuild = QStringLiteral("LayerShape.ShapeRebuild");
// Posted by TGR32_TextLayer::ChangeManualStretchValue.
inline const QString LayerTextManualStretchValue = QStringLiteral("LayerText.ManualStretchValue");
// Posted by TGR32_TextLayer::ChangeStretch.
inline const QString LayerTextStretch = QStringLiteral("LayerText.Stretch");
// Posted by the handlers TGR32_TextLayer's constructor installs.
inline const QString LayerTextTextRebuild = QStringLiteral("LayerText.TextRebuild");
// Posted by TGR32_TextLayer::ChangeTag.
inline const QString TagLayerText = QStringLiteral("Tag.LayerText");

// --- Filters: posted by a layer's filter list (TGR32_FilterCollection), to its layer through OnRebuild.
// Posted by TGR32_FilterCollection::Add.
inline const QString FilterCollectionAdd = QStringLiteral("FilterCollection.Add");
// Posted by TGR32_FilterCollection::FilterRebuild.
inline const QString FilterCollectionFilterRebuild = QStringLiteral("FilterCollection.FilterRebuild");
// Posted by TGR32_FilterCollection::Remove.
inline const QString FilterCollectionRemove = QStringLiteral("FilterCollection.Remove");

} // namespace TGR32_ChangeKey
