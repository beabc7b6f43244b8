// Snapping of the layer frame to the page and to the other layers of the page.
#include "TGR32_TransformLayer.h"

#include "TGR32_BitmapHandle.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "ZelSurfaceGeometry.h"

#include <cmath>
#include <optional>

using namespace ZelSurface;

namespace {

// The nine snap points of a turned rectangle from its corners TL, TR, BR, BL: TL, top middle, TR, right middle,
// BR, bottom middle, BL, left middle, centre.
void NinePoints(const TFloatPoint (&C)[4], TFloatPoint (&P)[9])
{
    // Midpoint of two corners; it gives the four side middles and, on the TL–BR diagonal, the
    // centre, which is the centre of any parallelogram.
    const auto mid = [](const TFloatPoint& A, const TFloatPoint& B) {
        return TFloatPoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    };
    P[0] = C[0];
    P[1] = mid(C[0], C[1]);
    P[2] = C[1];
    P[3] = mid(C[1], C[2]);
    P[4] = C[2];
    P[5] = mid(C[2], C[3]);
    P[6] = C[3];
    P[7] = mid(C[3], C[0]);
    P[8] = mid(C[0], C[2]);
}

// Squared distance in double. Callers compare it with a squared reach, so no square root is taken.
// Example: (0,0) and (3,4) give 25.
double Dist2(const TFloatPoint& A, const TFloatPoint& B)
{
    const double dx = double(A.X) - B.X, dy = double(A.Y) - B.Y;
    return dx * dx + dy * dy;
}

// A line through a point with a unit direction.
struct TLine {
    TFloatPoint Origin;
    TFloatPoint Dir;
};

// Foot of the perpendicular from P on L. t is the dot product with Dir, so Dir must be of unit
// length. Example: origin (0,0), Dir (1,0) and P (3,4) give t = 3 and the point (3,0).
TFloatPoint ProjectOnto(const TLine& L, const TFloatPoint& P)
{
    const double t = (double(P.X) - L.Origin.X) * L.Dir.X + (double(P.Y) - L.Origin.Y) * L.Dir.Y;
    return {float(L.Origin.X + t * L.Dir.X), float(L.Origin.Y + t * L.Dir.Y)};
}

// Crossing of two lines by Cramer's rule. det is the cross product of the directions, and
// near-parallel lines (|det| < 1e-9) give no point. Example: A from (0,5) along (1,0) and B from
// (3,0) along (0,1) give det = 1, t = 3 and the point (3,5).
std::optional<TFloatPoint> Intersect(const TLine& A, const TLine& B)
{
    const double det = double(A.Dir.X) * B.Dir.Y - double(A.Dir.Y) * B.Dir.X;
    if (std::fabs(det) < 1e-9)
        return std::nullopt;
    const double t = ((double(B.Origin.X) - A.Origin.X) * B.Dir.Y - (double(B.Origin.Y) - A.Origin.Y) * B.Dir.X) / det;
    return TFloatPoint{float(A.Origin.X + t * A.Dir.X), float(A.Origin.Y + t * A.Dir.Y)};
}

// Moves all four edges by the same amount, so the width and height are kept.
void Shift(TFloatRect& R, double ADX, double ADY)
{
    R.Left = float(R.Left + ADX);
    R.Right = float(R.Right + ADX);
    R.Top = float(R.Top + ADY);
    R.Bottom = float(R.Bottom + ADY);
}

// The remainder of an angle modulo 90 degrees, truncating (x - 90 Trunc(x / 90)).
double Rem90(double AValue)
{
    // Truncation keeps the sign of the input, so the result lies strictly between -90 and 90: 95
    // gives 5, and -100 gives -10.
    return AValue - 90 * std::trunc(AValue / 90);
}

// The best snap of one orientation found so far.
struct TBest {
    double Dist2;
    TFloatPoint Point, Target;
    TLine Line;
    TGR32_CoreLayer* Layer = nullptr;
    bool Found = false;
    void Offer(double AD2, const TFloatPoint& AP, const TFloatPoint& AT, const TLine& AL, TGR32_CoreLayer* ALayer)
    {
        if (AD2 < Dist2) {
            Dist2 = AD2;
            Point = AP;
            Target = AT;
            Line = AL;
            Layer = ALayer;
            Found = true;
        }
    }
};

} // namespace

