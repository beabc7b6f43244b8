/*
 * Builds a shape layer's picture. The layer owns a vector shape of its own, a rectangle by
 * default, and any change to that shape triggers a layer rebuild. DoRebuildImage builds the shape
 * for the image layer's bitmap size, draws it into that bitmap, then adds the alpha channel and
 * the soft shadow. The shape is saved and loaded as the child tag "Shape", and it also takes part
 * in Assign and in the list of used files.
 */
#include "TGR32_ShapeLayer.h"

#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_Shape.h"
#include "TGR32_SoftShadow.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

TGR32_ShapeLayer::TGR32_ShapeLayer(TGR32_LayerCollection* ACollection) : TGR32_ImageLayer(ACollection)
{
    {
        // The shape is made and its builder chosen with history paused, so constructing a layer
        // records no undo steps.
        TGR32_HistoryPause pause(FHistory);
        FLayerShape = std::make_unique<TGR32_Shape>(FHistory);
        FLayerShape->CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    }
    FLayerShape->SetOnRebuild([this](TGR32_Shape*) {
        // Rebuild requests raised while the layer itself rebuilds are ignored, so building and
        // drawing the shape inside DoRebuildImage cannot start another rebuild.
        if (InRebuild())
            return;
        Rebuild();
        RebuildEvent(TGR32_ChangeKey::LayerShapeShapeRebuild);
        Changed();
    });
}

TGR32_ShapeLayer::~TGR32_ShapeLayer() = default;

void TGR32_ShapeLayer::Assign(const TGR32_CoreLayer* ASource)
{
    TGR32_HistoryChange change(FHistory);
    TGR32_ImageLayer::Assign(ASource);
    // Only another shape layer contributes a shape; any other source copies just the image-layer
    // settings, inside the same history step.
    if (const auto* source = dynamic_cast<const TGR32_ShapeLayer*>(ASource))
        FLayerShape->Assign(source->FLayerShape.get());
    change.Commit();
}

void TGR32_ShapeLayer::LocationDefault(int& AX, int& AY)
{
    LocationDefaultSquare(AX, AY);
}

void TGR32_ShapeLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_ImageLayer::GetUsesFile(AList);
    FLayerShape->GetUsesFile(AList);
}

void TGR32_ShapeLayer::DoRebuildImage()
{
    TGR32_ImageLayer::DoRebuildImage();
    // When PrepareVectorImage fails, nothing is drawn and the image stays as the base rebuild left
    // it.
    if (!PrepareVectorImage())
        return;
    const TFloatRect bounds{0, 0, float(FImage->Width()), float(FImage->Height())};
    const bool enabled = FLayerShape->RebuildEnable();
    // Rebuild notifications are off while the shape is built and drawn; afterwards they return to
    // their previous setting, not simply to on.
    FLayerShape->SetRebuildEnable(false);
    FLayerShape->Build(bounds);
    FLayerShape->Draw(*FImage, bounds);
    FLayerShape->SetRebuildEnable(enabled);
    FImage->CreateAlphaChannel();
    Shadow().Draw(*FImage, false);
}

void TGR32_ShapeLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    if (ATag->Name() == QLatin1String("Shape"))
        FLayerShape->LoadSonTags(ATag);
    else
        TGR32_ImageLayer::LoadSonTagsUnknown(ATag);
}

void TGR32_ShapeLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_ImageLayer::SaveSonTagsUnknown(AParent);
    FLayerShape->SaveSonTags(AParent->CreateTag(QStringLiteral("Shape")));
}
