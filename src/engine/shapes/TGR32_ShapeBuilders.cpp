/*
 * Implements the computed builders: star, triangle, oval, rectangle, bevelled rectangle, hexagon
 * and arrow. Each Build clears the shape's polygon and writes one outline into the box from
 * BuildBox. Each parameter setter does nothing on an equal value, otherwise records the new and
 * old value under its builder key and fires the rebuild. Assign copies a source of the same class
 * through those setters inside one history change. LoadSonTag reads each parameter through its
 * setter after range or finiteness checks; RestoreValues writes undo values straight into the
 * fields without firing anything.
 */
#include "TGR32_ShapeBuilders.h"

#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString BeamCountName = QStringLiteral("BeamCount");
const QString CenterSizeName = QStringLiteral("CenterSize");
const QString TypesName = QStringLiteral("Types");
const QString RoundedName = QStringLiteral("Rounded");
const QString RadiusName = QStringLiteral("Radius");
const QString WidthName = QStringLiteral("Width");
const QString HeightName = QStringLiteral("Height");

constexpr double Pi = std::numbers::pi;

// A float tag, or ADefault when it is no finite number.
float TagFloat(const TZelSonTag* ATag, float ADefault)
{
    // NaN or an infinite value in a file falls back to ADefault, which callers pass as the current
    // value, so the setter sees no change.
    const double v = ATag->AsFloat(ADefault);
    return std::isfinite(v) ? float(v) : ADefault;
}

} // namespace

// --- Star ---

void TGR32_StarShape::SetBeamCount(int AValue)
{
    if (AValue == FBeamCount)
        return;
    // Integer parameters are stored as int64 history values; RestoreValues reads them back through
    // an int64 temporary.
    Record(BeamCountName, int64_t(AValue), int64_t(FBeamCount));
    FBeamCount = AValue;
    DoOnRebuild();
}

void TGR32_StarShape::SetCenterSize(float AValue)
{
    if (AValue == FCenterSize)
        return;
    Record(CenterSizeName, AValue, FCenterSize);
    FCenterSize = AValue;
    DoOnRebuild();
}

void TGR32_StarShape::Assign(const TGR32_ShapeBuilder* ASource)
{
    // A source of another class changes nothing and records no step.
    if (const auto* source = dynamic_cast<const TGR32_StarShape*>(ASource)) {
        TGR32_HistoryChange change(History());
        SetBeamCount(source->FBeamCount);
        SetCenterSize(source->FCenterSize);
        change.Commit();
    }
}

void TGR32_StarShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    const double rx = w / 2, ry = h / 2;
    // CenterSize is the inner radius as a percentage of the outer one: w 99 and CenterSize 50 give
    // rx 49.5 and irx 24.75.
    const double irx = rx * FCenterSize / 100, iry = ry * FCenterSize / 100;
    // Guard: a star needs at least one beam; fewer gives no outline instead of a division by zero.
    if (FBeamCount < 1)
        return;
    // Even k gives an inner point and odd k an outer one, a half-beam apart: 5 beams give 10
    // points 36° apart.
    const int count = std::min(FBeamCount, 100000) * 2;
    const double step = Pi / FBeamCount;
    double angle = 0;
    for (int k = 0; k < count; ++k) {
        const bool inner = k % 2 == 0;
        // x uses sin and y uses cos, so angle 0 is straight below the centre on a y-down screen.
        polygon->AddFloat(rx + (inner ? irx : rx) * std::sin(angle), ry + (inner ? iry : ry) * std::cos(angle));
        angle += step;
    }
}

void TGR32_StarShape::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddInt(BeamCountName, FBeamCount);
    AParent->AddSingle(CenterSizeName, FCenterSize);
}

void TGR32_StarShape::LoadSonTag(const TZelSonTag* ATag)
{
    if (ATag->Name() == BeamCountName)
        SetBeamCount(int(std::clamp<int64_t>(ATag->AsInt(FBeamCount), 0, 100000)));
    else if (ATag->Name() == CenterSizeName)
        SetCenterSize(TagFloat(ATag, FCenterSize));
}

void TGR32_StarShape::RestoreValues(const TGR32_HistoryNote& ANote)
{
    int64_t count = 0;
    // GetValue leaves the field as it is when the step holds no value under that key.
    if (ANote.GetValue(BuilderKey(BeamCountName), count))
        FBeamCount = int(count);
    ANote.GetValue(BuilderKey(CenterSizeName), FCenterSize);
}

// --- Triangle ---

void TGR32_TriangleShape::SetTypes(TGR32_TriangleShapeType AValue)
{
    if (AValue == FTriangleType)
        return;
    Record(TypesName, int64_t(AValue), int64_t(FTriangleType));
    FTriangleType = AValue;
    DoOnRebuild();
}

