// The layer outline shape: hand-cut polygons, their snapshot and tags, undo of hand-cut steps, fitting and masks.
#include "TGR32_MultiShape.h"

#include "EGR32_ZelException.h"
#include "ImageCompare.h"
#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TGR32_ShapeBuilders.h"
#include "TZelSonTag.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Each inner list becomes one outline. NewLine goes between outlines, not before the first one.
std::unique_ptr<TPolygon32> Polygon(std::initializer_list<std::initializer_list<std::pair<double, double>>> AOutlines)
{
    auto polygon = std::make_unique<TPolygon32>();
    bool first = true;
    for (const auto& outline : AOutlines) {
        if (!first)
            polygon->NewLine();
        first = false;
        for (const auto& [x, y] : outline)
            polygon->AddFloat(x, y);
    }
    return polygon;
}

// The first polygon has two outlines of 4 and 3 points. The second has one outline with fractional
// coordinates, which tests the fixed-point round trip.
TGR32_MultiShape::TPolygonList TwoPolygons()
{
    TGR32_MultiShape::TPolygonList list;
    list.push_back(Polygon({{{10, 10}, {10, 60}, {60, 60}, {60, 10}}, {{20, 20}, {20, 30}, {30, 30}}}));
    list.push_back(Polygon({{{70, 70}, {70, 90.5}, {90.25, 90}}}));
    return list;
}

QStringList TagNames(const TZelSonTag& ARoot)
{
    QStringList names;
    for (TZelSonTag* tag = ARoot.FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    return names;
}

// Snapshot integers are 4 bytes, little-endian.
QByteArray Int(int32_t AValue)
{
    char b[4];
    qToLittleEndian<int32_t>(AValue, b);
    return QByteArray(b, 4);
}

} // namespace

TEST(MultiShape, EmptyShapeWritesTheTwelveByteSnapshot)
{
    TGR32_MultiShape shape;
    TZelSonTag root;
    shape.SaveSonTags(&root);
    const QStringList names = TagNames(root);
    ASSERT_GE(names.size(), 4);
    // The snapshot tags come last, after the image size tags.
    EXPECT_EQ(names.mid(names.size() - 4), QStringList({"ImageWidth", "ImageHeight", "Polygons", "Polygons_End"}));
    EXPECT_EQ(root.FindValue("Polygons"), QString());
    // With no data chunks, Polygons is empty and Polygons_End holds the whole snapshot. That is 12
    // zero bytes: width, height and polygon count, which make 24 hex characters.
    EXPECT_EQ(root.FindValue("Polygons_End"), QString(24, QLatin1Char('0')));

    TGR32_MultiShape loaded;
    // Loading the empty snapshot clears the polygons that were there.
    loaded.ReplacePolygons(TwoPolygons());
    loaded.LoadSonTags(&root);
    EXPECT_TRUE(loaded.Polygons().empty());
}

TEST(MultiShape, SnapshotBytesAndTextRoundTrip)
{
    TGR32_MultiShape shape;
    shape.SetImageWidth(640);
    shape.SetImageHeight(-3);
    shape.ReplacePolygons(TwoPolygons());
    const QByteArray bytes = shape.SaveToBytes();
    // Width, height, 2 polygons, 2 outlines in the first, 4 points, then the first point as 16.16
    // fixed (10 × 65536).
    QByteArray expectedStart = Int(640) + Int(-3) + Int(2) + Int(2) + Int(4) + Int(10 * 65536) + Int(10 * 65536);
    EXPECT_TRUE(bytes.startsWith(expectedStart));
    // 12 header bytes, then a 4-byte outline count for each polygon, a 4-byte point count for each
    // outline and 8 bytes for each point, which adds up to 112.
    EXPECT_EQ(bytes.size(), 12 + 4 + 4 + 4 * 8 + 4 + 3 * 8 + 4 + 4 + 3 * 8);

    QString text;
    shape.SaveToStringStream(text);
    EXPECT_EQ(text, text.toUpper());
    // The text is uppercase hex of the same bytes: 640 is 0x280, which gives "80020000", and −3
    // gives "FDFFFFFF".
    EXPECT_TRUE(text.startsWith(QStringLiteral("80020000FDFFFFFF02000000")));

    TGR32_MultiShape copy;
    ASSERT_TRUE(copy.LoadFromStringStream(text));
    EXPECT_EQ(copy.SaveToBytes(), bytes);
    EXPECT_EQ(copy.ImageWidth(), 640);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    shape.SaveToStream(stream);
    TGR32_MultiShape fromStream;
    ASSERT_TRUE(fromStream.LoadFromStream(stream));
    EXPECT_EQ(fromStream.SaveToBytes(), bytes);

    // Text that is not hex raises, and the failed load leaves the copy with no polygons.
    EXPECT_THROW(copy.LoadFromStringStream(QStringLiteral("0G")), EGR32_ZelException);
    EXPECT_TRUE(copy.Polygons().empty());
}

