#pragma once

class TGR32_Shape;
class TGR32_ShapeBuilder;

// The shape dialogs' values without widgets: which parameter panel a builder has, what each parameter control shows
// and what a control's position sets. Shared by the shape property dialog and the shape editor, tested alone.
//
// Change codes of the parameter controls: 200 is the first parameter (star: beam count; triangle: type; rectangle:
// rounded corners; arrow: head width), 201 the second (star: beam length; rectangle: radius; arrow: head height).
namespace TZelShapeParams {

enum TGeometry { sgNone, sgStar, sgTriangle, sgRectangle, sgArrow };

constexpr int CodeParam1 = 200;
constexpr int CodeParam2 = 201;

// Control ranges (track bars); the value a builder holds outside them is shown at the nearest end.
constexpr int BeamCountMin = 5, BeamCountMax = 55;
constexpr int BeamLengthMin = 0, BeamLengthMax = 80;
constexpr int RadiusMin = 0, RadiusMax = 45;
constexpr int ArrowMin = 1, ArrowMax = 51;
constexpr int ContureWidthMin = 1, ContureWidthMax = 51;

// The parameter panel of a builder: only the plain rectangle (also with rounded corners) has the rectangle's
// panel; chamfered, hexagonal and cut-out outlines ignore "rounded", so they have none, like the oval and the
// free polygon.
TGeometry GeometryOf(const TGR32_ShapeBuilder* ABuilder);

// What the control of ACode shows for the shape's current builder (0 for a code the builder has no control for):
// star: beam count, 100 − centre size; triangle: type index; rectangle: rounded (0/1), radius; arrow: width and
// height. Rounded and clamped to the control's range.
int GeometryValue(const TGR32_Shape& AShape, int ACode);
// Sets the parameter of ACode from a control position: star beam length p gives centre size |p − 100|. False (and
// nothing changed) when the builder has no parameter of that code.
bool ApplyGeometry(TGR32_Shape& AShape, int ACode, int AValue);

// The contour width control shows ContureLength × 10 (rounded, in its range); a position p sets length p / 10.
int ContureWidthPosition(float AContureLength);
inline float ContureLengthOf(int APosition)
{
    return float(APosition) / 10.0f;
}

} // namespace TZelShapeParams