void TGR32_TriangleShape::Assign(const TGR32_ShapeBuilder* ASource)
{
    if (const auto* source = dynamic_cast<const TGR32_TriangleShape*>(ASource)) {
        TGR32_HistoryChange change(History());
        SetTypes(source->FTriangleType);
        change.Commit();
    }
}

void TGR32_TriangleShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    // The isosceles apex is at the top middle; the other type has its right angle at the
    // bottom-left corner. With w 99, h 49: (0, 49), (99, 49), (49.5, 0).
    if (FTriangleType == tstIsosceles) {
        polygon->AddFloat(0, h);
        polygon->AddFloat(w, h);
        polygon->AddFloat(w / 2, 0);
    } else {
        polygon->AddFloat(0, 0);
        polygon->AddFloat(0, h);
        polygon->AddFloat(w, h);
    }
}

void TGR32_TriangleShape::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddInt(TypesName, FTriangleType);
}

void TGR32_TriangleShape::LoadSonTag(const TZelSonTag* ATag)
{
    if (ATag->Name() == TypesName) {
        const int64_t v = ATag->AsInt(-1);
        // Only the two known values are taken; a missing or unknown value (the -1 default
        // included) leaves the type unchanged.
        if (v == tstIsosceles || v == tstRectangular)
            SetTypes(TGR32_TriangleShapeType(v));
    }
}

void TGR32_TriangleShape::RestoreValues(const TGR32_HistoryNote& ANote)
{
    int64_t v = 0;
    if (ANote.GetValue(BuilderKey(TypesName), v))
        FTriangleType = TGR32_TriangleShapeType(v);
}

// --- Oval ---

void TGR32_OvalShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    // A circle of 100 points 3.6° apart, centred in the box, its radius half the smaller side.
    const double cx = w / 2, cy = h / 2, r = std::min(w / 2, h / 2);
    for (int k = 0; k < 100; ++k) {
        const double angle = k * 2 * Pi / 100;
        polygon->AddFloat(cx + r * std::sin(angle), cy + r * std::cos(angle));
    }
}

// --- Rectangle family ---

void TGR32_RectangleShape::SetRounded(bool AValue)
{
    if (AValue == FRounded)
        return;
    Record(RoundedName, AValue, FRounded);
    FRounded = AValue;
    DoOnRebuild();
}

void TGR32_RectangleShape::SetRadius(float AValue)
{
    if (AValue == FRadius)
        return;
    Record(RadiusName, AValue, FRadius);
    FRadius = AValue;
    DoOnRebuild();
}

void TGR32_RectangleShape::Assign(const TGR32_ShapeBuilder* ASource)
{
    if (const auto* source = dynamic_cast<const TGR32_RectangleShape*>(ASource)) {
        TGR32_HistoryChange change(History());
        SetRounded(source->FRounded);
        SetRadius(source->FRadius);
        change.Commit();
    }
}

void TGR32_RectangleShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    if (!FRounded) {
        polygon->AddFloat(0, 0);
        polygon->AddFloat(0, h);
        polygon->AddFloat(w, h);
        polygon->AddFloat(w, 0);
        return;
    }
    // The radius is Radius percent of the box's half-perimeter: w 99, h 49, Radius 20 give r 14.8,
    // qx 84.2, qy 34.2.
    const double r = (w + h) / 200 * FRadius, qx = w - r, qy = h - r;
    // Each arc adds 24 points 3.6° apart, starting one step after AStart; a radius that is zero,
    // negative or NaN adds no arc.
    auto arc = [&](double ACx, double ACy, double AStart) {
        if (!(r > 0))
            return;
        for (int j = 1; j <= 24; ++j) {
            const double a = AStart - j * 2 * Pi / 100;
            polygon->AddFloat(ACx + r * std::sin(a), ACy - r * std::cos(a));
        }
    };
    // A straight edge is written only when its side is longer than two radii; otherwise the
    // neighbouring arcs meet directly.
    if (qy > r) {
        polygon->AddFloat(0, r);
        polygon->AddFloat(0, qy);
    }
    // The order runs down the left side, then the bottom-left arc, the bottom, the bottom-right
    // arc, up the right side, the top-right arc, the top and the top-left arc.
    arc(r, qy, -Pi / 2);
    if (qx > r) {
        polygon->AddFloat(r, h);
        polygon->AddFloat(qx, h);
    }
    arc(qx, qy, -Pi);
    if (qy > r) {
        polygon->AddFloat(w, qy);
        polygon->AddFloat(w, r);
    }
    arc(qx, r, -3 * Pi / 2);
    if (qx > r) {
        polygon->AddFloat(qx, 0);
        polygon->AddFloat(r, 0);
    }
    arc(r, r, 0);
}

