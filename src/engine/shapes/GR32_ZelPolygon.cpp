/*
 * Builds, offsets and fills polygons of 16.16 fixed-point points. GrowOutline converts each
 * outline to doubles, drops repeated points, and writes the offset points back through
 * FloatToFixed. Path joins the outlines into one QPainterPath, and FillPolygons merges the paths
 * of several polygons and paints them anti-aliased with QPainter straight into the bitmap's image.
 * Clear and Grow leave a polygon with at least one outline, so Add always has one to append to.
 */
#include "GR32_ZelPolygon.h"

#include "TBitmap32.h"
#include "ZelValues.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

TFixed FloatToFixed(double AValue)
{
    const double scaled = AValue * FixedOne;
    // NaN is the only value unequal to itself; it maps to 0.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= double(INT32_MAX))
        return INT32_MAX;
    if (scaled <= double(INT32_MIN))
        return INT32_MIN;
    // Example: 1.5 scales to 98304 exactly.
    return TFixed(RoundHalfEven(scaled));
}

void TPolygon32::Clear()
{
    FPoints.clear();
    // One empty outline is kept so that Add and NewLine have a last outline to work on.
    FPoints.emplace_back();
}

void TPolygon32::NewLine()
{
    FPoints.emplace_back();
}

bool TPolygon32::Empty() const
{
    // Also true when there are no outlines at all.
    return std::all_of(FPoints.begin(), FPoints.end(), [](const TPolygonOutline& o) { return o.empty(); });
}

int TPolygon32::PointCount() const
{
    size_t n = 0;
    for (const TPolygonOutline& o : FPoints)
        n += o.size();
    return int(n);
}

bool TPolygon32::GetBounds(double& AMinX, double& AMinY, double& AMaxX, double& AMaxY) const
{
    // When this stays false, the four out parameters are left untouched.
    bool any = false;
    for (const TPolygonOutline& o : FPoints)
        for (const TFixedPoint& p : o) {
            const double x = FixedToFloat(p.X), y = FixedToFloat(p.Y);
            if (!any) {
                AMinX = AMaxX = x;
                AMinY = AMaxY = y;
                any = true;
            } else {
                AMinX = std::min(AMinX, x);
                AMaxX = std::max(AMaxX, x);
                AMinY = std::min(AMinY, y);
                AMaxY = std::max(AMaxY, y);
            }
        }
    return any;
}

std::unique_ptr<TPolygon32> TPolygon32::Grow(double ADelta, double AEdgeSharpness, bool AForceSharp) const
{
    auto result = std::make_unique<TPolygon32>();
    result->FClosed = FClosed;
    // The constructor's empty outline is dropped so that outlines growing to nothing leave no
    // gaps; one is put back below if nothing remains.
    result->FPoints.clear();
    for (const TPolygonOutline& o : FPoints) {
        TPolygonOutline grown = GrowOutline(o, FClosed, ADelta, AEdgeSharpness, AForceSharp);
        if (!grown.empty())
            result->FPoints.push_back(std::move(grown));
    }
    if (result->FPoints.empty())
        result->FPoints.emplace_back();
    return result;
}

QPainterPath TPolygon32::Path(Qt::FillRule ARule) const
{
    QPainterPath path;
    path.setFillRule(ARule);
    for (const TPolygonOutline& o : FPoints) {
        // Outlines of 0 or 1 points make no subpath; closeSubpath closes open outlines as well.
        if (o.size() < 2)
            continue;
        path.moveTo(FixedToFloat(o[0].X), FixedToFloat(o[0].Y));
        for (size_t i = 1; i < o.size(); ++i)
            path.lineTo(FixedToFloat(o[i].X), FixedToFloat(o[i].Y));
        path.closeSubpath();
    }
    return path;
}

namespace {

struct TVec {
    double X = 0;
    double Y = 0;
};

// The unit normal (dy, -dx) / length of the edge A → B.
TVec EdgeNormal(const TVec& A, const TVec& B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const double len = std::hypot(dx, dy);
    // The edge must have a length; GrowOutline removes repeated points before calling this.
    return {dy / len, -dx / len};
}

} // namespace

