#pragma once

#include "ZelGeometry.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

// Small geometry shared by the overlays (viewport and page points as floats).
namespace ZelSurface {

// Whether P lies inside the triangle ABC (either winding; the edges count as inside).
inline bool InTriangle(const TFloatPoint& P, const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C)
{
    const auto side = [](const TFloatPoint& U, const TFloatPoint& V, const TFloatPoint& W) {
        return double(V.X - U.X) * (W.Y - U.Y) - double(V.Y - U.Y) * (W.X - U.X);
    };
    const double d1 = side(A, B, P), d2 = side(B, C, P), d3 = side(C, A, P);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Whether P lies in the quadrangle of the corners TL, TR, BR, BL (as the triangles TL-TR-BR and TL-BR-BL).
inline bool InQuad(const TFloatPoint& P, const TFloatPoint (&Q)[4])
{
    return InTriangle(P, Q[0], Q[1], Q[2]) || InTriangle(P, Q[0], Q[2], Q[3]);
}

// A delta of page axes in the axes of a layer turned by ADegrees (counter-clockwise on screen).
inline TFloatPoint ToLayerAxes(const TFloatPoint& ADelta, float ADegrees)
{
    const double a = double(ADegrees) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {float(ADelta.X * c - ADelta.Y * s), float(ADelta.X * s + ADelta.Y * c)};
}

inline TFloatRect Normalized(const TFloatRect& R)
{
    return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right), std::max(R.Top, R.Bottom)};
}

inline bool Intersects(const TFloatRect& A, const TFloatRect& B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

inline bool Finite(const TFloatRect& R)
{
    return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
}

inline QPointF ToQ(const TFloatPoint& P)
{
    return {double(P.X), double(P.Y)};
}

} // namespace ZelSurface
