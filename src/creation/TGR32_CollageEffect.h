#pragma once

#include "GR32.h"
#include "TGR32_CorePage.h"

// The border and the shadow every generated photo gets. The border width is in the picture layer's contour units,
// the same on all four sides when the dialog sets it; the shadow's angle is in degrees.
struct TGR32_CollageEffect {
    struct TConture {
        bool Enable = false;
        TGR32_ContureSize Size{5, 5, 5, 5};
        TColor32 Color = 0xFFFFFFFF;
        friend bool operator==(const TConture&, const TConture&) = default;
    };
    struct TShadow {
        bool Enable = false;
        float Angle = -45;
        float Length = 0.5f;
        float Smooth = 2;
        TColor32 Color = 0xFF000000;
        friend bool operator==(const TShadow&, const TShadow&) = default;
    };
    TConture Conture;
    TShadow Shadow;
    friend bool operator==(const TGR32_CollageEffect&, const TGR32_CollageEffect&) = default;

    // The same width on all four sides.
    void SetContureWidth(int AWidth) { Conture.Size = {AWidth, AWidth, AWidth, AWidth}; }
};
