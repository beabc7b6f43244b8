#pragma once

#include "ZelGeometry.h"

#include <QPoint>

// The settings of a grid collage. Horizontal lengths are fractions of the page's width, vertical ones of its height.
struct TGR32_CollageGridGenerate {
    struct TPage {
        TFloatRect Margin{0, 0, 0, 0};
        friend bool operator==(const TPage&, const TPage&) = default;
    };
    struct TCenter {
        bool Enable = false;
        TFloatPoint Size{0, 0}; // width and height of the central photo
        friend bool operator==(const TCenter&, const TCenter&) = default;
    };
    struct TLayer {
        TCenter Center;
        QPoint Count{3, 3};          // columns X, rows Y
        TFloatPoint Offset{0, 0};    // gap between photos, X horizontal and Y vertical
        friend bool operator==(const TLayer&, const TLayer&) = default;
    };
    TPage Page;
    TLayer Layer;
    friend bool operator==(const TGR32_CollageGridGenerate&, const TGR32_CollageGridGenerate&) = default;
};
