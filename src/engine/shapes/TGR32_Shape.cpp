/*
 * Holds a shape's parameters (builder, rotation, fill and contour), turns the builder's raw
 * outline into the drawn outline and its contour, fills both into a bitmap, and saves and loads
 * them as tags. Each setter that changes a value hands the old and new values to the history, and
 * HistoryEvent reads them back on undo or redo. Builders, the gradient and the texture call
 * DoOnRebuild when they change, and FRebuildEnable holds these calls back during Assign and
 * LoadSonTags. Build must run before Draw: it fills FDrawed from FPolygon's first outline and,
 * with the contour on, fills FConture. Builders live in FBuilders and stay there after another
 * becomes current, since history steps refer to them by pointer.
 */
#include "TGR32_Shape.h"

#include "EGR32_ZelTooLarge.h"
#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_ShapeBuilders.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString BuilderName = QStringLiteral("Builder");
const QString CoreAngleName = QStringLiteral("CoreAngle");
const QString FillModeName = QStringLiteral("FillMode");
const QString FillSolidName = QStringLiteral("FillSolid");
const QString FillGradientName = QStringLiteral("FillGradient");
const QString FillTextureName = QStringLiteral("FillTexture");
const QString ContureEnableName = QStringLiteral("ContureEnable");
const QString ContureTypeName = QStringLiteral("ContureType");
const QString ContureLengthName = QStringLiteral("ContureLength");
const QString ContureColorName = QStringLiteral("ContureColor");
// Pixel coordinates of a shape are kept within this: a file may scale a shape to any size.
constexpr int64_t CoordinateLimit = 1000000;

struct TVec {
    double X = 0;
    double Y = 0;
};

// Returns the unit normal of edge A→B, which is the edge direction turned a quarter turn. For
// example, A (0,0) and B (2,0) give (0,-1). Equal points would divide by zero, which is why
// AddDashBand drops repeated points.
TVec Normal(const TVec& A, const TVec& B)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y, len = std::hypot(dx, dy);
    return {dy / len, -dx / len};
}

// One dash (at least two distinct points) closed into a band: the points, then the same points moved by AW along
// the edge normals in reverse order.
void AddDashBand(TPolygon32& AResult, const std::vector<TVec>& ADash, double AW)
{
    std::vector<TVec> pts;
    for (const TVec& p : ADash)
        if (pts.empty() || pts.back().X != p.X || pts.back().Y != p.Y)
            pts.push_back(p);
    if (pts.size() < 2)
        return;
    // Each band after the first starts a new outline, while the first band fills the initial
    // outline if that is still empty.
    if (!AResult.Points().back().empty())
        AResult.NewLine();
    for (const TVec& p : pts)
        AResult.AddFloat(p.X, p.Y);
    std::vector<TVec> moved;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        if (i == 0 || i == n - 1) {
            const TVec e = i == 0 ? Normal(pts[0], pts[1]) : Normal(pts[n - 2], pts[n - 1]);
            moved.push_back({pts[i].X + AW * e.X, pts[i].Y + AW * e.Y});
            continue;
        }
        const TVec e1 = Normal(pts[i - 1], pts[i]), e2 = Normal(pts[i], pts[i + 1]);
        // c is 1 plus the cosine between the two normals: 2 for a straight run and near 0 for a
        // reversal. The mitre offset (e1 + e2)·AW/c lies at distance AW from both edges; a right
        // angle gives c = 1.
        const double c = 1 + e1.X * e2.X + e1.Y * e2.Y;
        // The mitre is used only when this test passes; otherwise the corner gets two points, each
        // moved along one edge's normal.
        if (AW * c > 0.01 * AW) {
            moved.push_back({pts[i].X + (e1.X + e2.X) * AW / c, pts[i].Y + (e1.Y + e2.Y) * AW / c});
        } else {
            moved.push_back({pts[i].X + AW * e1.X, pts[i].Y + AW * e1.Y});
            moved.push_back({pts[i].X + AW * e2.X, pts[i].Y + AW * e2.Y});
        }
    }
    // The moved points are added in reverse, so the ring runs out along the dash and back along
    // its offset copy.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        AResult.AddFloat(it->X, it->Y);
}

} // namespace

