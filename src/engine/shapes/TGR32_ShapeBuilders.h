#pragma once

#include "TGR32_ShapeBuilder.h"

// The listed builders of shapes (see TGR32_ShapeBuilder). Each writes one closed, counter-clockwise outline.

enum TGR32_TriangleShapeType { tstIsosceles, tstRectangular };

// 2 × BeamCount points alternating inner and outer radius, the first inner and straight below the centre. The inner
// radius is CenterSize per cent of the outer one.
class TGR32_StarShape : public TGR32_ShapeBuilder
{
public:
    using TGR32_ShapeBuilder::TGR32_ShapeBuilder;
    QString ClassName() const override { return QStringLiteral("TGR32_StarShape"); }

    int BeamCount() const { return FBeamCount; }
    float CenterSize() const { return FCenterSize; }
    void SetBeamCount(int AValue);
    void SetCenterSize(float AValue);

    void Assign(const TGR32_ShapeBuilder* ASource) override;
    void Build(const TFloatRect& ARect) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

protected:
    void LoadSonTag(const TZelSonTag* ATag) override;
    void RestoreValues(const TGR32_HistoryNote& ANote) override;

private:
    int FBeamCount = 5;
    float FCenterSize = 40;
};

class TGR32_TriangleShape : public TGR32_ShapeBuilder
{
public:
    using TGR32_ShapeBuilder::TGR32_ShapeBuilder;
    QString ClassName() const override { return QStringLiteral("TGR32_TriangleShape"); }

    TGR32_TriangleShapeType Types() const { return FTriangleType; }
    void SetTypes(TGR32_TriangleShapeType AValue);

    void Assign(const TGR32_ShapeBuilder* ASource) override;
    void Build(const TFloatRect& ARect) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

protected:
    void LoadSonTag(const TZelSonTag* ATag) override;
    void RestoreValues(const TGR32_HistoryNote& ANote) override;

private:
    TGR32_TriangleShapeType FTriangleType = tstIsosceles;
};

// 100 points on a circle; the shape's rescaling makes it an ellipse.
class TGR32_OvalShape : public TGR32_ShapeBuilder
{
public:
    using TGR32_ShapeBuilder::TGR32_ShapeBuilder;
    QString ClassName() const override { return QStringLiteral("TGR32_OvalShape"); }
    void Build(const TFloatRect& ARect) override;
    void SaveSonTags(TZelSonTag*) const override {}

protected:
    void LoadSonTag(const TZelSonTag*) override {}
};

// A rectangle, with rounded corners when Rounded (corner radius (W′ + H′) / 200 × Radius, arcs of 24 points).
class TGR32_RectangleShape : public TGR32_ShapeBuilder
{
public:
    using TGR32_ShapeBuilder::TGR32_ShapeBuilder;
    QString ClassName() const override { return QStringLiteral("TGR32_RectangleShape"); }

    bool Rounded() const { return FRounded; }
    float Radius() const { return FRadius; }
    void SetRounded(bool AValue);
    void SetRadius(float AValue);

    void Assign(const TGR32_ShapeBuilder* ASource) override;
    void Build(const TFloatRect& ARect) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

protected:
    void LoadSonTag(const TZelSonTag* ATag) override;
    void RestoreValues(const TGR32_HistoryNote& ANote) override;

private:
    bool FRounded = false;
    float FRadius = 10;
};

// An arrow pointing right: the head is Width per cent of the width long and overhangs the shaft by Height per cent
// of the height.
class TGR32_ArrowShape : public TGR32_ShapeBuilder
{
public:
    using TGR32_ShapeBuilder::TGR32_ShapeBuilder;
    QString ClassName() const override { return QStringLiteral("TGR32_ArrowShape"); }

    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    void SetWidth(float AValue);
    void SetHeight(float AValue);

    void Assign(const TGR32_ShapeBuilder* ASource) override;
    void Build(const TFloatRect& ARect) override;
    void SaveSonTags(TZelSonTag* AParent) const override;

protected:
    void LoadSonTag(const TZelSonTag* ATag) override;
    void RestoreValues(const TGR32_HistoryNote& ANote) override;

private:
    float FWidth = 30;
    float FHeight = 20;
};

class TGR32_RoundRectangleShape : public TGR32_RectangleShape
{
public:
    using TGR32_RectangleShape::TGR32_RectangleShape;
    QString ClassName() const override { return QStringLiteral("TGR32_RoundRectangleShape"); }
};

// The rectangle with chamfered corners; Radius is the chamfer in per cent.
class TGR32_RectangleSkosShape : public TGR32_RectangleShape
{
public:
    using TGR32_RectangleShape::TGR32_RectangleShape;
    QString ClassName() const override { return QStringLiteral("TGR32_RectangleSkosShape"); }
    void Build(const TFloatRect& ARect) override;
};

class TGR32_HexagonShape : public TGR32_RectangleShape
{
public:
    using TGR32_RectangleShape::TGR32_RectangleShape;
    QString ClassName() const override { return QStringLiteral("TGR32_HexagonShape"); }
    void Build(const TFloatRect& ARect) override;
};

// Marks the outline of a figure cut: built as the rectangle, its contour lies outside the outline.
class TGR32_FigureCutShape : public TGR32_RectangleShape
{
public:
    using TGR32_RectangleShape::TGR32_RectangleShape;
    QString ClassName() const override { return QStringLiteral("TGR32_FigureCutShape"); }
};
