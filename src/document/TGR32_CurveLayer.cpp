/*
 * A layer whose picture is a curve drawn into a transparent image the size of its location on the
 * canvas. The layer owns a TGR32_Curve made while the history is paused. The curve's rebuild
 * callback re-renders the layer. The layer's image rebuild draws the curve with the curve's own
 * rebuild switched off, so drawing cannot call back in. The curve is saved and loaded under a
 * "Curve" tag, and Assign copies the base state and the curve in one history step.
 */
#include "TGR32_CurveLayer.h"

#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_Curve.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_SoftShadow.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

TGR32_CurveLayer::TGR32_CurveLayer(TGR32_LayerCollection* ACollection) : TGR32_ImageLayer(ACollection)
{
    {
        // Scoped, so the pause ends before the rebuild callback is attached.
        TGR32_HistoryPause pause(FHistory);
        FCurve = std::make_unique<TGR32_Curve>(FHistory);
    }
    FCurve->SetOnRebuild([this](TGR32_Curve*) {
        // Ignored while the layer is already rebuilding, so a curve change reported during the
        // layer's own rebuild does not start a second one.
        if (InRebuild())
            return;
        Rebuild();
        RebuildEvent(TGR32_ChangeKey::LayerCurveCurve);
        Changed();
    });
}

TGR32_CurveLayer::~TGR32_CurveLayer() = default;

void TGR32_CurveLayer::Assign(const TGR32_CoreLayer* ASource)
{
    // One change wraps both copies, so they form a single step. A source that is not a curve layer
    // copies only the base state.
    TGR32_HistoryChange change(FHistory);
    TGR32_ImageLayer::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_CurveLayer*>(ASource))
        FCurve->Assign(source->FCurve.get());
    change.Commit();
}

void TGR32_CurveLayer::LocationDefault(int& AX, int& AY)
{
    LocationDefaultSquare(AX, AY);
}

void TGR32_CurveLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_ImageLayer::GetUsesFile(AList);
    FCurve->GetUsesFile(AList);
}

void TGR32_CurveLayer::DoRebuildImage()
{
    TGR32_ImageLayer::DoRebuildImage();
    if (!PrepareVectorImage())
        return;
    // The previous setting is saved and put back after drawing rather than forced on. Drawing with
    // rebuild off keeps the curve from calling the layer's callback again.
    const bool enabled = FCurve->RebuildEnable();
    FCurve->SetRebuildEnable(false);
    FCurve->Draw(*FImage);
    FCurve->SetRebuildEnable(enabled);
    // Alpha is made before the shadow is drawn onto the curve image.
    FImage->CreateAlphaChannel();
    Shadow().Draw(*FImage, false);
}

void TGR32_CurveLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    if (ATag->Name() == QLatin1String("Curve"))
        FCurve->LoadSonTags(ATag);
    else
        TGR32_ImageLayer::LoadSonTagsUnknown(ATag);
}

void TGR32_CurveLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_ImageLayer::SaveSonTagsUnknown(AParent);
    FCurve->SaveSonTags(AParent->CreateTag(QStringLiteral("Curve")));
}