// Cuts the closed outline into alternating dashes and gaps, each |AW| long measured along the
// edges, and turns each dash into a band of width AW. For example, a 10 by 10 square with AW = 4
// has perimeter 40, and its dashes cover 0–4, 8–12, 16–20, 24–28 and 32–36: five bands.
std::unique_ptr<TPolygon32> DashedConture(const TPolygonOutline& AOutline, float AW)
{
    auto result = std::make_unique<TPolygon32>();
    const double len = std::fabs(double(AW));
    const size_t n = AOutline.size();
    // Guard: a dash length of (almost) nothing would cut the outline into endless dashes.
    if (n < 2 || !(len > 1e-3))
        return result;
    std::vector<TVec> pts;
    for (const TFixedPoint& p : AOutline)
        pts.push_back({FixedToFloat(p.X), FixedToFloat(p.Y)});
    pts.push_back(pts.front()); // around the closing edge
    bool dash = true;
    double left = len; // what remains of the current dash or gap
    std::vector<TVec> current{pts[0]};
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        TVec a = pts[i];
        const TVec& b = pts[i + 1];
        double edge = std::hypot(b.X - a.X, b.Y - a.Y);
        // An edge longer than what remains is cut as often as needed. Each cut either ends a dash,
        // emitting its band, or ends a gap, starting a new dash at the cut.
        while (edge >= left) {
            const double t = left / edge;
            const TVec cut{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
            if (dash) {
                current.push_back(cut);
                AddDashBand(*result, current, AW);
                current.clear();
            } else {
                current = {cut};
            }
            dash = !dash;
            edge -= left;
            a = cut;
            left = len;
        }
        // The rest of the edge is used up, and inside a dash its end point joins the dash.
        left -= edge;
        if (dash)
            current.push_back(b);
    }
    // A dash still open when the outline closes is emitted on its own; it is not joined to the
    // first dash.
    if (dash)
        AddDashBand(*result, current, AW);
    return result;
}

TGR32_Shape::TGR32_Shape(TGR32_History* AHistory)
    : FDrawed(std::make_unique<TPolygon32>()), FPolygon(std::make_unique<TPolygon32>()), FHistory(AHistory),
      FFillGradient(std::make_unique<TGR32_Gradient>(AHistory)),
      FFillTexture(std::make_unique<TGR32_Bitmap>(AHistory))
{
    // The fill's gradient and texture record in the shape's history too, so that undoing a dialog or an assign
    // brings back the fill that was chosen before, not only the fill mode.
    FFillGradient->SetOnRebuild([this](TGR32_Gradient*) { DoOnRebuild(); });
    FFillTexture->SetOnRebuild([this](TGR32_Bitmap*) { DoOnRebuild(); });
}

TGR32_Shape::~TGR32_Shape()
{
    if (FHistory)
        FHistory->Clear(this);
    // The builders' callbacks capture this shape, so they are cleared before the builders are
    // destroyed.
    for (auto& builder : FBuilders)
        builder->SetOnRebuild({});
    FBuilders.clear();
}

void TGR32_Shape::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

bool TGR32_Shape::IsFigureCut() const
{
    // Whether this is a figure cut depends only on the current builder's type; with no builder it
    // is false.
    return dynamic_cast<const TGR32_FigureCutShape*>(FBuilder) != nullptr;
}

// --- Setters ---

void TGR32_Shape::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // With no history, or when BeginChange refuses, no step is recorded.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_Shape::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_Shape::AttachBuilder(TGR32_ShapeBuilder* ABuilder)
{
    // Making a builder current here records nothing. Both ChangeBuilder and undo come through
    // this, and each new current builder gets a callback that rebuilds the shape.
    FBuilder = ABuilder;
    if (ABuilder)
        ABuilder->SetOnRebuild([this] { DoOnRebuild(); });
}

void TGR32_Shape::SetBuilder(TGR32_ShapeBuilder* ABuilder)
{
    if (ABuilder != FBuilder)
        ChangeBuilder(ABuilder);
}

TGR32_ShapeBuilder* TGR32_Shape::CreateBuilder(const QString& AClassName)
{
    // An unknown class name gives nullptr and leaves the current builder alone. A known name
    // creates a builder, which is stored in FBuilders and made current through SetBuilder,
    // recording a step.
    std::unique_ptr<TGR32_ShapeBuilder> builder = TGR32_ShapeBuilder::CreateByName(AClassName, this);
    if (!builder)
        return nullptr;
    TGR32_ShapeBuilder* result = builder.get();
    FBuilders.push_back(std::move(builder));
    SetBuilder(result);
    return result;
}

