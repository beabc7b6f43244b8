/*
 * Implements the base outline builder: a factory that picks a builder by its position in a fixed
 * name list, history recording for parameter changes, and reading and writing the free polygon's
 * points. A derived setter calls Record, which opens a change on the shape's history with
 * HistoryEvent as its callback and stores the new and old value under a shape-prefixed key. On
 * undo or redo the history calls HistoryEvent, which restores through the virtual RestoreValues
 * and then fires DoOnRebuild.
 */
#include "TGR32_ShapeBuilder.h"

#include "TGR32_History.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeBuilders.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

namespace {

const QString FigureName = QStringLiteral("Figure");
const QString PointXName = QStringLiteral("PointX");
const QString PointYName = QStringLiteral("PointY");

} // namespace

// With a null shape the builder has no history and no polygon, so Record stores nothing and tag
// reading and writing do nothing.
TGR32_ShapeBuilder::TGR32_ShapeBuilder(TGR32_Shape* AShape)
    : FShape(AShape), FHistory(AShape ? AShape->History() : nullptr), FPolygon(AShape ? AShape->Polygon() : nullptr)
{
}

TGR32_ShapeBuilder::~TGR32_ShapeBuilder()
{
    // The history holds notes whose target is this builder (see Record), so it is told before the
    // builder goes away.
    if (FHistory)
        FHistory->Clear(this);
}

const QStringList& TGR32_ShapeBuilder::ClassNames()
{
    // The position in this list is the factory index: CreateByName switches on it, so a new name
    // needs a case with the same number.
    static const QStringList names = {
        QStringLiteral("TGR32_ShapeBuilder"),        QStringLiteral("TGR32_StarShape"),
        QStringLiteral("TGR32_TriangleShape"),       QStringLiteral("TGR32_OvalShape"),
        QStringLiteral("TGR32_RectangleShape"),      QStringLiteral("TGR32_ArrowShape"),
        QStringLiteral("TGR32_RoundRectangleShape"), QStringLiteral("TGR32_RectangleSkosShape"),
        QStringLiteral("TGR32_HexagonShape"),        QStringLiteral("TGR32_FigureCutShape")};
    return names;
}

std::unique_ptr<TGR32_ShapeBuilder> TGR32_ShapeBuilder::CreateByName(const QString& AClassName, TGR32_Shape* AShape)
{
    // indexOf gives -1 for an unlisted name, which falls to the default and yields null.
    switch (ClassNames().indexOf(AClassName)) {
    case 0: return std::make_unique<TGR32_ShapeBuilder>(AShape);
    case 1: return std::make_unique<TGR32_StarShape>(AShape);
    case 2: return std::make_unique<TGR32_TriangleShape>(AShape);
    case 3: return std::make_unique<TGR32_OvalShape>(AShape);
    case 4: return std::make_unique<TGR32_RectangleShape>(AShape);
    case 5: return std::make_unique<TGR32_ArrowShape>(AShape);
    case 6: return std::make_unique<TGR32_RoundRectangleShape>(AShape);
    case 7: return std::make_unique<TGR32_RectangleSkosShape>(AShape);
    case 8: return std::make_unique<TGR32_HexagonShape>(AShape);
    case 9: return std::make_unique<TGR32_FigureCutShape>(AShape);
    default: return nullptr;
    }
}

void TGR32_ShapeBuilder::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild();
}

void TGR32_ShapeBuilder::Assign(const TGR32_ShapeBuilder*) {}

void TGR32_ShapeBuilder::Build(const TFloatRect&) {}

void TGR32_ShapeBuilder::BuildBox(const TFloatRect& ARect, double& AW, double& AH)
{
    // Example: Left 10 and Right 110 give 99, and the same rect given right to left also gives 99
    // through fabs.
    AW = std::fabs(double(ARect.Right) - ARect.Left) - 1;
    AH = std::fabs(double(ARect.Bottom) - ARect.Top) - 1;
}

QString TGR32_ShapeBuilder::BuilderKey(const QString& AProperty) const
{
    // With a shape the key is the shape's key for "Builder.<property>", so builder steps are filed
    // under the shape; without one the builder's own key is used.
    return FShape ? FShape->HistoryKey(QStringLiteral("Builder.") + AProperty) : HistoryKey(AProperty);
}

void TGR32_ShapeBuilder::Record(const QString& AProperty, const TGR32_HistoryValue& ANew,
                                const TGR32_HistoryValue& AOld)
{
    // With no history, or a change the history refuses to open, nothing is recorded, but the
    // calling setter still changes its field.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_ShapeBuilder::HistoryEvent>(this)))
        return;
    FHistory->SetValue(BuilderKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_ShapeBuilder::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                      TGR32_HistoryNoteMode AMode)
{
    // Notes for other targets are ignored; only undo and redo restore values, and every mode but
    // destroy fires the rebuild.
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo)
        RestoreValues(ANote);
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_ShapeBuilder::RestoreValues(const TGR32_HistoryNote&) {}

void TGR32_ShapeBuilder::LoadSonTags(const TZelSonTag* AParent)
{
    if (FPolygon && IsFreePolygon())
        FPolygon->Clear();
    const bool wasEnabled = FRebuildEnable;
    // Setters called from LoadSonTag would each fire the callback, so it is held off and fired
    // once after all tags, even when there are none.
    FRebuildEnable = false;
    for (const TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next())
        LoadSonTag(tag);
    FRebuildEnable = wasEnabled;
    DoOnRebuild();
}

void TGR32_ShapeBuilder::LoadSonTag(const TZelSonTag* ATag)
{
    // The free polygon: "Figure" starts an outline, "PointY" adds a point at the last "PointX".
    if (!FPolygon)
        return;
    const QString& name = ATag->Name();
    if (name == FigureName) {
        FPolygon->NewLine();
    } else if (name == PointXName) {
        FLastX = ATag->AsFloat(0);
    } else if (name == PointYName) {
        // A "PointY" without a preceding "PointX" reuses the last x read, which persists across
        // loads.
        FPolygon->AddFloat(FLastX, ATag->AsFloat(0));
    }
}

void TGR32_ShapeBuilder::SaveSonTags(TZelSonTag* AParent) const
{
    if (!FPolygon)
        return;
    const auto& outlines = FPolygon->Points();
    for (size_t i = 0; i < outlines.size(); ++i) {
        // The separator goes before every outline but the first, so a one-outline polygon is
        // written as bare point pairs.
        if (i > 0)
            AParent->AddString(FigureName, QString());
        for (const TFixedPoint& p : outlines[i]) {
            AParent->AddFloat(PointXName, FixedToFloat(p.X));
            AParent->AddFloat(PointYName, FixedToFloat(p.Y));
        }
    }
}