TEST(MultiShape, DamagedSnapshotsLeaveNoPolygons)
{
    const QByteArray head = Int(10) + Int(10);
    // Each entry starts with a valid width and height, then gives a count that is negative or
    // larger than the bytes left. The last one gives two points but only 12 of their 16 bytes.
    const QByteArray cases[] = {
        QByteArray(),                                               // nothing
        head + Int(-1),                                             // negative polygon count
        head + Int(0x7FFFFFFF),                                     // more polygons than bytes
        head + Int(1) + Int(0x40000000),                            // huge outline count
        head + Int(1) + Int(1) + Int(-5),                           // negative point count
        head + Int(1) + Int(1) + Int(0x20000000),                   // huge point count
        head + Int(1) + Int(1) + Int(2) + Int(0) + Int(0) + Int(1), // truncated point
    };
    for (const QByteArray& bytes : cases) {
        TGR32_MultiShape shape;
        shape.ReplacePolygons(TwoPolygons());
        EXPECT_FALSE(shape.LoadFromBytes(bytes)) << bytes.toHex().constData();
        EXPECT_TRUE(shape.Polygons().empty());
    }

    // Text that is no hexadecimal raises for the project loader, and leaves no polygons and notifications on.
    TZelSonTag root;
    root.AddString("Polygons", "");
    root.AddString("Polygons_End", "0000000000000000ZZ000000");
    TGR32_MultiShape shape;
    shape.ReplacePolygons(TwoPolygons());
    EXPECT_THROW(shape.LoadSonTags(&root), EGR32_ZelException);
    EXPECT_TRUE(shape.Polygons().empty());
    // Rebuild notifications must be switched back on even though the load raised.
    EXPECT_TRUE(shape.RebuildEnable());
}

TEST(MultiShape, LongTextIsChunked)
{
    // 12 + 4 + 4 + n × 8 bytes; n = 623 gives 5,004 bytes, 10,008 characters: one full chunk and 8 characters.
    TGR32_MultiShape shape;
    auto polygon = std::make_unique<TPolygon32>();
    for (int i = 0; i < 623; ++i)
        polygon->AddFloat(i, i % 7);
    TGR32_MultiShape::TPolygonList list;
    list.push_back(std::move(polygon));
    shape.ReplacePolygons(std::move(list));
    TZelSonTag root;
    shape.SaveSonTags(&root);
    const QStringList names = TagNames(root);
    EXPECT_EQ(names.mid(names.size() - 3), QStringList({"Polygons", "Polygons_1", "Polygons_End"}));
    // Chunks hold at most 10,000 characters, and the remaining 8 go into Polygons_End.
    EXPECT_EQ(root.FindValue("Polygons_1").size(), 10000);
    EXPECT_EQ(root.FindValue("Polygons_End").size(), 8);

    TGR32_MultiShape loaded;
    loaded.LoadSonTags(&root);
    EXPECT_EQ(loaded.SaveToBytes(), shape.SaveToBytes());

    // Chunks before "Polygons" are ignored; without "Polygons_End" nothing is loaded.
    TZelSonTag partial;
    // A chunk before Polygons is ignored, and without Polygons_End the load never happens.
    partial.AddString("Polygons_1", root.FindValue("Polygons_1"));
    partial.AddString("Polygons", "");
    partial.AddString("Polygons_1", root.FindValue("Polygons_1"));
    TGR32_MultiShape none;
    none.LoadSonTags(&partial);
    EXPECT_TRUE(none.Polygons().empty());
}

TEST(MultiShape, UndoAndRedoOfHandCutStepsRestoreExactPolygons)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_MultiShape shape(&history);
    shape.ReplacePolygons(TwoPolygons());
    const QByteArray first = shape.SaveToBytes();
    TGR32_MultiShape::TPolygonList other;
    other.push_back(Polygon({{{1.5, 2.25}, {3, 4}, {5, 1}}}));
    shape.ReplacePolygons(std::move(other));
    const QByteArray second = shape.SaveToBytes();
    EXPECT_EQ(history.Count(), 2);
    // Four kept streams for the two hand-cut steps.
    EXPECT_EQ(shape.HistoryMemoryStreamCount(), 4);

    history.Undo();
    EXPECT_EQ(shape.SaveToBytes(), first);
    history.Undo();
    // Undoing the first step restores the empty state the shape started from.
    EXPECT_TRUE(shape.Polygons().empty());
    history.Redo();
    EXPECT_EQ(shape.SaveToBytes(), first);
    history.Redo();
    EXPECT_EQ(shape.SaveToBytes(), second);
}

TEST(MultiShape, AssignCopiesPolygonsButNotTheImageSize)
{
    TGR32_MultiShape source;
    source.SetImageWidth(300);
    source.ReplacePolygons(TwoPolygons());
    TGR32_MultiShape shape;
    shape.SetImageWidth(20);
    shape.Assign(&source);
    // Assign leaves ImageWidth at 20, not the source's 300.
    EXPECT_EQ(shape.ImageWidth(), 20);
    ASSERT_EQ(shape.Polygons().size(), 2u);
    EXPECT_EQ(shape.Polygons()[1]->Points(), source.Polygons()[1]->Points());
}