void TGR32_Shape::ChangeBuilder(TGR32_ShapeBuilder* AValue)
{
    // Only builders this shape owns can be current: a foreign one is ignored.
    if (AValue &&
        std::none_of(FBuilders.begin(), FBuilders.end(), [AValue](const auto& b) { return b.get() == AValue; }))
        return;
    // The step keeps references to the new and the old builder; undo re-attaches the old one
    // without recording again.
    Record(BuilderName, TGR32_HistoryRef::Of(AValue), TGR32_HistoryRef::Of(FBuilder));
    AttachBuilder(AValue);
    DoOnRebuild();
}

void TGR32_Shape::SetCoreAngle(float AValue)
{
    // Each setter acts only on a real change, so setting the same value records no step.
    if (AValue != FCoreAngle)
        ChangeCoreAngle(AValue);
}

void TGR32_Shape::ChangeCoreAngle(float AValue)
{
    RecordChange(FCoreAngle, AValue, CoreAngleName);
}

void TGR32_Shape::SetFillMode(TGR32_ShapeFillMode AValue)
{
    if (AValue != FFillMode)
        ChangeFillMode(AValue);
}

void TGR32_Shape::ChangeFillMode(TGR32_ShapeFillMode AValue)
{
    // Enums and colours are recorded as int64_t, and RestoreShapeValues reads them back the same
    // way.
    RecordChange<int64_t>(FFillMode, AValue, FillModeName);
}

void TGR32_Shape::SetFillSolid(TColor32 AValue)
{
    if (AValue != FFillSolid)
        ChangeFillSolid(AValue);
}

void TGR32_Shape::ChangeFillSolid(TColor32 AValue)
{
    RecordChange<int64_t>(FFillSolid, AValue, FillSolidName);
}

void TGR32_Shape::SetContureEnable(bool AValue)
{
    if (AValue != FContureEnable)
        ChangeContureEnable(AValue);
}

void TGR32_Shape::ChangeContureEnable(bool AValue)
{
    RecordChange(FContureEnable, AValue, ContureEnableName);
}

void TGR32_Shape::SetContureType(TGR32_ShapeContureType AValue)
{
    if (AValue != FContureType)
        ChangeContureType(AValue);
}

void TGR32_Shape::ChangeContureType(TGR32_ShapeContureType AValue)
{
    RecordChange<int64_t>(FContureType, AValue, ContureTypeName);
}

void TGR32_Shape::SetContureLength(float AValue)
{
    if (AValue != FContureLength)
        ChangeContureLength(AValue);
}

void TGR32_Shape::ChangeContureLength(float AValue)
{
    RecordChange(FContureLength, AValue, ContureLengthName);
}

void TGR32_Shape::SetContureColor(TColor32 AValue)
{
    if (AValue != FContureColor)
        ChangeContureColor(AValue);
}

void TGR32_Shape::ChangeContureColor(TColor32 AValue)
{
    RecordChange<int64_t>(FContureColor, AValue, ContureColorName);
}

void TGR32_Shape::RestoreShapeValues(const TGR32_HistoryNote& ANote)
{
    // Each value is restored only when the note has its key, so a step that changed one property
    // leaves the others as they are.
    TGR32_HistoryRef builder;
    if (ANote.GetValue(HistoryKey(BuilderName), builder))
        AttachBuilder(builder.As<TGR32_ShapeBuilder>());
    ANote.GetValue(HistoryKey(CoreAngleName), FCoreAngle);
    int64_t v = 0;
    // Enum values outside their range are ignored rather than cast.
    if (ANote.GetValue(HistoryKey(FillModeName), v) && v >= sfmSolid && v <= sfmTexture)
        FFillMode = TGR32_ShapeFillMode(v);
    if (ANote.GetValue(HistoryKey(FillSolidName), v))
        FFillSolid = TColor32(v);
    ANote.GetValue(HistoryKey(ContureEnableName), FContureEnable);
    if (ANote.GetValue(HistoryKey(ContureTypeName), v) && v >= sctSolid && v <= sctDashed)
        FContureType = TGR32_ShapeContureType(v);
    ANote.GetValue(HistoryKey(ContureLengthName), FContureLength);
    if (ANote.GetValue(HistoryKey(ContureColorName), v))
        FContureColor = TColor32(v);
}

