/*
 * Keeps an outline shape's hand-cut polygons and moves them to and from a little-endian snapshot:
 * raw bytes, a stream, or hexadecimal text split over several tags. ReplacePolygons records a
 * before and an after snapshot as one history step, and OnHistoryEvent loads the matching snapshot
 * back on undo or redo. BuildForShapeMask_PolySels must run before DrawForShapeMask_PolySels: it
 * fills FPolygonsDrawed, which the latter copies into FDrawed one at a time and passes to
 * DrawForFigureCut. While tags load, FPolygonsStringStream gathers the chunk tags between a
 * "Polygons" tag and "Polygons_End".
 */
#include "TGR32_MultiShape.h"

#include "EGR32_ZelException.h"
#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_ShapeBuilders.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

const QString ImageWidthName = QStringLiteral("ImageWidth");
const QString ImageHeightName = QStringLiteral("ImageHeight");
const QString PolygonsName = QStringLiteral("Polygons");
const QString PolygonsChunkPrefix = QStringLiteral("Polygons_");
const QString PolygonsEndName = QStringLiteral("Polygons_End");

// Every snapshot field is written as four little-endian bytes; for example, 1 becomes 01 00 00 00.
void PutInt(QByteArray& ABytes, int32_t AValue)
{
    char b[4];
    qToLittleEndian<int32_t>(AValue, b);
    ABytes.append(b, 4);
}

// Reads the snapshot's signed 32-bit values one by one, never past its end.
class TSnapshotReader
{
public:
    explicit TSnapshotReader(const QByteArray& ABytes) : FBytes(ABytes) {}
    bool Read(int32_t& AValue)
    {
        if (Left() < 4)
            return false;
        AValue = qFromLittleEndian<int32_t>(FBytes.constData() + FPos);
        FPos += 4;
        return true;
    }
    // A count of items of AItemSize bytes each: refused when negative or when the bytes left cannot hold them.
    bool ReadCount(int32_t& ACount, int64_t AItemSize)
    {
        // The product is taken in 64 bits, so a count near 2^31 times 8 cannot wrap. For example,
        // 3 points of 8 bytes need 24 bytes left.
        return Read(ACount) && ACount >= 0 && int64_t(ACount) * AItemSize <= Left();
    }
    int64_t Left() const { return int64_t(FBytes.size()) - FPos; }

private:
    const QByteArray& FBytes;
    int64_t FPos = 0;
};

// Gives the value of one hexadecimal character in either case, or -1 for anything else;
// LoadFromStringStream treats -1 as a bad pair.
int HexDigit(QChar AChar)
{
    const char16_t c = AChar.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

TGR32_MultiShape::TGR32_MultiShape(TGR32_History* AHistory) : TGR32_Shape(AHistory) {}

TGR32_MultiShape::~TGR32_MultiShape()
{
    // Steps that refer to the snapshots share them; the shape's own references go with it.
    if (History())
        History()->Clear(this);
}

void TGR32_MultiShape::Assign(const TGR32_Shape* ASource)
{
    TGR32_Shape::Assign(ASource);
    // Copying from itself is skipped, because ClearPolygons would empty the very list being
    // copied. Each polygon is deep-copied, so the two shapes share none.
    if (const auto* source = dynamic_cast<const TGR32_MultiShape*>(ASource); source && source != this) {
        ClearPolygons();
        for (const auto& polygon : source->FPolygons)
            FPolygons.push_back(std::make_unique<TPolygon32>(*polygon));
    }
}

void TGR32_MultiShape::ClearPolygons()
{
    FPolygons.clear();
    FContures.clear();
}

void TGR32_MultiShape::ReplacePolygons(TPolygonList APolygons)
{
    // The before snapshot must be taken before the move and the after snapshot after it. Both
    // include the image size, so undo restores that as well.
    auto before = std::make_shared<QByteArray>(SaveToBytes());
    FPolygons = std::move(APolygons);
    auto after = std::make_shared<QByteArray>(SaveToBytes());
    // Both snapshots are held here as well as by the step, so HistoryMemoryStreamCount grows by
    // two on each call, even when no step is recorded.
    FHistoryMemoryStreams.push_back(before);
    FHistoryMemoryStreams.push_back(after);
    // Without a history, or when BeginChange refuses, the polygons are still replaced but nothing
    // can undo the change.
    if (TGR32_History* history = History();
        history && history->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_MultiShape::OnHistoryEvent>(this))) {
        history->SetValue(HistoryKey(PolygonsName), TGR32_HistoryRef::Owned(after), TGR32_HistoryRef::Owned(before));
        history->EndChange(true);
    }
    // Listeners are notified in every case, after the step is closed.
    DoOnRebuild();
}

