#pragma once

#include "TGR32_Shape.h"

#include <QByteArray>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// The outline shape every layer owns: a shape (builder, fill, contour) that also keeps the polygons the hand-cut
// tool traces on a photo, and draws the two-colour masks a picture layer cuts its photo with (inside in the fill
// colour, the contour in the contour colour).
//
// Snapshot of the polygons (little-endian, no header): image width, image height, polygon count (signed 32-bit
// each); per polygon its outline count; per outline its point count; per point X and Y, signed 16.16. Its text form
// is every byte as two upper-case hexadecimal digits, stored after the shape's tags as "ImageWidth",
// "ImageHeight", "Polygons" (empty), "Polygons_1", "Polygons_2", … (10,000 characters each) and "Polygons_End"
// (the rest, possibly empty).
//
// A hand-cut step (ReplacePolygons) is one history step with the key "<history name>.Polygons" whose old and new
// values are snapshots; the shape keeps those snapshots as long as it lives.
class TGR32_MultiShape : public TGR32_Shape
{
public:
    using TPolygonList = std::vector<std::unique_ptr<TPolygon32>>;

    // The length of one polygon text tag.
    static constexpr int PolygonsChunk = 10000;

    explicit TGR32_MultiShape(TGR32_History* AHistory = nullptr);
    ~TGR32_MultiShape() override;

    QString ClassName() const override { return QStringLiteral("TGR32_MultiShape"); }

    const TPolygonList& Polygons() const { return FPolygons; }
    const TPolygonList& PolygonsDrawed() const { return FPolygonsDrawed; }
    int32_t ImageWidth() const { return FImageWidth; }
    int32_t ImageHeight() const { return FImageHeight; }
    void SetImageWidth(int32_t AValue) { FImageWidth = AValue; }
    void SetImageHeight(int32_t AValue) { FImageHeight = AValue; }
    int HistoryMemoryStreamCount() const { return int(FHistoryMemoryStreams.size()); }

    // The shape's Assign and, from another outline shape, a copy of its polygons (not its image size).
    void Assign(const TGR32_Shape* ASource) override;
    void Draw(TBitmap32& ABuffer, const TFloatRect& ARect) override;

    void ClearPolygons();
    // The hand-cut tool's change: the polygons replaced by APolygons as one undoable step.
    void ReplacePolygons(TPolygonList APolygons);

    void SaveToStream(QIODevice& AStream) const;
    // Reads a snapshot from the stream's start. False for a damaged one, which leaves no polygons.
    bool LoadFromStream(QIODevice& AStream);
    QByteArray SaveToBytes() const;
    bool LoadFromBytes(const QByteArray& ABytes);
    // The text form appended to AText. LoadFromStringStream reads length div 2 pairs and raises
    // EGR32_ZelException on a pair that is not hexadecimal.
    void SaveToStringStream(QString& AText) const;
    bool LoadFromStringStream(const QString& AText);

    // The polygons fitted into ARect (their joint box stretched onto it) and thinned to points d apart,
    // d = (|width| + |height|) × 8 / 1000.
    void BuildForShapeMask_PolySels(const QRect& ARect);
    // Each fitted polygon drawn with an inner and an outer contour (DrawForFigureCut).
    void DrawForShapeMask_PolySels(TBitmap32& ABmp);
    // The mask of the drawn outline over the whole buffer; see the class comment.
    void DrawForFigureCut(TBitmap32& ABuffer, const TPolygon32* AContureSecond);

    // The undo handler of hand-cut steps: the shape's values and the polygons of the step.
    void OnHistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;

private:
    TPolygonList FPolygons;
    TPolygonList FPolygonsDrawed;
    std::vector<std::unique_ptr<TPolygon32>> FContures;
    int32_t FImageWidth = 0;
    int32_t FImageHeight = 0;
    int32_t FImageOffsetX = 0;
    int32_t FImageOffsetY = 0;
    std::vector<std::shared_ptr<QByteArray>> FHistoryMemoryStreams;
    std::optional<QString> FPolygonsStringStream;
};
