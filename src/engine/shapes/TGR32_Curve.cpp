/*
 * Holds a curve layer's point list and draws it as a one-pixel polyline joining each point to the
 * next. Its file form is a root named after the class with no tags under it. Loading it only fires
 * the rebuild callback, and destroying it drops its entries from the history it was given.
 */
#include "TGR32_Curve.h"

#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TZelSon.h"

#include <QPainter>
#include <QPen>

TGR32_Curve::TGR32_Curve(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_Curve::~TGR32_Curve()
{
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_Curve::DoOnRebuild()
{
    // The callback fires only while rebuilding is enabled and one has been set.
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

void TGR32_Curve::Assign(const TGR32_Curve*) {}

void TGR32_Curve::Clear()
{
    FLine.clear();
}

void TGR32_Curve::Draw(TBitmap32& ABuffer) const
{
    // Fewer than two points make no segment, and an empty buffer has no image to paint on.
    if (ABuffer.Empty() || FLine.size() < 2)
        return;
    QPainter painter(&ABuffer.Image());
    QPen pen(QColor::fromRgba(LineColor));
    pen.setWidth(1);
    painter.setPen(pen);
    for (size_t i = 1; i < FLine.size(); ++i)
        painter.drawLine(QPointF(FLine[i - 1].X, FLine[i - 1].Y), QPointF(FLine[i].X, FLine[i].Y));
}

bool TGR32_Curve::LoadSon(const QString& AName)
{
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != ClassName())
        return false;
    LoadSonTags(son.Root());
    return true;
}

bool TGR32_Curve::SaveSon(const QString& AName) const
{
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveSonTags(son.Root());
    return son.SaveTo(AName);
}

void TGR32_Curve::GetUsesFile(TGR32_UsesFileList&) const {}

void TGR32_Curve::LoadSonTags(TZelSonTag*)
{
    DoOnRebuild();
}

void TGR32_Curve::SaveSonTags(TZelSonTag*) const {}
