#pragma once

#include "GR32_ZelPolygon.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "ZelGeometry.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>

class TGR32_History;
class TGR32_HistoryNote;
class TGR32_Shape;
class TZelSonTag;

// Makes the raw outline of a shape. This base class is the free polygon: Build does nothing and the outline is
// whatever was loaded ("Figure" before every outline but the first, then "PointX" / "PointY" per point). The
// derived builders (TGR32_ShapeBuilders.h) each clear the shape's polygon and write one closed, counter-clockwise
// outline (on a y-down screen) into a box of |width| − 1 by |height| − 1 with its corner at (0, 0); the shape
// rescales it, so only proportions matter.
//
// A builder writes into its shape's polygon and records its changes in the shape's history under the shape's
// history name ("<shape>.Builder.BeamCount"); every change fires OnRebuild, which the shape forwards.
class TGR32_ShapeBuilder : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void()>;

    explicit TGR32_ShapeBuilder(TGR32_Shape* AShape);
    TGR32_ShapeBuilder(const TGR32_ShapeBuilder&) = delete;
    TGR32_ShapeBuilder& operator=(const TGR32_ShapeBuilder&) = delete;
    ~TGR32_ShapeBuilder() override;

    QString ClassName() const override { return QStringLiteral("TGR32_ShapeBuilder"); }

    // The builders by class name, in the order of the shape panel (index 0 is the free polygon); null for a name
    // that is not listed.
    static std::unique_ptr<TGR32_ShapeBuilder> CreateByName(const QString& AClassName, TGR32_Shape* AShape);
    static const QStringList& ClassNames();

    TGR32_Shape* Shape() const { return FShape; }
    TGR32_History* History() const { return FHistory; }
    TPolygon32* Polygon() const { return FPolygon; }
    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }
    void DoOnRebuild();

    // The parameters of a source of the same class, through the setters in one history step.
    virtual void Assign(const TGR32_ShapeBuilder* ASource);
    virtual void Build(const TFloatRect& ARect);
    void LoadSonTags(const TZelSonTag* AParent);
    virtual void SaveSonTags(TZelSonTag* AParent) const;
    // Whether this is the free polygon, whose outline is its data (the listed builders compute theirs).
    bool IsFreePolygon() const { return typeid(*this) == typeid(TGR32_ShapeBuilder); }

protected:
    // One tag of LoadSonTags (the free polygon reads its points here); fires nothing.
    virtual void LoadSonTag(const TZelSonTag* ATag);
    // Puts the values of a step back (straight into the fields).
    virtual void RestoreValues(const TGR32_HistoryNote& ANote);
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    QString BuilderKey(const QString& AProperty) const;
    // The box of the outline: |width| − 1 by |height| − 1.
    static void BuildBox(const TFloatRect& ARect, double& AW, double& AH);

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

    TGR32_Shape* FShape;
    TGR32_History* FHistory;
    TPolygon32* FPolygon;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
    double FLastX = 0; // the last "PointX" while reading
};
