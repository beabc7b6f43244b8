/*
 * Loads a marker folder into four picture tables, a stipple table and a table of ready-made
 * handles, then lends them to page layers. Load walks the fixed name lists of HandleNames and
 * StippleNames and skips anything absent or unreadable. Stipple and ApplyHandle look names up and
 * fall back to an empty stipple or an empty handle. ApplyToLayers gives each layer of a page the
 * core-layer stipple and corner handles, and DetachLayers puts the empty handle back on every
 * layer.
 */
#include "TGR32_MarkerTheme.h"

#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_LayerCollection.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// A theme picture larger than this is no handle (and would make every hit box huge).
constexpr int KMaxHandleSide = 256;

// Returns a null image for a path that is not a regular file, a picture that cannot be read, or
// one wider or taller than 256 pixels. Otherwise it returns the picture in 32-bit ARGB, so every
// theme picture shares one pixel format.
QImage ReadPicture(const QString& AFile)
{
    if (!QFileInfo(AFile).isFile())
        return {};
    QImage image(AFile);
    if (image.isNull() || image.width() > KMaxHandleSide || image.height() > KMaxHandleSide)
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Built once, on the first call; Load walks the handles in this order.
const QStringList& TGR32_MarkerTheme::HandleNames()
{
    static const QStringList names = {
        QStringLiteral("TransformLayerSubMove"),       QStringLiteral("TransformLayerRotate"),
        QStringLiteral("TransformLayerCornerTL"),      QStringLiteral("TransformLayerCornerTR"),
        QStringLiteral("TransformLayerCornerBR"),      QStringLiteral("TransformLayerCornerBL"),
        QStringLiteral("TransformLayerSideT"),         QStringLiteral("TransformLayerSideR"),
        QStringLiteral("TransformLayerSideB"),         QStringLiteral("TransformLayerSideL"),
        QStringLiteral("TransformLayerHighlight"),     QStringLiteral("TransformGroupLayerCornerTL"),
        QStringLiteral("TransformGroupLayerCornerTR"), QStringLiteral("TransformGroupLayerCornerBR"),
        QStringLiteral("TransformGroupLayerCornerBL"), QStringLiteral("TransformShapePoint"),
        QStringLiteral("CoreLayerCornerTL"),           QStringLiteral("CoreLayerCornerTR"),
        QStringLiteral("CoreLayerCornerBR"),           QStringLiteral("CoreLayerCornerBL")};
    return names;
}

const QStringList& TGR32_MarkerTheme::StippleNames()
{
    static const QStringList names = {QStringLiteral("TransformLayerStipple"),
                                      QStringLiteral("TransformGroupLayerStipple"),
                                      QStringLiteral("TransformShapeStipple"), QStringLiteral("CoreLayerStipple")};
    return names;
}

bool TGR32_MarkerTheme::Load(const QString& AFolder)
{
    // Every table is emptied before the folder is checked, so a failed or partial load never
    // leaves pictures from an earlier theme behind.
    FEnabled.clear();
    FDisabled.clear();
    FEnabled2x.clear();
    FDisabled2x.clear();
    FStipples.clear();
    FHandles.clear();
    const QDir dir(AFolder);
    if (AFolder.isEmpty() || !dir.exists())
        return false;
    // A stipple is kept only when its file exists and loads, its pattern has between 1 and 4096
    // entries, and its step is finite and positive.
    for (const QString& name : StippleNames()) {
        auto stipple = std::make_shared<TGR32_BitmapStripple>();
        // A damaged stipple file is left out: its outline is drawn with the surface's own dashes.
        if (QFileInfo(dir.filePath(name + QStringLiteral(".son"))).isFile() &&
            stipple->LoadSon(dir.filePath(name + QStringLiteral(".son"))) && !stipple->Pattern().empty() &&
            stipple->Pattern().size() <= 4096 && std::isfinite(stipple->Step()) && stipple->Step() > 0)
            FStipples.insert(name, stipple);
    }
    // The enabled picture decides whether a handle exists. Without it the name gets no pictures
    // and no handle, and HasHandle reports false.
    for (const QString& name : HandleNames()) {
        const QImage enabled = ReadPicture(dir.filePath(QStringLiteral("Enabled/") + name + QStringLiteral(".png")));
        if (enabled.isNull())
            continue;
        QImage disabled = ReadPicture(dir.filePath(QStringLiteral("Disabled/") + name + QStringLiteral(".png")));
        // A missing disabled picture reuses the enabled one, so the enabled and disabled tables
        // always hold the same names.
        if (disabled.isNull())
            disabled = enabled;
        FEnabled.insert(name, enabled);
        FDisabled.insert(name, disabled);
        QImage enabled2x = ReadPicture(dir.filePath(QStringLiteral("Enabled/") + name + QStringLiteral("@2x.png")));
        QImage disabled2x = ReadPicture(dir.filePath(QStringLiteral("Disabled/") + name + QStringLiteral("@2x.png")));
        // The @2x pictures get a device pixel ratio of 2, so they paint at the logical size of the
        // normal ones. A disabled @2x is kept only beside an enabled @2x.
        if (!enabled2x.isNull()) {
            enabled2x.setDevicePixelRatio(2);
            FEnabled2x.insert(name, enabled2x);
            if (!disabled2x.isNull()) {
                disabled2x.setDevicePixelRatio(2);
                FDisabled2x.insert(name, disabled2x);
            }
        }
        // The hit boxes follow the pictures' logical size.
        auto handle = std::make_shared<TGR32_BitmapHandle>(dmBlend);
        handle->BitmapEnabled()->SetImage(enabled);
        handle->BitmapDisabled()->SetImage(disabled);
        FHandles.insert(name, handle);
    }
    return true;
}

const TGR32_BitmapStripple& TGR32_MarkerTheme::Stipple(const QString& AName) const
{
    const auto it = FStipples.find(AName);
    // A missing name gives the member empty stipple, and that reference stays valid as long as the
    // theme does.
    return it == FStipples.end() ? FEmptyStipple : **it;
}

void TGR32_MarkerTheme::ApplyHandle(const QString& AName, TGR32_BitmapHandle& AHandle) const
{
    static const TGR32_BitmapHandle none;
    const auto it = FHandles.find(AName);
    // An unknown name attaches the shared empty handle, so AHandle also drops any pictures from an
    // earlier theme.
    AHandle.Attach(it == FHandles.end() ? none : **it);
}

void TGR32_MarkerTheme::ApplyToLayers(TGR32_CorePage& APage) const
{
    TGR32_LayerCollection& layers = APage.Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        // Every layer gets the same core-layer stipple, through Assign, and its four corners are
        // attached to the theme's handles of the matching names.
        layer->Stipple().Assign(Stipple(QStringLiteral("CoreLayerStipple")));
        ApplyHandle(QStringLiteral("CoreLayerCornerTL"), layer->TLCornerHandle());
        ApplyHandle(QStringLiteral("CoreLayerCornerTR"), layer->TRCornerHandle());
        ApplyHandle(QStringLiteral("CoreLayerCornerBR"), layer->BRCornerHandle());
        ApplyHandle(QStringLiteral("CoreLayerCornerBL"), layer->BLCornerHandle());
    }
}

void TGR32_MarkerTheme::DetachLayers(TGR32_CorePage& APage)
{
    static const TGR32_BitmapHandle none;
    TGR32_LayerCollection& layers = APage.Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        // Only the four corner handles go back to the empty handle; the layer stipple is left as
        // it is.
        for (TGR32_BitmapHandle* h :
             {&layer->TLCornerHandle(), &layer->TRCornerHandle(), &layer->BRCornerHandle(), &layer->BLCornerHandle()})
            h->Attach(none);
    }
}
