#pragma once

#include "ZelGeometry.h"

#include <QRectF>
#include <QTransform>

// A 2-D affine map from source to destination coordinates, built up step by step. Positive angles turn
// counter-clockwise on screen (y points down), like every angle of the system.
class TAffineTransformation
{
public:
    TAffineTransformation() = default;

    void Clear(); // back to the identity
    void Translate(double ADx, double ADy);
    void Scale(double ASx, double ASy);
    // Turns by AAngle degrees about (ACx, ACy).
    void Rotate(double ACx, double ACy, double AAngle);
    void Rotate(double AAngle) { Rotate(0, 0, AAngle); }

    TFloatPoint Transform(const TFloatPoint& APoint) const;
    // The source point that maps to APoint; (0, 0) when the map cannot be inverted (a zero scale).
    TFloatPoint ReverseTransform(const TFloatPoint& APoint) const;
    // The destination bounds of a source rectangle.
    QRectF TransformBounds(const QRectF& ASource) const;

    // The same map as a QTransform (row vectors, as Qt uses them).
    const QTransform& Matrix() const { return FMatrix; }

private:
    QTransform FMatrix;
};
