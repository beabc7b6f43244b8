/*
 * Fills the layer class registry: each built-in layer class is registered under its class-name
 * string, with a factory that creates it for a given collection.
 */
#include "TGR32_LayerClasses.h"

#include "TGR32_ClipartLayer.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CropLayer.h"
#include "TGR32_CurveLayer.h"
#include "TGR32_ImageLayer.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_TextLayer.h"

namespace {

template <class T>
void Register(const QString& AName)
{
    // One captureless factory is made per T. It hands back the new layer as a raw pointer typed as
    // the base class.
    TGR32_CoreLayer::RegisterClass(AName, [](TGR32_LayerCollection* ACollection) { return new T(ACollection); });
}

} // namespace

void RegisterBuiltinLayerClasses()
{
    // Each name equals the string the class's ClassName() override returns where that is shown,
    // for example TGR32_CropLayer.
    Register<TGR32_CoreLayer>(QStringLiteral("TGR32_CoreLayer"));
    Register<TGR32_CropLayer>(QStringLiteral("TGR32_CropLayer"));
    Register<TGR32_ImageLayer>(QStringLiteral("TGR32_ImageLayer"));
    Register<TGR32_ClipartLayer>(QStringLiteral("TGR32_ClipartLayer"));
    Register<TGR32_PictureLayer>(QStringLiteral("TGR32_PictureLayer"));
    Register<TGR32_TextLayer>(QStringLiteral("TGR32_TextLayer"));
    Register<TGR32_ShapeLayer>(QStringLiteral("TGR32_ShapeLayer"));
    Register<TGR32_CurveLayer>(QStringLiteral("TGR32_CurveLayer"));
}
