/*
 * Maps a shape's builder to one of four parameter panels and translates between builder values and
 * the integer positions of the panel's two controls. GeometryOf picks the panel by the builder's
 * exact dynamic type. GeometryValue and ApplyGeometry switch on that panel, cast the builder to
 * the matching class, and handle only codes 200 and 201. Every value read back for a control
 * passes through Shown.
 */
#include "TZelShapeParams.h"

#include "TGR32_Shape.h"
#include "TGR32_ShapeBuilders.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace TZelShapeParams {

namespace {

int Shown(double AValue, int AMin, int AMax)
{
    if (!std::isfinite(AValue))
        return AMin;
    return std::clamp(RoundInt(std::clamp(AValue, -1e9, 1e9)), AMin, AMax);
}

} // namespace

TGeometry GeometryOf(const TGR32_ShapeBuilder* ABuilder)
{
    if (!ABuilder)
        return sgNone;
    // typeid compares exact types, so a class derived from one of these builders gets no panel.
    if (typeid(*ABuilder) == typeid(TGR32_StarShape))
        return sgStar;
    if (typeid(*ABuilder) == typeid(TGR32_TriangleShape))
        return sgTriangle;
    // Both the plain and the round rectangle get the rectangle panel.
    if (typeid(*ABuilder) == typeid(TGR32_RectangleShape) || typeid(*ABuilder) == typeid(TGR32_RoundRectangleShape))
        return sgRectangle;
    if (typeid(*ABuilder) == typeid(TGR32_ArrowShape))
        return sgArrow;
    return sgNone;
}

int GeometryValue(const TGR32_Shape& AShape, int ACode)
{
    TGR32_ShapeBuilder* builder = AShape.Builder();
    const bool first = ACode == CodeParam1;
    if (ACode != CodeParam1 && ACode != CodeParam2)
        return 0;
    switch (GeometryOf(builder)) {
    case sgStar: {
        const auto* star = static_cast<const TGR32_StarShape*>(builder);
        // Beam length is shown as 100 minus the centre size. A centre size of 30 shows 70, while a
        // centre size of 10 would give 90 and is shown at the end, 80.
        return first ? Shown(star->BeamCount(), BeamCountMin, BeamCountMax)
                     : Shown(100.0 - star->CenterSize(), BeamLengthMin, BeamLengthMax);
    }
    // The triangle has only the type control, so its second code shows 0.
    case sgTriangle: return first ? int(static_cast<const TGR32_TriangleShape*>(builder)->Types()) : 0;
    case sgRectangle: {
        const auto* rect = static_cast<const TGR32_RectangleShape*>(builder);
        return first ? int(rect->Rounded()) : Shown(rect->Radius(), RadiusMin, RadiusMax);
    }
    case sgArrow: {
        const auto* arrow = static_cast<const TGR32_ArrowShape*>(builder);
        return Shown(first ? arrow->Width() : arrow->Height(), ArrowMin, ArrowMax);
    }
    case sgNone: break;
    }
    return 0;
}

bool ApplyGeometry(TGR32_Shape& AShape, int ACode, int AValue)
{
    TGR32_ShapeBuilder* builder = AShape.Builder();
    const bool first = ACode == CodeParam1;
    if (ACode != CodeParam1 && ACode != CodeParam2)
        return false;
    switch (GeometryOf(builder)) {
    case sgStar: {
        auto* star = static_cast<TGR32_StarShape*>(builder);
        if (first)
            star->SetBeamCount(std::clamp(AValue, BeamCountMin, BeamCountMax));
        else
            star->SetCenterSize(float(std::abs(std::clamp(AValue, BeamLengthMin, BeamLengthMax) - 100)));
        return true;
    }
    case sgTriangle:
        // The triangle has no second parameter, so nothing changes and the call reports false.
        if (!first)
            return false;
        // Any value other than 1 selects the isosceles type.
        static_cast<TGR32_TriangleShape*>(builder)->SetTypes(AValue == 1 ? tstRectangular : tstIsosceles);
        return true;
    case sgRectangle: {
        auto* rect = static_cast<TGR32_RectangleShape*>(builder);
        if (first)
            rect->SetRounded(AValue != 0);
        else
            rect->SetRadius(float(std::clamp(AValue, RadiusMin, RadiusMax)));
        return true;
    }
    case sgArrow: {
        auto* arrow = static_cast<TGR32_ArrowShape*>(builder);
        const float value = float(std::clamp(AValue, ArrowMin, ArrowMax));
        if (first)
            arrow->SetWidth(value);
        else
            arrow->SetHeight(value);
        return true;
    }
    case sgNone: break;
    }
    return false;
}

int ContureWidthPosition(float AContureLength)
{
    // For example, length 2.34 gives 23.4, shown as 23. ContureLengthOf(23) then gives 2.3, so a
    // round trip can lose the second decimal.
    return Shown(double(AContureLength) * 10.0, ContureWidthMin, ContureWidthMax);
}

} // namespace TZelShapeParams