// Walks the active page's layers in collection order and skips the edited layer, deleted and
// hidden layers, and those IsMagnetCandidate rejects. With no active page the list is empty.
std::vector<TGR32_CoreLayer*> TGR32_TransformLayer::MagnetCandidates() const
{
    std::vector<TGR32_CoreLayer*> result;
    TGR32_CorePage* page = Project().ActivePage();
    if (!page)
        return result;
    TGR32_LayerCollection& layers = page->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        TGR32_CoreLayer* layer = layers.Items(i);
        if (layer != FLayer && !layer->Deleted() && layer->Visible() && IsMagnetCandidate(layer))
            result.push_back(layer);
    }
    return result;
}

// Snaps a moved rectangle AR in three stages, and the first stage that finds a snap ends the
// search: point to point, then the lines of candidate layers, then the page's lines. Only AR's
// position changes, never its size.
void TGR32_TransformLayer::MagnetMove(TFloatRect& AR)
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // FMagnetDistance is in viewport pixels, and dividing by the scale gives page units per axis.
    // The reach is compared as a squared length: a distance of 5 at scale 2 on both axes gives tx
    // = ty = 2.5 and tolerance = 12.5, about 3.5 page units.
    const double tx = FMagnetDistance / scale.X, ty = FMagnetDistance / scale.Y;
    const double tolerance = tx * tx + ty * ty;
    const QSizeF size = PageSize();
    const float pw = float(size.width()), ph = float(size.height());
    TFloatPoint corners[4], own[9];
    // The own corners come from AR turned by the frame's angle, in the TL, TR, BR, BL order that
    // NinePoints expects.
    FLayer->RecalculateBBCorners(AR, FAngle, corners);
    NinePoints(corners, own);
    const std::vector<TGR32_CoreLayer*> candidates = MagnetCandidates();
    // Stores a page point, converted to viewport coordinates, as the snap marker.
    const auto highlight = [&](const TFloatPoint& APage) {
        const QPointF v = PageToViewport(APage);
        FHighlightPoint = {float(v.x()), float(v.y())};
        FUseHighlightPoint = true;
    };

    // Points: the page first, then every candidate; the nearest pair within reach wins (the first of equals).
    {
        // The page is offered before any candidate, so it wins a tie. For each source, all 81
        // pairs of the frame's nine points and the source's nine points are compared.
        TBest best{tolerance, {}, {}, {}, nullptr, false};
        const TFloatPoint pageCorners[4] = {{0, 0}, {pw, 0}, {pw, ph}, {0, ph}};
        const auto offer = [&](const TFloatPoint(&C)[4], TGR32_CoreLayer* ALayer) {
            TFloatPoint other[9];
            NinePoints(C, other);
            for (const TFloatPoint& p : own)
                for (const TFloatPoint& q : other)
                    best.Offer(Dist2(p, q), p, q, {}, ALayer);
        };
        offer(pageCorners, nullptr);
        for (TGR32_CoreLayer* layer : candidates) {
            const TFloatPoint c[4] = {layer->LocationTLPoint(), layer->LocationTRPoint(), layer->LocationBRPoint(),
                                      layer->LocationBLPoint()};
            offer(c, layer);
        }
        if (best.Found) {
            // Moves AR by the gap between the matched points, so the frame's point lands exactly
            // on the target. Both guide lines through it are axis-aligned.
            Shift(AR, double(best.Target.X) - best.Point.X, double(best.Target.Y) - best.Point.Y);
            if (best.Layer)
                best.Layer->SetHighlight(best.Layer->Highlight() | hlContour);
            highlight(best.Target);
            FHighlightDir0 = {0, 1};
            FHighlightDir1 = {1, 0};
            FUseHighlightLine0 = FUseHighlightLine1 = true;
            return;
        }
    }

    // Lines of the candidate layers: centre lines always, edge lines of layers turned alike.
    TBest vertical{tolerance, {}, {}, {}, nullptr, false}, horizontal{tolerance, {}, {}, {}, nullptr, false};
    // Each candidate's centre lines, vertical and horizontal through the midpoint of its TL–BR
    // diagonal, are tested only against the frame's centre, own[8].
    for (TGR32_CoreLayer* layer : candidates) {
        const TFloatPoint c[4] = {layer->LocationTLPoint(), layer->LocationTRPoint(), layer->LocationBRPoint(),
                                  layer->LocationBLPoint()};
        const TFloatPoint centre{(c[0].X + c[2].X) / 2, (c[0].Y + c[2].Y) / 2};
        const TLine v{centre, {0, 1}}, h{centre, {1, 0}};
        vertical.Offer(Dist2(own[8], ProjectOnto(v, own[8])), own[8], ProjectOnto(v, own[8]), v, layer);
        horizontal.Offer(Dist2(own[8], ProjectOnto(h, own[8])), own[8], ProjectOnto(h, own[8]), h, layer);
        // Edge lines take part only when the candidate's angle differs from the frame's by a
        // multiple of 90 degrees, within 0.01. Example: candidate 30 with frame 120 gives
        // Rem90(-90) = 0, so the edges are used; with frame 45 it gives 15, and the edges are
        // skipped.
        const double turn = std::fabs(Rem90(double(layer->Angle()) - FAngle));
        if (turn > 0.01 && turn < 90 - 0.01)
            continue;
        for (int e = 0; e < 4; ++e) {
            const TFloatPoint& a = c[e];
            const TFloatPoint& b = c[(e + 1) % 4];
            const double len = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
            // An edge of zero length has no direction and is skipped.
            if (len <= 0)
                continue;
            const TLine line{a, {float((b.X - a.X) / len), float((b.Y - a.Y) / len)}};
            // An edge closer to horizontal competes with the horizontal lines, and any other edge
            // competes with the vertical ones, so each axis keeps its own best snap.
            TBest& target = std::fabs(line.Dir.X) >= std::fabs(line.Dir.Y) ? horizontal : vertical;
            for (const TFloatPoint& p : own)
                target.Offer(Dist2(p, ProjectOnto(line, p)), p, ProjectOnto(line, p), line, layer);
        }
    }
    if (vertical.Found || horizontal.Found) {
        // Both shifts come from points measured before either shift was applied. A turned edge's
        // shift can have both an x and a y part. A guide line is set only when the snap actually
        // moved the frame.
        for (TBest* best : {&vertical, &horizontal}) {
            if (!best->Found)
                continue;
            const double dx = double(best->Target.X) - best->Point.X, dy = double(best->Target.Y) - best->Point.Y;
            Shift(AR, dx, dy);
            best->Layer->SetHighlight(best->Layer->Highlight() | hlContour);
            if (dx != 0 || dy != 0) {
                (best == &vertical ? FHighlightDir0 : FHighlightDir1) = best->Line.Dir;
                (best == &vertical ? FUseHighlightLine0 : FUseHighlightLine1) = true;
            }
        }
        // The marker goes where the two snapped lines cross. With one line, or with parallel
        // lines, it goes to the vertical target if there is one, else to the horizontal target.
        std::optional<TFloatPoint> point;
        if (vertical.Found && horizontal.Found)
            point = Intersect(vertical.Line, horizontal.Line);
        highlight(point ? *point : vertical.Found ? vertical.Target : horizontal.Target);
        return;
    }

    // The page's edges and centre lines.
    const TLine pageLines[6] = {{{0, 0}, {1, 0}}, {{pw, 0}, {0, 1}},     {{0, ph}, {1, 0}},
                                {{0, 0}, {0, 1}}, {{pw / 2, 0}, {0, 1}}, {{0, ph / 2}, {1, 0}}};
    // The page's top, right, bottom and left edges and its two centre lines. vertical and
    // horizontal still hold the squared reach, because the line stage found nothing. Each page
    // line is axis-aligned, so each axis shifts only along itself.
    for (const TLine& line : pageLines) {
        TBest& target = line.Dir.X != 0 ? horizontal : vertical;
        for (const TFloatPoint& p : own)
            target.Offer(Dist2(p, ProjectOnto(line, p)), p, ProjectOnto(line, p), line, nullptr);
    }
    if (!vertical.Found && !horizontal.Found)
        return;
    if (vertical.Found) {
        Shift(AR, double(vertical.Target.X) - vertical.Point.X, 0);
        FHighlightDir0 = {0, 1};
        FUseHighlightLine0 = true;
    }
    if (horizontal.Found) {
        Shift(AR, 0, double(horizontal.Target.Y) - horizontal.Point.Y);
        FHighlightDir1 = {1, 0};
        FUseHighlightLine1 = true;
    }
    // When both axes snapped, the marker sits where the two page lines cross.
    if (vertical.Found && horizontal.Found)
        highlight({vertical.Target.X, horizontal.Target.Y});
    else
        highlight(vertical.Found ? vertical.Target : horizontal.Target);
}

