#pragma once

#include "TGR32_ImageLayer.h"

#include <memory>

class TGR32_Shape;

// A vector shape on a page: its own shape (not the layer's outline shape), built for the layer's size on the canvas
// and drawn into the image that the image layer places, with the layer's soft shadow.
class TGR32_ShapeLayer : public TGR32_ImageLayer
{
public:
    explicit TGR32_ShapeLayer(TGR32_LayerCollection* ACollection);
    ~TGR32_ShapeLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_ShapeLayer"); }

    TGR32_Shape& LayerShape() const { return *FLayerShape; }
    // The image-layer settings and the shape of another shape layer, in one history step.
    void Assign(const TGR32_CoreLayer* ASource) override;
    // A square of half-side (page width + page height) div 14 centred on (AX, AY); then AX and AY move on by a
    // tenth of the page.
    void LocationDefault(int& AX, int& AY) override;
    void GetUsesFile(TGR32_UsesFileList& AList) const override;

protected:
    void DoRebuildImage() override;
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;

private:
    std::unique_ptr<TGR32_Shape> FLayerShape;
};