void TGR32_MultiShape::OnHistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                      TGR32_HistoryNoteMode AMode)
{
    // Only undo and redo of this shape's own steps restore anything; destroy and any other mode
    // are ignored.
    if (ATarget != this || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    RestoreShapeValues(ANote);
    TGR32_HistoryRef snapshot;
    // If the note lacks the polygon key, or its value is not a byte array, the polygons stay as
    // they are; the rebuild still fires.
    if (ANote.GetValue(HistoryKey(PolygonsName), snapshot))
        if (const QByteArray* bytes = snapshot.As<QByteArray>())
            LoadFromBytes(*bytes);
    DoOnRebuild();
}

// --- Snapshots ---

QByteArray TGR32_MultiShape::SaveToBytes() const
{
    // For example, one polygon with one outline of two points is stored as width, height, 1, 1, 2,
    // X0, Y0, X1, Y1: nine values, 36 bytes.
    QByteArray bytes;
    PutInt(bytes, FImageWidth);
    PutInt(bytes, FImageHeight);
    PutInt(bytes, int32_t(FPolygons.size()));
    for (const auto& polygon : FPolygons) {
        PutInt(bytes, polygon->OutlineCount());
        for (const TPolygonOutline& outline : polygon->Points()) {
            PutInt(bytes, int32_t(outline.size()));
            for (const TFixedPoint& p : outline) {
                PutInt(bytes, p.X);
                PutInt(bytes, p.Y);
            }
        }
    }
    return bytes;
}

bool TGR32_MultiShape::LoadFromBytes(const QByteArray& ABytes)
{
    // Clearing first means any early false return leaves no polygons, while the image size keeps
    // its old value.
    ClearPolygons();
    // Guard: a snapshot comes from files too. Every count is checked against the bytes left before anything is
    // allocated for it, so a negative, huge or truncated count is refused; a refused snapshot leaves no polygons.
    TSnapshotReader reader(ABytes);
    int32_t width = 0, height = 0, polygonCount = 0;
    // Each count is checked against the smallest size one item can take: a polygon or an outline
    // needs at least its own 4-byte count, and a point needs 8 bytes.
    if (!reader.Read(width) || !reader.Read(height) || !reader.ReadCount(polygonCount, 4))
        return false;
    TPolygonList polygons;
    polygons.reserve(size_t(polygonCount));
    for (int32_t i = 0; i < polygonCount; ++i) {
        auto polygon = std::make_unique<TPolygon32>();
        // The outline list is emptied so that the polygon holds only the outlines read below.
        polygon->Points().clear();
        int32_t outlineCount = 0;
        if (!reader.ReadCount(outlineCount, 4))
            return false;
        for (int32_t j = 0; j < outlineCount; ++j) {
            int32_t pointCount = 0;
            if (!reader.ReadCount(pointCount, 8))
                return false;
            // The outline is sized up front; ReadCount has already shown that the bytes for all
            // its points are present.
            TPolygonOutline outline(static_cast<size_t>(pointCount));
            for (TFixedPoint& p : outline)
                if (!reader.Read(p.X) || !reader.Read(p.Y))
                    return false;
            polygon->Points().push_back(std::move(outline));
        }
        polygons.push_back(std::move(polygon));
    }
    // The shape's fields change only after the whole snapshot has been read.
    FImageWidth = width;
    FImageHeight = height;
    FPolygons = std::move(polygons);
    return true;
}

void TGR32_MultiShape::SaveToStream(QIODevice& AStream) const
{
    AStream.write(SaveToBytes());
}

bool TGR32_MultiShape::LoadFromStream(QIODevice& AStream)
{
    AStream.seek(0);
    return LoadFromBytes(AStream.readAll());
}

void TGR32_MultiShape::SaveToStringStream(QString& AText) const
{
    // toHex gives two digits per byte, so bytes 0A 1F become "0A1F".
    AText += QString::fromLatin1(SaveToBytes().toHex().toUpper());
}

bool TGR32_MultiShape::LoadFromStringStream(const QString& AText)
{
    // An odd last character is dropped: "0A1" reads as one byte.
    const qsizetype count = AText.size() / 2;
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const int hi = HexDigit(AText[2 * i]), lo = HexDigit(AText[2 * i + 1]);
        // The polygons are cleared before the exception is raised, so a bad text leaves no
        // polygons behind.
        if (hi < 0 || lo < 0) {
            ClearPolygons();
            throw EGR32_ZelException(QStringLiteral("'%1' is not a valid hexadecimal byte").arg(AText.mid(2 * i, 2)));
        }
        bytes[i] = char(hi << 4 | lo);
    }
    return LoadFromBytes(bytes);
}