// Snaps the bounding-box edges of a resized rectangle AR to the page box and the candidates'
// boxes. AR is then re-solved through ResizeByDragMode, so the drag mode's rule still holds. At
// most one x edge and one y edge snap.
void TGR32_TransformLayer::MagnetResize(TFloatRect& AR)
{
    TFloatPoint scale, shift;
    Viewport(scale, shift);
    // Here the reach is separate for each axis and not squared: an x edge snaps within tx page
    // units, and a y edge within ty.
    const double tx = FMagnetDistance / scale.X, ty = FMagnetDistance / scale.Y;
    const QSizeF size = PageSize();
    const TGR32_TransformLayerDragState dragged = FDragState;
    // FAlignedHandle is the handle the frame keeps in place. Its current page point comes from the
    // last handle placement and is known only for side and corner handles.
    const TGR32_TransformLayerDragState anchor = FAlignedHandle;
    // Where the anchor handle stands now (page): the frame keeps it there after this step.
    const std::optional<TFloatPoint> anchorAt =
        IsSizingState(anchor) ? std::optional<TFloatPoint>(ViewportToPage(ToQ(HandlePoint(anchor)))) : std::nullopt;

    // A handle's point of a rectangle (page, turned by the frame's angle).
    const auto handleOf = [&](const TFloatRect& R, TGR32_TransformLayerDragState AState) {
        // Finds the handle's point in the unturned rectangle, where tldsSizeTL and any other state
        // stay at (0,0), and turns it about the centre by FAngle. Example: w = 10, h = 4 and
        // tldsSizeBR at 90 degrees give lx = 5 and ly = 2, so the point is (centre x + 2, centre y
        // - 5).
        const float w = R.Width(), h = R.Height();
        float x = 0, y = 0;
        switch (AState) {
        case tldsSizeL: y = h / 2; break;
        case tldsSizeT: x = w / 2; break;
        case tldsSizeR:
            x = w;
            y = h / 2;
            break;
        case tldsSizeB:
            x = w / 2;
            y = h;
            break;
        case tldsSizeTR: x = w; break;
        case tldsSizeBL: y = h; break;
        case tldsSizeBR:
            x = w;
            y = h;
            break;
        default: break;
        }
        const double a = double(FAngle) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        const double lx = x - w / 2.0, ly = y - h / 2.0;
        return TFloatPoint{float(R.Left + w / 2.0 + lx * c + ly * s), float(R.Top + h / 2.0 - lx * s + ly * c)};
    };
    // The rectangle as the frame will show it: moved so that the anchor handle stays where it stands.
    const auto shown = [&](TFloatRect R) {
        // Without an anchor, the rectangle is taken as it stands.
        if (anchorAt) {
            const TFloatPoint p = handleOf(R, anchor);
            Shift(R, double(anchorAt->X) - p.X, double(anchorAt->Y) - p.Y);
        }
        return R;
    };
    const auto boxOf = [&](const TFloatRect& R) {
        TFloatPoint c[4];
        FLayer->RecalculateBBCorners(R, FAngle, c);
        // Axis-aligned bounding box of the turned corners, grown outward from the first corner.
        TFloatRect b{c[0].X, c[0].Y, c[0].X, c[0].Y};
        for (const TFloatPoint& p : c)
            b = {std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X), std::max(b.Bottom, p.Y)};
        return b;
    };

    const TFloatRect box = boxOf(shown(AR));
    // The box edges that move with the dragged handle.
    const TFloatPoint hp = handleOf(shown(AR), dragged);
    const auto on = [](float A, float B) { return std::fabs(A - B) < 0.001f; };
    // A box edge counts as moving when the dragged handle's point lies on it within 0.001.
    bool movL = on(hp.X, box.Left), movR = on(hp.X, box.Right), movT = on(hp.Y, box.Top), movB = on(hp.Y, box.Bottom);
    const bool corner = dragged >= tldsSizeTL;
    // At any angle that is not a multiple of 90, a side handle's middle lies inside the box, not
    // on its edges.
    if (!corner && !movL && !movR && !movT && !movB) {
        // A side on no edge of the box moves the edges of its two neighbouring corners.
        static const TGR32_TransformLayerDragState neighbours[4][2] = {
            {tldsSizeTL, tldsSizeBL}, {tldsSizeTL, tldsSizeTR}, {tldsSizeTR, tldsSizeBR}, {tldsSizeBL, tldsSizeBR}};
        // The index works because tldsSizeL, T, R and B are consecutive: L uses TL and BL, T uses
        // TL and TR, R uses TR and BR, and B uses BL and BR.
        for (TGR32_TransformLayerDragState n : neighbours[dragged - tldsSizeL]) {
            const TFloatPoint p = handleOf(shown(AR), n);
            movL |= on(p.X, box.Left);
            movR |= on(p.X, box.Right);
            movT |= on(p.Y, box.Top);
            movB |= on(p.Y, box.Bottom);
        }
    } else if (corner && int(movL) + int(movR) + int(movT) + int(movB) == 1) {
        if (movL || movR)
            movT = movB = true;
        else
            movL = movR = true;
    }

    std::optional<float> snapLeft, snapRight, snapTop, snapBottom;
    // The page box comes first, then each candidate's BoundSize in collection order. The first box
    // that snaps an axis settles that axis.
    std::vector<std::pair<TFloatRect, TGR32_CoreLayer*>> boxes{
        {{0, 0, float(size.width()), float(size.height())}, nullptr}};
    for (TGR32_CoreLayer* layer : MagnetCandidates())
        boxes.emplace_back(layer->BoundSize(), layer);
    bool snappedX = false, snappedY = false;
    for (const auto& [b, layer] : boxes) {
        if (snappedX && snappedY)
            break;
        const float lines[2][3] = {{b.Left, (b.Left + b.Right) / 2, b.Right},
                                   {b.Top, (b.Top + b.Bottom) / 2, b.Bottom}};
        // Takes the first of the near, centre and far lines that is within reach, in that order,
        // not the nearest one.
        const auto first = [&](float AEdge, int AAxis, double AReach) -> std::optional<float> {
            for (float line : lines[AAxis])
                if (std::fabs(AEdge - line) <= AReach)
                    return line;
            return std::nullopt;
        };
        const auto mark = [&] {
            if (layer)
                layer->SetHighlight(layer->Highlight() | hlContour);
        };
        bool hit = false;
        // Left is tried before right, and top before bottom. If no line is within reach, the
        // assignment sets the optional back to empty.
        if (!snappedX && movL && (snapLeft = first(box.Left, 0, tx)))
            snappedX = hit = true;
        if (!snappedX && movR && (snapRight = first(box.Right, 0, tx)))
            snappedX = hit = true;
        if (!snappedY && movT && (snapTop = first(box.Top, 1, ty)))
            snappedY = hit = true;
        if (!snappedY && movB && (snapBottom = first(box.Bottom, 1, ty)))
            snappedY = hit = true;
        if (hit)
            mark();
        // If the box's width is within tx of another box's width, the moving edge is placed so
        // that the widths match exactly. Example: box 100 wide, other box 102, left edge moving:
        // left = right - 102.
        if (FMagnetBySizeEnabled) {
            if (!snappedX && (movL || movR) && std::fabs(box.Width() - b.Width()) < tx) {
                if (movL)
                    snapLeft = box.Right - b.Width();
                else
                    snapRight = box.Left + b.Width();
                snappedX = true;
                mark();
            }
            if (!snappedY && (movT || movB) && std::fabs(box.Height() - b.Height()) < ty) {
                if (movT)
                    snapTop = box.Bottom - b.Height();
                else
                    snapBottom = box.Top + b.Height();
                snappedY = true;
                mark();
            }
        }
    }
    // If nothing snapped, AR and the highlights are left as they are.
    if (!snappedX && !snappedY)
        return;

    // Re-solves the rectangle for each snapped edge: an extra step of the drag mode's own rule along the handle's
    // axis, found from two trial steps (the box edge is linear in the step while no side turns over).
    const auto solve = [&](float ATarget, int AEdge) {
        const bool xAxisStep = dragged == tldsSizeL || dragged == tldsSizeR || (corner && (AEdge == 0 || AEdge == 2));
        const auto edgeAfter = [&](float AStep) {
            TFloatRect r = AR;
            // ResizeByDragMode may change FAlignedHandle, but the trial steps must not, so the
            // value is saved and put back.
            const TGR32_TransformLayerDragState keep = FAlignedHandle;
            ResizeByDragMode(xAxisStep ? TFloatPoint{AStep, 0} : TFloatPoint{0, AStep}, r);
            FAlignedHandle = keep;
            const TFloatRect b = boxOf(shown(r));
            const float edges[4] = {b.Left, b.Top, b.Right, b.Bottom};
            return std::pair<float, TFloatRect>{edges[AEdge], r};
        };
        const float e0 = edgeAfter(0).first, e1 = edgeAfter(1).first;
        if (std::fabs(e1 - e0) < 1e-6f)
            return;
        // Linear solve from the two trial steps. Example: e0 = 100, e1 = 102 and target 105 give a
        // step of 2.5. A flat edge (e1 equal to e0) leaves AR alone, and a non-finite result is
        // dropped.
        const float step = (ATarget - e0) / (e1 - e0);
        const TFloatRect r = edgeAfter(step).second;
        if (Finite(r))
            AR = r;
    };
    // In tldmNone the snapped edges are not re-solved, so AR keeps what the step gave it and only
    // the markers below show the snap.
    if (FDragMode != tldmNone) {
        if (snapLeft)
            solve(*snapLeft, 0);
        else if (snapRight)
            solve(*snapRight, 2);
        if (snapTop)
            solve(*snapTop, 1);
        else if (snapBottom)
            solve(*snapBottom, 3);
    }

    // After the solve, each candidate box whose width or height is within 1 of the frame's box
    // gets a width or height mark, and the edited layer gets the same mark.
    if (FMagnetBySizeEnabled) {
        const TFloatRect now = boxOf(shown(AR));
        bool sameWidth = false, sameHeight = false;
        for (const auto& [b, layer] : boxes) {
            if (!layer)
                continue;
            if (std::fabs(b.Width() - now.Width()) <= 1) {
                layer->SetHighlight(layer->Highlight() | hlContour | hlWidth);
                sameWidth = true;
            }
            if (std::fabs(b.Height() - now.Height()) <= 1) {
                layer->SetHighlight(layer->Highlight() | hlContour | hlHeight);
                sameHeight = true;
            }
        }
        if (sameWidth)
            FLayer->SetHighlight(FLayer->Highlight() | hlWidth);
        if (sameHeight)
            FLayer->SetHighlight(FLayer->Highlight() | hlHeight);
    }
    // The marker sits on the dragged handle where the frame will show it, with one axis-aligned
    // guide line for each snapped axis.
    const QPointF v = PageToViewport(handleOf(shown(AR), dragged));
    FHighlightPoint = {float(v.x()), float(v.y())};
    FUseHighlightPoint = true;
    if (snappedX) {
        FHighlightDir0 = {0, 1};
        FUseHighlightLine0 = true;
    }
    if (snappedY) {
        FHighlightDir1 = {1, 0};
        FUseHighlightLine1 = true;
    }
}

