#pragma once

#include "ZelGeometry.h"

#include <QString>

#include <cstdint>

// The settings of a mask (or text) collage: a fine grid of cells over a black-and-white picture, a photo in every
// cell whose sampled point is dark. Margins and offsets are fractions of the page, cell sizes fractions of the
// usable area.
struct TGR32_CollageMaskGenerate {
    struct TAngle {
        float Base = 0; // kept with the settings; the layout turns photos by Add and Noise only
        float Add = 0;
        float Noise = 0;
        friend bool operator==(const TAngle&, const TAngle&) = default;
    };
    struct TRandom {
        bool Enable = false;
        TAngle Angle;
        TFloatPoint Offset{0, 0}; // jitter range of the sampled point
        friend bool operator==(const TRandom&, const TRandom&) = default;
    };
    struct TPage {
        TFloatRect Margin{0, 0, 0, 0};
        friend bool operator==(const TPage&, const TPage&) = default;
    };
    struct TLayer {
        TFloatPoint Size{0.06f, 0.06f};
        TFloatPoint Offset{0, 0}; // compared with the rest, not used for placing
        TRandom Random;
        friend bool operator==(const TLayer&, const TLayer&) = default;
    };
    QString Name; // full path of the mask picture
    TPage Page;
    TLayer Layer;
    // Carried with the settings and compared, read by no layout.
    int32_t avug = 0;
    int32_t dug = 0;
    int32_t dpos = 0;
    double picw = 0;
    double pich = 0;
    int32_t picn = 0;
    int32_t h = 0;
    int32_t w = 0;
    friend bool operator==(const TGR32_CollageMaskGenerate&, const TGR32_CollageMaskGenerate&) = default;
};