// --- Tags ---

void TGR32_MultiShape::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_Shape::SaveSonTagsUnknown(AParent);
    AParent->AddInt(ImageWidthName, FImageWidth);
    AParent->AddInt(ImageHeightName, FImageHeight);
    // The empty "Polygons" tag comes first; on load it opens the collection that the chunk tags
    // append to.
    AParent->AddString(PolygonsName, QString());
    QString text;
    SaveToStringStream(text);
    qsizetype pos = 0;
    int number = 1;
    // Chunks are cut while more than PolygonsChunk characters remain, so the end tag takes the
    // last 1 to 10,000 characters. For example, 25,000 characters give Polygons_1, Polygons_2 and
    // an end tag of 5,000.
    while (text.size() - pos > PolygonsChunk) {
        AParent->AddString(PolygonsChunkPrefix + QString::number(number++), text.mid(pos, PolygonsChunk));
        pos += PolygonsChunk;
    }
    AParent->AddString(PolygonsEndName, text.mid(pos));
}

void TGR32_MultiShape::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    TGR32_Shape::LoadSonTagsUnknown(ATag);
    const QString& name = ATag->Name();
    if (name == ImageWidthName) {
        // Casting through uint32_t keeps the low 32 bits of the tag's value, so 4294967295 reads
        // back as -1.
        FImageWidth = int32_t(uint32_t(ATag->AsInt(FImageWidth)));
    } else if (name == ImageHeightName) {
        FImageHeight = int32_t(uint32_t(ATag->AsInt(FImageHeight)));
    } else if (name == PolygonsName) {
        FPolygonsStringStream = QString();
    } else if (name.contains(PolygonsChunkPrefix)) {
        // The optional is empty until a "Polygons" tag arrives and empty again after the end tag,
        // so chunks after the end are dropped as well.
        if (!FPolygonsStringStream)
            return; // text before any "Polygons" tag is ignored
        *FPolygonsStringStream += ATag->Value();
        if (name == PolygonsEndName) {
            // The text is moved out and the collection closed before parsing, so an exception from
            // LoadFromStringStream leaves no half-filled collection.
            const QString text = std::move(*FPolygonsStringStream);
            FPolygonsStringStream.reset();
            LoadFromStringStream(text);
        }
    }
}

// --- Masks ---

