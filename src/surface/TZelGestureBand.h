#pragma once

#include "TZelGesture.h"

// The rubber band over empty page area: the release selects the layers whose opaque pixels lie in the band.
class TZelGestureBand : public TZelGesture
{
public:
    using TZelGesture::TZelGesture;
    void Move(const TZelPointerEvent& AEvent) override;
    void Release(const TZelPointerEvent& AEvent) override;
    void Cancel() override;
};