// Undo and redo restore values; every other mode except destroy only rebuilds.
void TGR32_Shape::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo)
        RestoreShapeValues(ANote);
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_Shape::Assign(const TGR32_Shape* ASource)
{
    if (!ASource || ASource == this)
        return;
    // All setters below run inside one TGR32_HistoryChange that is committed at the end, and
    // rebuild notifications are held back, so listeners hear of the whole assign once.
    TGR32_HistoryChange change(FHistory);
    {
        const bool wasEnabled = FRebuildEnable;
        FRebuildEnable = false;
        if (ASource->FBuilder) {
            std::unique_ptr<TGR32_ShapeBuilder> builder =
                TGR32_ShapeBuilder::CreateByName(ASource->FBuilder->ClassName(), this);
            if (builder) {
                builder->Assign(ASource->FBuilder);
                // A free polygon's outline is its data.
                if (builder->IsFreePolygon())
                    *FPolygon = *ASource->FPolygon;
                TGR32_ShapeBuilder* b = builder.get();
                FBuilders.push_back(std::move(builder));
                SetBuilder(b);
            }
        }
        // These go through the setters, so only values that differ from the source are recorded.
        SetCoreAngle(ASource->FCoreAngle);
        SetFillMode(ASource->FFillMode);
        SetFillSolid(ASource->FFillSolid);
        SetContureEnable(ASource->FContureEnable);
        SetContureType(ASource->FContureType);
        SetContureLength(ASource->FContureLength);
        SetContureColor(ASource->FContureColor);
        FFillGradient->Assign(ASource->FFillGradient.get());
        FFillTexture->Assign(*ASource->FFillTexture);
        // The name is copied separately because MakeFillPattern loads from the name whenever one
        // is set.
        FFillTexture->SetName(ASource->FFillTexture->Name());
        FFillTextureScale = ASource->FFillTextureScale;
        FRebuildEnable = wasEnabled;
    }
    change.Commit();
    DoOnRebuild();
}

void TGR32_Shape::Clear()
{
    FPolygon->Clear();
}

// --- Build ---

float TGR32_Shape::ContureWidth(const TFloatRect& ARect) const
{
    // The unit is (|width| + 2 × |height|) / 100 of the rectangle. For example, 200 by 100 gives
    // 4, so a contour length of 2.5 means width 10. A figure cut negates the width.
    const double u =
        (std::fabs(double(ARect.Right) - ARect.Left) + 2 * std::fabs(double(ARect.Bottom) - ARect.Top)) / 100;
    const float w = float(FContureLength * u);
    return IsFigureCut() ? -w : w;
}