TEST(MultiShape, FittingStretchesTheJointBoxAndThins)
{
    TGR32_MultiShape shape;
    TGR32_MultiShape::TPolygonList list;
    // Joint box (0, 0)–(100, 50); the point (0.2, 0.2) lies closer than d = (200 + 100) × 8 / 1000 = 2.4 after
    // mapping onto (0, 0)–(200, 100) and is dropped.
    list.push_back(Polygon({{{0, 0}, {0.2, 0.2}, {0, 50}, {100, 50}, {100, 0}}}));
    shape.ReplacePolygons(std::move(list));
    shape.BuildForShapeMask_PolySels(QRect(0, 0, 200, 100));
    ASSERT_EQ(shape.PolygonsDrawed().size(), 1u);
    const TPolygonOutline& fitted = shape.PolygonsDrawed()[0]->Outline(0);
    const TPolygonOutline expected = {FixedPoint(0, 0), FixedPoint(0, 100), FixedPoint(200, 100), FixedPoint(200, 0)};
    // The fitted points are exact multiples of 2: (100, 50) maps to (200, 100). The thinned point
    // is gone.
    EXPECT_EQ(fitted, expected);

    // A flat set (no height) fits to nothing: an empty mask.
    TGR32_MultiShape flat;
    TGR32_MultiShape::TPolygonList line;
    line.push_back(Polygon({{{0, 5}, {50, 5}, {90, 5}}}));
    flat.ReplacePolygons(std::move(line));
    flat.BuildForShapeMask_PolySels(QRect(0, 0, 40, 40));
    // A zero-height box cannot be stretched, so nothing is drawn and the mask stays 0.
    EXPECT_TRUE(flat.PolygonsDrawed().empty());
    TBitmap32 mask(40, 40, 0);
    flat.DrawForShapeMask_PolySels(mask);
    EXPECT_EQ(mask.Pixel(20, 20), 0u);
}

TEST(MultiShape, ShapeMaskColours)
{
    // A rectangle's mask: the inside in the fill colour, a band along the outline in the contour colour.
    TGR32_MultiShape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_RectangleShape"));
    shape.SetFillSolid(0xFF007F00);
    shape.SetContureColor(0xFFFF0000);
    shape.SetContureLength(2); // w = 2 × (48 + 96) / 100 = 2.88
    for (TGR32_ShapeContureType type : {sctSolid, sctDouble, sctDashed}) {
        shape.SetContureType(type);
        TBitmap32 mask(48, 48, 0);
        shape.Build({0, 0, 48, 48});
        shape.DrawForFigureCut(mask, nullptr);
        EXPECT_EQ(mask.Pixel(24, 24), 0xFF007F00u) << type;
        // x = 1 and y = 46 fall inside the 2.88-pixel band along the edge. x = 5 is past it and
        // gets the fill.
        EXPECT_EQ(mask.Pixel(1, 24), 0xFFFF0000u) << type;
        EXPECT_EQ(mask.Pixel(24, 46), 0xFFFF0000u) << type;
        EXPECT_EQ(mask.Pixel(5, 24), 0xFF007F00u) << type;
    }

    // With the contour off, the whole rectangle takes the fill colour. Alpha is masked out of the
    // check.
    shape.SetContureEnable(false);
    TBitmap32 plain(48, 48, 0);
    shape.Build({0, 0, 48, 48});
    shape.DrawForFigureCut(plain, nullptr);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(plain.Pixel(x, y) & 0x00FFFFFF, 0x007F00u);
}

TEST(MultiShape, GoldenHandCutMask)
{
    TGR32_MultiShape shape;
    shape.CreateBuilder(QStringLiteral("TGR32_FigureCutShape"));
    shape.SetFillSolid(0xFF007F00);
    shape.SetContureColor(0xFFFF0000);
    shape.SetContureLength(1.5);
    TGR32_MultiShape::TPolygonList list;
    list.push_back(Polygon({{{0, 0}, {0, 40}, {20, 60}, {50, 40}, {60, 0}, {30, 15}}}));
    list.push_back(Polygon({{{70, 50}, {70, 70}, {90, 70}, {90, 50}}}));
    shape.ReplacePolygons(std::move(list));
    TBitmap32 mask(64, 48, 0);
    // The polygons' joint box is stretched onto (6, 6)–(58, 42), which leaves a margin inside the
    // 64 × 48 mask.
    shape.BuildForShapeMask_PolySels(QRect(6, 6, 52, 36));
    shape.DrawForShapeMask_PolySels(mask);
    EXPECT_TRUE(ImageMatchesGolden(mask.Image(), QStringLiteral("shape/HandCutMask")));
}
