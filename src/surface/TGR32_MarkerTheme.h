#pragma once

#include "TGR32_BitmapHandle.h"
#include "TGR32_BitmapStripple.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class TGR32_CorePage;

// The look of the surface's markers, loaded from a marker folder (e.g. <Data>/Marker/Classic): the stipple files
// "TransformLayerStipple.son", "TransformGroupLayerStipple.son", "TransformShapeStipple.son",
// "CoreLayerStipple.son" and, under "Enabled/" and "Disabled/", the handle pictures ("TransformLayerRotate.png",
// "CoreLayerCornerTL.png" ...) with optional "@2x" pictures beside them. Missing or unreadable files are tolerated:
// the surface then draws simple handles of its own.
class TGR32_MarkerTheme
{
public:
    // The handle names the theme knows (the file name without ".png").
    static const QStringList& HandleNames();
    static const QStringList& StippleNames();

    // Loads what exists of the folder; false when the folder itself is missing.
    bool Load(const QString& AFolder);

    // The pictures of a handle (null image when missing) and their @2x forms.
    QImage Enabled(const QString& AName) const { return FEnabled.value(AName); }
    QImage Disabled(const QString& AName) const { return FDisabled.value(AName); }
    QImage Enabled2x(const QString& AName) const { return FEnabled2x.value(AName); }
    QImage Disabled2x(const QString& AName) const { return FDisabled2x.value(AName); }
    bool HasHandle(const QString& AName) const { return FEnabled.contains(AName); }
    // A stipple by file name without ".son" (an empty pattern when missing).
    const TGR32_BitmapStripple& Stipple(const QString& AName) const;
    bool HasStipple(const QString& AName) const { return FStipples.contains(AName); }

    // Gives AHandle the pictures of the named handle (nothing when the theme has none).
    void ApplyHandle(const QString& AName, TGR32_BitmapHandle& AHandle) const;
    // Attaches the page layers' own outline stipple and corner handles to every layer of APage. The layers then
    // borrow the theme's pictures: the theme must outlive them or be taken off with DetachLayers first.
    void ApplyToLayers(TGR32_CorePage& APage) const;
    // Takes any theme's pictures off the layers of APage (their outlines fall back to plain drawing).
    static void DetachLayers(TGR32_CorePage& APage);

private:
    QHash<QString, QImage> FEnabled;
    QHash<QString, QImage> FDisabled;
    QHash<QString, QImage> FEnabled2x;
    QHash<QString, QImage> FDisabled2x;
    QHash<QString, std::shared_ptr<TGR32_BitmapStripple>> FStipples;
    // Handles holding the theme's pictures, lent to the handles of overlays and layers.
    QHash<QString, std::shared_ptr<TGR32_BitmapHandle>> FHandles;
    TGR32_BitmapStripple FEmptyStipple;
};