TPolygonOutline GrowOutline(const TPolygonOutline& AOutline, bool AClosed, double ADelta, double AEdgeSharpness,
                            bool AForceSharp)
{
    const double sharpness = std::clamp(AEdgeSharpness, 0.0, 0.99);
    // Guard: a zero-length edge has no normal. Repeated points (also a last point equal to the first of a closed
    // outline) are dropped first, so every edge below has a length and no normal divides by zero.
    std::vector<TVec> pts;
    pts.reserve(AOutline.size());
    for (const TFixedPoint& p : AOutline) {
        // The kept point converts back to the same fixed value, so only exact fixed-point repeats
        // are skipped.
        if (!pts.empty() && FloatToFixed(pts.back().X) == p.X && FloatToFixed(pts.back().Y) == p.Y)
            continue;
        pts.push_back({FixedToFloat(p.X), FixedToFloat(p.Y)});
    }
    if (AClosed)
        while (pts.size() > 1 && pts.back().X == pts.front().X && pts.back().Y == pts.front().Y)
            pts.pop_back();
    TPolygonOutline result;
    const size_t n = pts.size();
    if (n < 2)
        return result;
    result.reserve(n * 2);
    auto add = [&result](double AX, double AY) { result.push_back(FixedPoint(AX, AY)); };
    for (size_t i = 0; i < n; ++i) {
        const TVec& p = pts[i];
        const bool first = i == 0, last = i == n - 1;
        if (!AClosed && (first || last)) {
            const TVec e = first ? EdgeNormal(pts[0], pts[1]) : EdgeNormal(pts[n - 2], pts[n - 1]);
            add(p.X + ADelta * e.X, p.Y + ADelta * e.Y);
            continue;
        }
        // A closed outline wraps around: the first vertex's incoming edge starts at the last
        // point.
        const TVec& prev = pts[first ? n - 1 : i - 1];
        const TVec& next = pts[last ? 0 : i + 1];
        const TVec e1 = EdgeNormal(prev, p), e2 = EdgeNormal(p, next);
        const TVec s{e1.X + e2.X, e1.Y + e2.Y};
        // dot is 1 + cos of the angle between the normals. A straight run (e1 = e2) gives 2, so k
        // = ADelta / 2 and the point is P + ADelta·e1; a right angle with e1 = (1, 0), e2 = (0, 1)
        // gives 1 and the corner P + (ADelta, ADelta).
        const double dot = s.X * e1.X + s.Y * e1.Y;
        // Guard: at a 180° spike the two normals are opposite, (e1 + e2)·e1 is 0 and the mitre point lies at
        // infinity; the vertex is cut square with the two offset points instead, forced sharpness or not.
        const bool spike = std::fabs(dot) < 1e-9;
        // For a positive ADelta this asks dot > 1 − sharpness: with sharpness 0 the right angle
        // above (dot exactly 1) gets two points, and a sharpness of 0.5 mitres every vertex whose
        // normals are less than 120° apart.
        if (!spike && (AForceSharp || dot * ADelta > (1 - sharpness) * ADelta)) {
            const double k = ADelta / dot;
            add(p.X + s.X * k, p.Y + s.Y * k);
        } else {
            add(p.X + ADelta * e1.X, p.Y + ADelta * e1.Y);
            add(p.X + ADelta * e2.X, p.Y + ADelta * e2.Y);
        }
    }
    return result;
}

void FillPolygons(TBitmap32& ADest, const std::vector<const TPolygon32*>& APolygons, Qt::FillRule ARule,
                  TColor32 AColor, const QImage* APattern)
{
    // An empty image gets no painter.
    if (ADest.Empty())
        return;
    QPainterPath path;
    path.setFillRule(ARule);
    // Null entries are skipped.
    for (const TPolygon32* polygon : APolygons)
        if (polygon)
            path.addPath(polygon->Path(ARule));
    path.setFillRule(ARule);
    if (path.isEmpty())
        return;
    // The painter draws straight into the pixels with QPainter's default source-over composition
    // and finishes when it goes out of scope.
    QPainter painter(&ADest.Image());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // A null pattern image falls back to the solid colour.
    if (APattern && !APattern->isNull())
        painter.setBrush(QBrush(*APattern)); // tiled from the origin of the destination
    else
        painter.setBrush(QColor::fromRgba(AColor));
    painter.drawPath(path);
}

void FillPolygon(TBitmap32& ADest, const TPolygon32& APolygon, Qt::FillRule ARule, TColor32 AColor,
                 const QImage* APattern)
{
    // The braces build a one-element list.
    FillPolygons(ADest, {&APolygon}, ARule, AColor, APattern);
}
