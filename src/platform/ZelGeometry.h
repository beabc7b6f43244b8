#pragma once

#include <optional>

// Geometry of pages and layers: 32-bit float coordinates in page pixels, y pointing down, angles in degrees.
// A positive angle turns counter-clockwise on screen (so, with y down, (1, 0) turned by 90 degrees is (0, -1)).
// Computations run in double and are rounded to float once at the end.

struct TFloatPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFloatRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    TFloatPoint Center() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
    friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// The scale that fits a (AWidth x AHeight) box into (AMaxWidth x AMaxHeight) keeping proportions: the smaller of
// the two axis ratios; 0 when the box has no area.
double FitRatio(double AWidth, double AHeight, double AMaxWidth, double AMaxHeight);
// Every coordinate multiplied by (ASx, ASy) — e.g. page fractions to pixels and back.
TFloatRect ScaleRect(const TFloatRect& ARect, double ASx, double ASy);

// APoint turned about ACenter by AAngle degrees (counter-clockwise on screen).
TFloatPoint RotatePoint(const TFloatPoint& APoint, const TFloatPoint& ACenter, double AAngle);
// The four corners of ARect turned about its centre, in the order top-left, top-right, bottom-right, bottom-left.
void RotatedRectCorners(const TFloatRect& ARect, double AAngle, TFloatPoint ACorners[4]);
// The axis-aligned bounds of ARect turned about its centre.
TFloatRect RotatedRectBounds(const TFloatRect& ARect, double AAngle);

double Distance(const TFloatPoint& A, const TFloatPoint& B);
// AVector scaled to length 1; the zero vector stays zero.
TFloatPoint Normalize(const TFloatPoint& AVector);
TFloatPoint MidPoint(const TFloatPoint& A, const TFloatPoint& B);
// The foot of the perpendicular from APoint onto the infinite line through A and B (A when A = B).
TFloatPoint ProjectPointOnLine(const TFloatPoint& APoint, const TFloatPoint& A, const TFloatPoint& B);
// The angle from AFrom to ATo in degrees 0..360, counter-clockwise on screen: the arccosine of the normalised dot
// product (a cosine beyond +-(1 - 1e-7) counts as +-1), replaced by 360 minus it when the turn is clockwise on
// screen. 0 when either vector is zero.
double AngleBetween(const TFloatPoint& AFrom, const TFloatPoint& ATo);
// Inside or on the edge of triangle ABC, by the signs of the three edge cross products (either winding).
bool PointInTriangle(const TFloatPoint& P, const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C);
// The intersection of the infinite lines A1-A2 and B1-B2; none when the determinant's magnitude is at most 1e-7
// (parallel or degenerate lines).
std::optional<TFloatPoint> LineIntersection(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                                            const TFloatPoint& B2);
