#include "TAffineTransformation.h"

#include <cmath>
#include <numbers>

// QTransform maps row vectors: (x, y, 1) M, so x' = m11 x + m21 y + dx and y' = m12 x + m22 y + dy, and A * B
// applies A first. Each step below is appended after the ones before it.

void TAffineTransformation::Clear()
{
    FMatrix.reset();
}

void TAffineTransformation::Translate(double ADx, double ADy)
{
    FMatrix *= QTransform::fromTranslate(ADx, ADy);
}

void TAffineTransformation::Scale(double ASx, double ASy)
{
    FMatrix *= QTransform::fromScale(ASx, ASy);
}

void TAffineTransformation::Rotate(double ACx, double ACy, double AAngle)
{
    // Counter-clockwise on screen with y down: x' = x cos a + y sin a, y' = -x sin a + y cos a. Whole quarter turns
    // use exact sines and cosines, so that turned pixel centres land exactly on pixel centres.
    double c, s;
    const double turns = AAngle / 90.0;
    if (std::isfinite(turns) && turns == std::round(turns)) {
        const int quarter = int(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        constexpr double cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
        c = cosines[quarter];
        s = sines[quarter];
    } else {
        const double a = AAngle * std::numbers::pi / 180.0;
        c = std::cos(a);
        s = std::sin(a);
    }
    FMatrix *= QTransform::fromTranslate(-ACx, -ACy);
    FMatrix *= QTransform(c, -s, s, c, 0, 0);
    FMatrix *= QTransform::fromTranslate(ACx, ACy);
}

TFloatPoint TAffineTransformation::Transform(const TFloatPoint& APoint) const
{
    const QPointF p = FMatrix.map(QPointF(APoint.X, APoint.Y));
    return {float(p.x()), float(p.y())};
}

TFloatPoint TAffineTransformation::ReverseTransform(const TFloatPoint& APoint) const
{
    bool invertible = false;
    const QTransform inverse = FMatrix.inverted(&invertible);
    if (!invertible)
        return {0, 0};
    const QPointF p = inverse.map(QPointF(APoint.X, APoint.Y));
    return {float(p.x()), float(p.y())};
}

QRectF TAffineTransformation::TransformBounds(const QRectF& ASource) const
{
    return FMatrix.mapRect(ASource);
}
