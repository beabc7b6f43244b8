#pragma once

#include "GR32.h"
#include "ZelGeometry.h"

#include <QImage>
#include <QPainterPath>

#include <cstdint>
#include <memory>
#include <vector>

class TBitmap32;

// 16.16 fixed-point coordinates of polygon points.
using TFixed = int32_t;
inline constexpr TFixed FixedOne = 65536;

struct TFixedPoint {
    TFixed X = 0;
    TFixed Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

// A float to 16.16 fixed point (to nearest, halves to even), saturated at the ends of the 32-bit range.
TFixed FloatToFixed(double AValue);
inline double FixedToFloat(TFixed AValue)
{
    return double(AValue) / FixedOne;
}
inline TFixedPoint FixedPoint(double AX, double AY)
{
    return {FloatToFixed(AX), FloatToFixed(AY)};
}

using TPolygonOutline = std::vector<TFixedPoint>;

// A polygon: a list of outlines of 16.16 fixed-point points and a closed flag that applies to all of them. New
// polygons are closed and hold one empty outline; Add appends to the last outline, NewLine starts another one.
class TPolygon32
{
public:
    TPolygon32() { Clear(); }

    bool Closed() const { return FClosed; }
    void SetClosed(bool AValue) { FClosed = AValue; }

    const std::vector<TPolygonOutline>& Points() const { return FPoints; }
    std::vector<TPolygonOutline>& Points() { return FPoints; }
    int OutlineCount() const { return int(FPoints.size()); }
    const TPolygonOutline& Outline(int AIndex) const { return FPoints[size_t(AIndex)]; }

    // Back to one empty outline (the closed flag is kept).
    void Clear();
    void NewLine();
    void Add(const TFixedPoint& APoint)
    {
        if (FPoints.empty())
            FPoints.emplace_back();
        FPoints.back().push_back(APoint);
    }
    void AddFloat(double AX, double AY) { Add(FixedPoint(AX, AY)); }
    // Whether no outline holds a point.
    bool Empty() const;
    int PointCount() const;

    // Bounds of every point (floats); false when there is no point.
    bool GetBounds(double& AMinX, double& AMinY, double& AMaxX, double& AMaxY) const;

    // The outline offset: see Grow below; the closed flag is copied.
    std::unique_ptr<TPolygon32> Grow(double ADelta, double AEdgeSharpness = 0, bool AForceSharp = false) const;

    // Every outline as a closed subpath (open polygons are closed by the filler as well).
    QPainterPath Path(Qt::FillRule ARule) const;

private:
    std::vector<TPolygonOutline> FPoints;
    bool FClosed = true;
};

// The outline offset of one outline. Each vertex P, with the unit normals e1 of its incoming and e2 of its outgoing
// edge (the normal of an edge (dx, dy) is (dy, -dx) / length, which points inside a counter-clockwise outline on a
// y-down screen), gives the mitre point P + (e1 + e2) × ADelta / ((e1 + e2)·e1) when (e1 + e2)·e1 × ADelta exceeds
// (1 − sharpness) × ADelta or AForceSharp is set, otherwise the two points P + ADelta·e1 and P + ADelta·e2. Open
// ends take their single edge's normal. Sharpness is clamped to 0 .. 0.99. Outlines of fewer than two points give
// nothing.
TPolygonOutline GrowOutline(const TPolygonOutline& AOutline, bool AClosed, double ADelta, double AEdgeSharpness,
                            bool AForceSharp);

// Anti-aliased filling of polygons with a pattern repeated from the destination's origin, blended source-over.
// A null pattern fills with AColor (the 8 × 8 solid pattern in one colour).
void FillPolygons(TBitmap32& ADest, const std::vector<const TPolygon32*>& APolygons, Qt::FillRule ARule,
                  TColor32 AColor, const QImage* APattern = nullptr);
void FillPolygon(TBitmap32& ADest, const TPolygon32& APolygon, Qt::FillRule ARule, TColor32 AColor,
                 const QImage* APattern = nullptr);