// Returns AAngle snapped in one of two ways. First it tries to match, modulo 90, the first
// candidate within 5 degrees. Failing that, it tries a multiple of 45 from 0 to 315 within 5
// degrees. Otherwise AAngle is returned unchanged.
float TGR32_TransformLayer::MagnetAngle(float AAngle)
{
    double n = AAngle;
    bool snapped = false;
    for (TGR32_CoreLayer* layer : MagnetCandidates()) {
        // Compares remainders modulo 90, so n moves to the candidate's remainder. Example:
        // candidate 30 and n = 122 give d = 30 - 32 = -2, so n becomes 120. The first candidate in
        // collection order within reach wins, not the nearest one.
        const double d = Rem90(layer->Angle()) - Rem90(n);
        if (d > -5 && d < 5) {
            n += d;
            if (TGR32_CorePage* page = Project().ActivePage()) {
                TGR32_LayerCollection& layers = page->Layers();
                for (int i = 0; i < layers.Count(); ++i) {
                    TGR32_CoreLayer* other = layers.Items(i);
                    // Each other visible layer now aligned with n modulo 90, within 0.01, gets
                    // hlContour as its whole highlight value, not added to its existing value.
                    if (other != FLayer && other->Visible() && !other->Deleted() &&
                        std::fabs(Rem90(double(other->Angle()) - n)) < 0.01)
                        other->SetHighlight(hlContour);
                }
            }
            snapped = true;
            break;
        }
    }
    // Example: 47 becomes 45, since only one multiple of 45 can lie within 5 degrees.
    if (!snapped)
        for (int k = 0; k < 8; ++k)
            if (std::fabs(n - 45.0 * k) < 5) {
                n = 45.0 * k;
                snapped = true;
                break;
            }
    if (snapped) {
        // The marker sits at the frame's centre, with guide lines along the snapped angle's turned
        // axes, (cos, -sin) and (sin, cos).
        const QPointF v = PageToViewport(FPosition.Center());
        FHighlightPoint = {float(v.x()), float(v.y())};
        FUseHighlightPoint = true;
        const double a = n * M_PI / 180.0;
        FHighlightDir0 = {float(std::cos(a)), float(-std::sin(a))};
        FHighlightDir1 = {float(std::sin(a)), float(std::cos(a))};
        FUseHighlightLine0 = FUseHighlightLine1 = true;
    }
    return float(n);
}