void TGR32_RectangleShape::SaveSonTags(TZelSonTag* AParent) const
{
    // Rounded is saved as 0 or 1 and read back with AsBool.
    AParent->AddInt(RoundedName, FRounded ? 1 : 0);
    AParent->AddSingle(RadiusName, FRadius);
}

void TGR32_RectangleShape::LoadSonTag(const TZelSonTag* ATag)
{
    if (ATag->Name() == RoundedName)
        SetRounded(ATag->AsBool(FRounded));
    else if (ATag->Name() == RadiusName)
        SetRadius(TagFloat(ATag, FRadius));
}

void TGR32_RectangleShape::RestoreValues(const TGR32_HistoryNote& ANote)
{
    ANote.GetValue(BuilderKey(RoundedName), FRounded);
    ANote.GetValue(BuilderKey(RadiusName), FRadius);
}

void TGR32_RectangleSkosShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    // Radius is read as a corner cut in percent of the half sides, and Rounded is not used: Radius
    // 20 with w 99, h 49 cuts 9.9 across and 4.9 down at each of the eight points.
    const double k = Radius() / 100.0;
    polygon->AddFloat(0, k * h / 2);
    polygon->AddFloat(0, h - k * h / 2);
    polygon->AddFloat(k * w / 2, h);
    polygon->AddFloat(w - k * w / 2, h);
    polygon->AddFloat(w, h - k * h / 2);
    polygon->AddFloat(w, k * h / 2);
    polygon->AddFloat(w - k * w / 2, 0);
    polygon->AddFloat(k * w / 2, 0);
}

void TGR32_HexagonShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    // The left and right points are at mid-height, and the top and bottom edges run from a quarter
    // to three quarters of the width.
    polygon->AddFloat(0, h / 2);
    polygon->AddFloat(w / 4, h);
    polygon->AddFloat(3 * w / 4, h);
    polygon->AddFloat(w, h / 2);
    polygon->AddFloat(3 * w / 4, 0);
    polygon->AddFloat(w / 4, 0);
}

// --- Arrow ---

void TGR32_ArrowShape::SetWidth(float AValue)
{
    if (AValue == FWidth)
        return;
    Record(WidthName, AValue, FWidth);
    FWidth = AValue;
    DoOnRebuild();
}

void TGR32_ArrowShape::SetHeight(float AValue)
{
    if (AValue == FHeight)
        return;
    Record(HeightName, AValue, FHeight);
    FHeight = AValue;
    DoOnRebuild();
}

void TGR32_ArrowShape::Assign(const TGR32_ShapeBuilder* ASource)
{
    if (const auto* source = dynamic_cast<const TGR32_ArrowShape*>(ASource)) {
        TGR32_HistoryChange change(History());
        SetWidth(source->FWidth);
        SetHeight(source->FHeight);
        change.Commit();
    }
}

void TGR32_ArrowShape::Build(const TFloatRect& ARect)
{
    TPolygon32* polygon = Polygon();
    if (!polygon)
        return;
    polygon->Clear();
    double w = 0, h = 0;
    BuildBox(ARect, w, h);
    // The head length is capped at the whole width and the shaft inset at half the height. With w
    // 99, h 49, Width 40, Height 25: hx 39.6 and hy 12.25, so the shaft spans y 12.25 .. 36.75 up
    // to x 59.4 and the tip is at (99, 24.5).
    const double hx = std::min(w * FWidth / 100, w), hy = std::min(h * FHeight / 100, h / 2);
    polygon->AddFloat(w - hx, 0);
    polygon->AddFloat(w - hx, hy);
    polygon->AddFloat(0, hy);
    polygon->AddFloat(0, h - hy);
    polygon->AddFloat(w - hx, h - hy);
    polygon->AddFloat(w - hx, h);
    polygon->AddFloat(w, h / 2);
}

void TGR32_ArrowShape::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddSingle(WidthName, FWidth);
    AParent->AddSingle(HeightName, FHeight);
}

void TGR32_ArrowShape::LoadSonTag(const TZelSonTag* ATag)
{
    if (ATag->Name() == WidthName)
        SetWidth(TagFloat(ATag, FWidth));
    else if (ATag->Name() == HeightName)
        SetHeight(TagFloat(ATag, FHeight));
}

void TGR32_ArrowShape::RestoreValues(const TGR32_HistoryNote& ANote)
{
    // Undo writes the fields without firing the rebuild; HistoryEvent in the base class fires it
    // afterwards.
    ANote.GetValue(BuilderKey(WidthName), FWidth);
    ANote.GetValue(BuilderKey(HeightName), FHeight);
}