void TGR32_MultiShape::BuildForShapeMask_PolySels(const QRect& ARect)
{
    // One pass over every point of every outline gives the joint bounding box of all polygons, in
    // float units.
    double minX = 2147483648.0, minY = 2147483648.0, maxX = -1, maxY = -1;
    for (const auto& polygon : FPolygons)
        for (const TPolygonOutline& outline : polygon->Points())
            for (const TFixedPoint& p : outline) {
                const double x = FixedToFloat(p.X), y = FixedToFloat(p.Y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Old fitted polygons are dropped before the guard, so a degenerate input clears them too.
    FPolygonsDrawed.clear();
    // Guard: polygons whose joint box has no width or no height (or no points at all) cannot be stretched onto
    // the rectangle; they give no fitted polygons, so the mask stays empty.
    if (!(maxX - minX > 0) || !(maxY - minY > 0))
        return;
    const double left = ARect.left(), top = ARect.top();
    const double right = double(ARect.left()) + ARect.width(), bottom = double(ARect.top()) + ARect.height();
    // This is the thinning step d. For a 500 by 500 rectangle, (500 + 500) × 8 / 1000 = 8, so a
    // point closer than 8 in both axes to the last kept point is skipped.
    const double d = (std::fabs(right - left) + std::fabs(bottom - top)) * 8 / 1000;
    for (const auto& polygon : FPolygons) {
        auto fitted = std::make_unique<TPolygon32>();
        const auto& outlines = polygon->Points();
        for (size_t o = 0; o < outlines.size(); ++o) {
            double lastX = 0, lastY = 0;
            bool first = true;
            for (const TFixedPoint& p : outlines[o]) {
                const double x = (FixedToFloat(p.X) - minX) * (right - left) / (maxX - minX) + left;
                const double y = (FixedToFloat(p.Y) - minY) * (bottom - top) / (maxY - minY) + top;
                if (first || std::fabs(x - lastX) >= d || std::fabs(y - lastY) >= d) {
                    fitted->AddFloat(x, y);
                    lastX = x;
                    lastY = y;
                    first = false;
                }
            }
            // NewLine separates outlines and is not called after the last one, so no empty
            // trailing outline is added.
            if (o + 1 < outlines.size())
                fitted->NewLine();
        }
        FPolygonsDrawed.push_back(std::move(fitted));
    }
}

void TGR32_MultiShape::DrawForShapeMask_PolySels(TBitmap32& ABmp)
{
    for (const auto& fitted : FPolygonsDrawed) {
        *FDrawed = *fitted;
        // The contour width is ContureLength × (|width| + 2 × |height|) / 100. For example, length
        // 2 on a 300 by 200 bitmap gives 2 × 700 / 100 = 14.
        const float x = ContureLength() * float((std::abs(ABmp.Width()) + 2.0 * std::abs(ABmp.Height())) / 100);
        FConture.reset();
        std::unique_ptr<TPolygon32> second;
        if (ContureEnable()) {
            // This makes an outer band grown by x and an inner band grown by -x. With the contour
            // off, FConture stays reset and DrawForFigureCut draws only the fill.
            FConture = FDrawed->Grow(x, 0.99, true);
            second = FDrawed->Grow(-x, 0, true);
        }
        DrawForFigureCut(ABmp, second.get());
    }
}

void TGR32_MultiShape::DrawForFigureCut(TBitmap32& ABuffer, const TPolygon32* AContureSecond)
{
    if (ABuffer.Empty())
        return;
    const TFloatRect bounds{0, 0, float(ABuffer.Width()), float(ABuffer.Height())};
    // Only a closed outline is filled; the solid fill mode uses the winding rule and the other
    // modes use even-odd.
    if (FDrawed->Closed()) {
        QImage pattern;
        const bool hasPattern = MakeFillPattern(ABuffer, bounds, pattern);
        const Qt::FillRule rule = FillMode() == sfmSolid ? Qt::WindingFill : Qt::OddEvenFill;
        FillPolygon(ABuffer, *FDrawed, rule, FillSolid(), hasPattern ? &pattern : nullptr);
    }
    // Guard: without a built contour there is nothing to draw for it.
    if (!ContureEnable() || !FConture)
        return;
    // The contour is painted on a cleared copy of the buffer first and merged afterwards.
    TBitmap32 conture(ABuffer); // the buffer's size and resampling settings
    conture.Clear(0);
    TPolygon32 first;
    if (!IsFigureCut() && ContureType() == sctDashed) {
        // The mask marks the inside up to the inner outline Grow(w) whatever the contour type; the first outline
        // of a dashed contour is only its first dash, so the inner outline is made here.
        first.Points().front() = GrowOutline(FDrawed->Points().front(), true, ContureWidth(bounds), 1, false);
    } else if (!FConture->Points().empty()) {
        first.Points().front() = FConture->Points().front();
    }
    TPolygon32 second;
    if (AContureSecond && !AContureSecond->Points().empty())
        second.Points().front() = AContureSecond->Points().front();
    FillPolygons(conture, {&first, &second}, Qt::WindingFill, ContureColor());

    const int w = ABuffer.Width(), h = ABuffer.Height();
    // For a figure cut, contour pixels land only where the buffer is fully zero, so the pixels
    // already there win.
    if (IsFigureCut()) {
        for (int y = 0; y < h; ++y) {
            TColor32* dst = ABuffer.ScanLine(y);
            const TColor32* src = conture.ScanLine(y);
            for (int x = 0; x < w; ++x)
                if (src[x] != 0 && dst[x] == 0)
                    dst[x] = src[x];
        }
        return;
    }
    // Where the buffer has a pixel, a pixel the contour pass also painted takes the fill colour
    // with the contour's alpha, and any other pixel takes the contour colour with the buffer's
    // alpha. Where the buffer is zero, the contour pass's pixel stays as painted.
    const TColor32 fillRgb = FillSolid() & 0x00FFFFFF, contureRgb = ContureColor() & 0x00FFFFFF;
    for (int y = 0; y < h; ++y) {
        const TColor32* dst = ABuffer.ScanLine(y);
        TColor32* src = conture.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (dst[x] == 0)
                continue;
            src[x] = src[x] != 0 ? (src[x] & 0xFF000000) | fillRgb : (dst[x] & 0xFF000000) | contureRgb;
        }
    }
    // The merged bitmap then replaces the buffer row by row, including the pixels the buffer had
    // empty.
    for (int y = 0; y < h; ++y)
        std::copy_n(conture.ScanLine(y), w, ABuffer.ScanLine(y));
}

void TGR32_MultiShape::Draw(TBitmap32& ABuffer, const TFloatRect& ARect)
{
    // A zero image size falls back to the buffer's size. For example, an image 1000 wide drawn
    // into a rectangle 500 wide scales X by 0.5.
    const double w = FImageWidth != 0 ? FImageWidth : ABuffer.Width();
    const double h = FImageHeight != 0 ? FImageHeight : ABuffer.Height();
    // A non-positive size leaves nothing to scale against, so the base drawing runs unscaled.
    if (!(w > 0) || !(h > 0)) {
        TGR32_Shape::Draw(ABuffer, ARect);
        return;
    }
    const double sx = (double(ARect.Right) - ARect.Left) / w, sy = (double(ARect.Bottom) - ARect.Top) / h;
    // A scaled copy is drawn, and FDrawed itself stays unscaled.
    TPolygon32 scaled(*FDrawed);
    for (TPolygonOutline& outline : scaled.Points())
        for (TFixedPoint& p : outline)
            p = FixedPoint(FixedToFloat(p.X) * sx, FixedToFloat(p.Y) * sy);
    DrawOutline(ABuffer, ARect, scaled);
}