void TGR32_Shape::Build(const TFloatRect& ARect)
{
    // The builder fills FPolygon first; the rest of Build reads only its first outline.
    if (FBuilder)
        FBuilder->Build(ARect);
    const float w = ContureWidth(ARect);

    // The drawn outline: the first raw outline stretched onto the rectangle, mirrored, rotated.
    FDrawed = std::make_unique<TPolygon32>();
    FDrawed->SetClosed(FPolygon->Closed());
    // With no outline the source is empty, and FDrawed ends up with no points.
    const TPolygonOutline source = FPolygon->Points().empty() ? TPolygonOutline() : FPolygon->Points().front();
    std::vector<TVec> pts;
    pts.reserve(source.size());
    for (const TFixedPoint& p : source)
        pts.push_back({FixedToFloat(p.X), FixedToFloat(p.Y)});
    if (!pts.empty()) {
        auto bounds = [&pts](double& AMinX, double& AMinY, double& AMaxX, double& AMaxY) {
            AMinX = AMaxX = pts[0].X;
            AMinY = AMaxY = pts[0].Y;
            for (const TVec& p : pts) {
                AMinX = std::min(AMinX, p.X);
                AMaxX = std::max(AMaxX, p.X);
                AMinY = std::min(AMinY, p.Y);
                AMaxY = std::max(AMaxY, p.Y);
            }
        };
        double bx = 0, by = 0, mx = 0, my = 0;
        bounds(bx, by, mx, my);
        const double bw = mx - bx, bh = my - by;
        const double rw = double(ARect.Right) - ARect.Left, rh = double(ARect.Bottom) - ARect.Top;
        for (TVec& p : pts) {
            // Each axis is stretched onto the rectangle; for example, points spanning 0–50 in X go
            // to 0–100 for a rectangle 100 wide. A flat axis is only shifted to start at 0, and a
            // negative rectangle size flips the axis.
            p.X = bw > 0 ? (p.X - bx) * rw / bw : p.X - bx;
            p.Y = bh > 0 ? (p.Y - by) * rh / bh : p.Y - by;
        }
        const bool mirrorX = rw < 0, mirrorY = rh < 0;
        if (mirrorX || mirrorY) {
            // After a flip the points lie at or below zero, so subtracting the new minimum brings
            // them back to start at 0.
            bounds(bx, by, mx, my);
            for (TVec& p : pts) {
                if (mirrorX)
                    p.X -= bx;
                if (mirrorY)
                    p.Y -= by;
            }
            // One mirrored axis turns the outline round: the points after the first are reversed, so that it runs
            // counter-clockwise again and the contour stays inside.
            if (mirrorX != mirrorY)
                std::reverse(pts.begin() + 1, pts.end());
        }
        bounds(bx, by, mx, my);
        const TFloatPoint centre{float((bx + mx) / 2), float((by + my) / 2)};
        // The translation puts the box centre on the rectangle's centre, whichever way the
        // rectangle runs. For example, Left 100 and Right 0 give a centre X of 50.
        const double tx = std::min(ARect.Left, ARect.Right) + std::fabs(rw) / 2 - centre.X;
        const double ty = std::min(ARect.Top, ARect.Bottom) + std::fabs(rh) / 2 - centre.Y;
        for (const TVec& p : pts) {
            TVec q = p;
            // Rotation is about the box centre before the shift, so the shape turns in place.
            if (FCoreAngle != 0) {
                const TFloatPoint r = RotatePoint({float(p.X), float(p.Y)}, centre, FCoreAngle);
                q = {r.X, r.Y};
            }
            FDrawed->AddFloat(q.X + tx, q.Y + ty);
        }
    }

    // The old contour is always dropped; with the contour off, FConture stays empty and drawing
    // skips it.
    FConture.reset();
    if (FContureEnable)
        BuildConture(w);
}

void TGR32_Shape::BuildConture(float AW)
{
    const bool figureCut = IsFigureCut();
    // Figure cuts pass sharpness 0 and true as the last GrowOutline argument; other shapes pass 1
    // and false.
    const double sharpness = figureCut ? 0 : 1;
    const TPolygonOutline& drawed = FDrawed->Points().front();
    auto grow = [&](double ADelta) { return GrowOutline(drawed, true, ADelta, sharpness, figureCut); };
    FConture = std::make_unique<TPolygon32>();
    auto& outlines = FConture->Points();
    outlines.clear();
    // Under even-odd filling, the outline lists paint bands between outlines. Solid gives one band
    // of width AW. Double gives two bands, from 0 to AW/3 and from 2AW/3 to AW.
    switch (FContureType) {
    case sctSolid:
        outlines.push_back(grow(AW));
        outlines.push_back(drawed);
        break;
    case sctDouble:
        outlines.push_back(grow(AW));
        outlines.push_back(grow(AW / 3.0));
        outlines.push_back(grow(2.0 * AW / 3.0));
        outlines.push_back(drawed);
        break;
    case sctDashed: FConture = DashedConture(drawed, AW); break;
    }
    // An empty result, such as a dashed contour of an outline with fewer than two points, still
    // gets one empty outline.
    if (FConture->Points().empty())
        FConture->Points().emplace_back();
}

// --- Draw ---

