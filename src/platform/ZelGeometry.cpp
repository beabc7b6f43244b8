/*
 * Implements plane helpers for page and layer coordinates: float inputs are widened to double for
 * the arithmetic and rounded to float when the result is built. RotatePoint holds the one rotation
 * formula. RotatedRectCorners applies it to the four corners about the rect's centre, and
 * RotatedRectBounds takes the minima and maxima of those corners. The other helpers stand alone
 * and return fixed results for degenerate input (zero length, zero area, near-parallel lines)
 * instead of dividing by zero.
 */
#include "ZelGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double KDegToRad = std::numbers::pi / 180.0;
}

double FitRatio(double AWidth, double AHeight, double AMaxWidth, double AMaxHeight)
{
    // A 400x200 box into 1920x1080 gives min(4.8, 5.4) = 4.8, so the width is the limit.
    if (AWidth <= 0 || AHeight <= 0)
        return 0;
    return std::min(AMaxWidth / AWidth, AMaxHeight / AHeight);
}

TFloatRect ScaleRect(const TFloatRect& ARect, double ASx, double ASy)
{
    return {float(ARect.Left * ASx), float(ARect.Top * ASy), float(ARect.Right * ASx), float(ARect.Bottom * ASy)};
}

TFloatPoint RotatePoint(const TFloatPoint& APoint, const TFloatPoint& ACenter, double AAngle)
{
    // Counter-clockwise on screen with y down: x' = cx + dx cos a + dy sin a, y' = cy - dx sin a + dy cos a.
    const double a = AAngle * KDegToRad;
    // Example: (1, 0) turned about the origin by 90 gives cos about 0 and sin 1, so the result is
    // about (0, -1).
    const double c = std::cos(a), s = std::sin(a);
    const double dx = double(APoint.X) - ACenter.X, dy = double(APoint.Y) - ACenter.Y;
    return {float(ACenter.X + dx * c + dy * s), float(ACenter.Y - dx * s + dy * c)};
}

void RotatedRectCorners(const TFloatRect& ARect, double AAngle, TFloatPoint ACorners[4])
{
    const TFloatPoint c = ARect.Center();
    ACorners[0] = RotatePoint({ARect.Left, ARect.Top}, c, AAngle);
    ACorners[1] = RotatePoint({ARect.Right, ARect.Top}, c, AAngle);
    ACorners[2] = RotatePoint({ARect.Right, ARect.Bottom}, c, AAngle);
    ACorners[3] = RotatePoint({ARect.Left, ARect.Bottom}, c, AAngle);
}

TFloatRect RotatedRectBounds(const TFloatRect& ARect, double AAngle)
{
    TFloatPoint p[4];
    RotatedRectCorners(ARect, AAngle, p);
    // Starts from one corner and widens. Rect (0,0,4,2) turned 90 degrees about (2,1) has corners
    // (1,3), (1,-1), (3,-1) and (3,3), giving bounds (1,-1,3,3).
    TFloatRect r{p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (int i = 1; i < 4; ++i) {
        r.Left = std::min(r.Left, p[i].X);
        r.Top = std::min(r.Top, p[i].Y);
        r.Right = std::max(r.Right, p[i].X);
        r.Bottom = std::max(r.Bottom, p[i].Y);
    }
    return r;
}

double Distance(const TFloatPoint& A, const TFloatPoint& B)
{
    return std::hypot(double(B.X) - A.X, double(B.Y) - A.Y);
}

TFloatPoint Normalize(const TFloatPoint& AVector)
{
    const double len = std::hypot(double(AVector.X), double(AVector.Y));
    if (len == 0)
        return {0, 0};
    return {float(AVector.X / len), float(AVector.Y / len)};
}

TFloatPoint MidPoint(const TFloatPoint& A, const TFloatPoint& B)
{
    return {float((double(A.X) + B.X) / 2), float((double(A.Y) + B.Y) / 2)};
}

TFloatPoint ProjectPointOnLine(const TFloatPoint& APoint, const TFloatPoint& A, const TFloatPoint& B)
{
    const double dx = double(B.X) - A.X, dy = double(B.Y) - A.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return A;
    // t is the position along AB, 0 at A and 1 at B, and is not clamped: A(0,0), B(2,0) and P(3,5)
    // give t = 1.5 and the point (3,0).
    const double t = ((double(APoint.X) - A.X) * dx + (double(APoint.Y) - A.Y) * dy) / len2;
    return {float(A.X + t * dx), float(A.Y + t * dy)};
}

double AngleBetween(const TFloatPoint& AFrom, const TFloatPoint& ATo)
{
    const double l1 = std::hypot(double(AFrom.X), double(AFrom.Y));
    const double l2 = std::hypot(double(ATo.X), double(ATo.Y));
    if (l1 == 0 || l2 == 0)
        return 0;
    double cosine = (double(AFrom.X) * ATo.X + double(AFrom.Y) * ATo.Y) / (l1 * l2);
    constexpr double eps = 1e-7;
    // Rounding can push the cosine just past +-1, where acos gives NaN; the clamp also snaps
    // near-parallel vectors to exactly 0 or 180.
    if (cosine > 1 - eps)
        cosine = 1;
    else if (cosine < -1 + eps)
        cosine = -1;
    const double angle = std::acos(cosine) / KDegToRad;
    // With y down, a positive cross product is a clockwise turn on screen.
    const double cross = double(AFrom.X) * ATo.Y - double(AFrom.Y) * ATo.X;
    // From (1,0) to (0,-1) the angle is 90 and the cross product is -1, so the result is 90; to
    // (0,1) the cross product is 1 and the result is 270.
    return cross > 0 ? 360.0 - angle : angle;
}

bool PointInTriangle(const TFloatPoint& P, const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C)
{
    auto sign = [](const TFloatPoint& p1, const TFloatPoint& p2, const TFloatPoint& p3) {
        return (double(p1.X) - p3.X) * (double(p2.Y) - p3.Y) - (double(p2.X) - p3.X) * (double(p1.Y) - p3.Y);
    };
    const double d1 = sign(P, A, B), d2 = sign(P, B, C), d3 = sign(P, C, A);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    // Inside when no two signs disagree; a zero sign means P lies on that edge's line, so edges
    // and corners count.
    return !(hasNeg && hasPos);
}

std::optional<TFloatPoint> LineIntersection(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                                            const TFloatPoint& B2)
{
    // Each line is written as a x + b y = c and the pair is solved by Cramer's rule; det is the
    // cross product of the two direction vectors.
    const double a1 = double(A2.Y) - A1.Y, b1 = double(A1.X) - A2.X;
    const double c1 = a1 * A1.X + b1 * A1.Y;
    const double a2 = double(B2.Y) - B1.Y, b2 = double(B1.X) - B2.X;
    const double c2 = a2 * B1.X + b2 * B1.Y;
    const double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) <= 1e-7)
        return std::nullopt;
    return TFloatPoint{float((b2 * c1 - b1 * c2) / det), float((a1 * c2 - a2 * c1) / det)};
}
