#pragma once

#include "TGR32_ZelBandOverlay.h"

// The rubber band: a drag over empty page area selects the layers whose opaque pixels lie in the band.
class TGR32_TransformSelect : public TGR32_ZelBandOverlay
{
public:
    explicit TGR32_TransformSelect(TGR32_ZelSurface& ASurface);
    QString ClassName() const override { return QStringLiteral("TGR32_TransformSelect"); }

    bool IsWork() const override { return IsDrag(); }
    // The release: selects (adds to the selection) every layer with opaque pixels in the band.
    void BandUp();

    void LoadSonTags(TZelSonTag* AParent) override;
    void SaveSonTags(TZelSonTag* AParent) const override;
};