bool TGR32_Shape::MakeFillPattern(const TBitmap32& ABuffer, const TFloatRect& ARect, QImage& APattern) const
{
    const double w = std::fabs(double(ARect.Right) - ARect.Left), h = std::fabs(double(ARect.Bottom) - ARect.Top);
    const int rw = RoundIntClamped(w, CoordinateLimit), rh = RoundIntClamped(h, CoordinateLimit);
    if (FFillMode == sfmGradient) {
        // Guard: no pattern for a rectangle without pixels or beyond any sane bitmap size.
        if (rw < 1 || rh < 1 || rw > 30000 || rh > 30000)
            return false;
        TBitmap32 pattern;
        if (!pattern.SetSize(rw, rh))
            return false;
        // The gradient gets a rectangle whose top-left is the smaller corner, rounded and limited
        // to CoordinateLimit.
        const QRect rect(RoundIntClamped(std::min(ARect.Left, ARect.Right), CoordinateLimit),
                         RoundIntClamped(std::min(ARect.Top, ARect.Bottom), CoordinateLimit), rw, rh);
        FFillGradient->Draw(pattern, rect);
        APattern = pattern.Image();
        return true;
    }
    if (FFillMode == sfmTexture) {
        TGR32_Bitmap texture;
        texture.ApplyResampler(ABuffer);
        // A named texture is loaded from its file at the rectangle's size and takes precedence
        // over pixels held in FFillTexture; with neither, there is no pattern.
        if (!FFillTexture->Name().isEmpty())
            texture.LoadImageEn(FFillTexture->Name(), QPoint(rw, rh));
        else if (!FFillTexture->Empty())
            texture.Assign(*FFillTexture);
        if (texture.Empty())
            return false;
        const double k = double(texture.Height()) / texture.Width();
        int tw = 0, th = 0;
        // The tile keeps the texture's aspect ratio and takes FFillTextureScale percent of the
        // rectangle's shorter side. For example, a 400 by 200 rectangle at scale 50 with a square
        // texture gives a 100 by 100 tile.
        if (w >= h) {
            th = RoundIntClamped(FFillTextureScale * h / 100, CoordinateLimit);
            tw = RoundIntClamped(th / k, CoordinateLimit);
        } else {
            tw = RoundIntClamped(FFillTextureScale * w / 100, CoordinateLimit);
            th = RoundIntClamped(tw * k, CoordinateLimit);
        }
        // Guard: a tile must have pixels and stay of a sane size.
        if (tw < 1 || th < 1 || tw > 30000 || th > 30000)
            return false;
        TBitmap32 tile;
        if (!tile.SetSize(tw, th))
            return false;
        tile.Draw(tile.BoundsRect(), texture);
        APattern = tile.Image();
        return true;
    }
    return false;
}

void TGR32_Shape::DrawOutline(TBitmap32& ABuffer, const TFloatRect& ARect, const TPolygon32& ADrawed)
{
    if (ADrawed.Closed()) {
        QImage pattern;
        const bool hasPattern = MakeFillPattern(ABuffer, ARect, pattern);
        // Unlike DrawForFigureCut, this always fills with the even-odd rule.
        FillPolygon(ABuffer, ADrawed, Qt::OddEvenFill, FFillSolid, hasPattern ? &pattern : nullptr);
    }
    // Guard: before any build there is no contour, and nothing is drawn for it.
    if (FContureEnable && FConture)
        FillPolygon(ABuffer, *FConture, Qt::OddEvenFill, FContureColor);
}

void TGR32_Shape::Draw(TBitmap32& ABuffer, const TFloatRect& ARect)
{
    DrawOutline(ABuffer, ARect, *FDrawed);
}

// --- Files ---

void TGR32_Shape::GetUsesFile(TGR32_UsesFileList& AList) const
{
    FFillTexture->GetUsesFile(AList);
}

void TGR32_Shape::SaveSonTagsBuilder(TZelSonTag* AParent) const
{
    // Only the current builder is saved, as a child named after its class inside a "Builder" tag.
    if (!FBuilder)
        return;
    TZelSonTag* tag = AParent->CreateTag(BuilderName);
    FBuilder->SaveSonTags(tag->CreateTag(FBuilder->ClassName()));
}

void TGR32_Shape::LoadSonTagsBuilder(TZelSonTag* ATag)
{
    // Each child that names a known builder creates one, makes it current and loads it; with
    // several, the last one stays current.
    for (TZelSonTag* child = ATag->FirstTag(); child; child = child->Next()) {
        std::unique_ptr<TGR32_ShapeBuilder> builder = TGR32_ShapeBuilder::CreateByName(child->Name(), this);
        if (!builder)
            continue; // not a listed builder: the shape keeps the one it had
        TGR32_ShapeBuilder* b = builder.get();
        FBuilders.push_back(std::move(builder));
        SetBuilder(b);
        // The builder becomes current before it reads its tags, so its rebuild callback is already
        // attached while notifications are held back.
        b->LoadSonTags(child);
    }
}

