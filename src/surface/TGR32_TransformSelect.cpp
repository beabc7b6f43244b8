/*
 * Selects layers with the rubber band and keeps the band's settings. On release, BandUp ends the
 * drag through the base class. It then checks each visible, non-deleted layer on the active page
 * whose bounds meet the band: the overlap is turned into viewport pixels and tested against the
 * layer's bitmap, and each layer that hits is added to the selection. LoadSonTags and SaveSonTags
 * read and write Enable, FillColor and EdgeColor, and hand any other tag to the unknown-tag
 * handling.
 */
#include "TGR32_TransformSelect.h"

#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_ZelSurface.h"
#include "TZelSonTag.h"
#include "ZelSurfaceGeometry.h"
#include "ZelValues.h"

#include <cmath>

using namespace ZelSurface;

TGR32_TransformSelect::TGR32_TransformSelect(TGR32_ZelSurface& ASurface) : TGR32_ZelBandOverlay(ASurface) {}

void TGR32_TransformSelect::BandUp()
{
    // The band is normalised before EndBand, so a drag up or to the left gives the same rectangle
    // as one down or to the right.
    const TFloatRect band = Normalized(Location());
    // Because of the short-circuit, EndBand runs only while the band is enabled.
    if (!Enable() || !EndBand())
        return;
    TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return;
    TGR32_LayerCollection& layers = page->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        if (layer->Deleted() || !layer->Visible())
            continue;
        const TFloatRect& b = layer->BoundSize();
        // Layers whose bounds miss the band are skipped before the more costly bitmap test.
        if (!Intersects(band, b))
            continue;
        // The part of the band over the layer, in viewport pixels: only opaque pixels there select it.
        const QPointF tl = PageToViewport({std::max(band.Left, b.Left), std::max(band.Top, b.Top)});
        const QPointF br = PageToViewport({std::min(band.Right, b.Right), std::min(band.Bottom, b.Bottom)});
        // A QRect built from two points includes both of them, so one is taken from the right and
        // bottom. For example, an overlap from 10 to 20 pixels gives columns 10 to 19, a width of
        // 10. An overlap that rounds to nothing gives an invalid rectangle, which is skipped.
        const QRect r(QPoint(RoundIntClamped(tl.x(), 1 << 24), RoundIntClamped(tl.y(), 1 << 24)),
                      QPoint(RoundIntClamped(br.x(), 1 << 24) - 1, RoundIntClamped(br.y(), 1 << 24) - 1));
        if (r.isValid() && layer->HitTestBitmap(r))
            Project().SelectLayer(layer, true);
    }
}

void TGR32_TransformSelect::LoadSonTags(TZelSonTag* AParent)
{
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == QLatin1String("Enable")) {
            // A value that fails to parse leaves the current setting as it was.
            if (const auto v = TryStrToIntSon(tag->Value()))
                SetEnable(*v != 0);
        } else if (name == QLatin1String("FillColor")) {
            if (const auto v = TryStrToColorSon(tag->Value()))
                SetFillColor(*v);
        } else if (name == QLatin1String("EdgeColor")) {
            if (const auto v = TryStrToColorSon(tag->Value()))
                SetEdgeColor(*v);
        } else
            LoadSonTagsUnknown(tag);
    }
}

void TGR32_TransformSelect::SaveSonTags(TZelSonTag* AParent) const
{
    // Enable is written as 1 or 0, the form that the parse in LoadSonTags reads back as nonzero or
    // zero.
    AParent->AddInt(QStringLiteral("Enable"), Enable() ? 1 : 0);
    AParent->AddColor(QStringLiteral("FillColor"), FillColor());
    AParent->AddColor(QStringLiteral("EdgeColor"), EdgeColor());
    SaveSonTagsUnknown(AParent);
}