void TGR32_Shape::SaveSonTags(TZelSonTag* AParent) const
{
    SaveSonTagsBuilder(AParent);
    AParent->AddSingle(CoreAngleName, FCoreAngle);
    AParent->AddInt(FillModeName, FFillMode);
    AParent->AddColor(FillSolidName, FFillSolid);
    FFillGradient->SaveSonTags(AParent->CreateTag(FillGradientName));
    FFillTexture->SaveSonTags(AParent->CreateTag(FillTextureName), QString());
    AParent->AddInt(ContureEnableName, FContureEnable ? 1 : 0);
    AParent->AddInt(ContureTypeName, FContureType);
    AParent->AddSingle(ContureLengthName, FContureLength);
    AParent->AddColor(ContureColorName, FContureColor);
    // Subclass tags are written last, after all the shape's own tags.
    SaveSonTagsUnknown(AParent);
}

void TGR32_Shape::LoadSonTags(TZelSonTag* AParent)
{
    // Notifications are off while reading and back as they were afterwards, also when a tag raises (a damaged
    // polygon text does).
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FRebuildEnable, FRebuildEnable};
    FRebuildEnable = false;
    // A null parent reads no tags but still ends with one rebuild notification.
    for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == BuilderName) {
            LoadSonTagsBuilder(tag);
        } else if (name == CoreAngleName) {
            // The current value is the fallback given to AsFloat, and non-finite values are
            // skipped.
            const double v = tag->AsFloat(FCoreAngle);
            if (std::isfinite(v))
                SetCoreAngle(float(v));
        } else if (name == FillModeName) {
            const int64_t v = tag->AsInt(-1);
            if (v >= sfmSolid && v <= sfmTexture)
                SetFillMode(TGR32_ShapeFillMode(v));
        } else if (name == FillSolidName) {
            SetFillSolid(tag->AsColor(FFillSolid));
        } else if (name == FillGradientName) {
            FFillGradient->LoadSonTags(tag);
        } else if (name == FillTextureName) {
            FFillTexture->LoadSonTags(tag, QString());
        } else if (name == ContureEnableName) {
            SetContureEnable(tag->AsBool(FContureEnable));
        } else if (name == ContureTypeName) {
            const int64_t v = tag->AsInt(-1);
            if (v >= sctSolid && v <= sctDashed)
                SetContureType(TGR32_ShapeContureType(v));
        } else if (name == ContureLengthName) {
            const double v = tag->AsFloat(FContureLength);
            if (std::isfinite(v)) {
                // A finite length is passed to EGR32_ZelTooLarge::Check with the range
                // ±MaxContureLength before it is set.
                EGR32_ZelTooLarge::Check(v, -MaxContureLength, MaxContureLength, "a shape contour's width");
                SetContureLength(float(v));
            }
        } else if (name == ContureColorName) {
            SetContureColor(tag->AsColor(FContureColor));
        } else {
            // Any other name goes to LoadSonTagsUnknown, where TGR32_MultiShape reads its image
            // size and polygon text.
            LoadSonTagsUnknown(tag);
        }
    }
    // The flag is restored here as well as by the guard, so the rebuild below fires when
    // notifications were enabled before.
    FRebuildEnable = restore.Value;
    DoOnRebuild();
}

void TGR32_Shape::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_Shape::SaveSonTagsUnknown(TZelSonTag*) const {}

bool TGR32_Shape::LoadSon(const QString& AName)
{
    TZelSon son;
    // A file whose root is not named after this class is refused without reading.
    if (!son.LoadFrom(AName) || son.Root()->Name() != ClassName())
        return false;
    LoadSonTags(son.Root());
    return true;
}

bool TGR32_Shape::SaveSon(const QString& AName)
{
    // A named texture is copied next to the saved file, so saving to dir/a.son writes
    // dir/a.texture, and the shape then points to that copy. If loading or saving the image fails,
    // the old name stays.
    if (FFillMode == sfmTexture && !FFillTexture->Name().isEmpty()) {
        TGR32_Bitmap texture;
        if (texture.LoadImageEn(FFillTexture->Name())) {
            const QFileInfo info(AName);
            const QString textureName =
                info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".texture");
            if (texture.SaveImageEn(textureName))
                FFillTexture->SetName(textureName);
        }
    }
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveSonTags(son.Root());
    return son.SaveTo(AName);
}
