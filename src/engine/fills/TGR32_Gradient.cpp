#include "TGR32_Gradient.h"

#include "EGR32_ZelException.h"
#include "GR32_Resamplers.h"
#include "TAffineTransformation.h"
#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace {

const QString ColorsName = QStringLiteral("Colors");
const QString ColorName = QStringLiteral("Color");
const QString StyleName = QStringLiteral("Style");
const QString ShiftName = QStringLiteral("Shift");
const QString AngleName = QStringLiteral("Angle");
const QString ReverseName = QStringLiteral("Reverse");

// Radial patterns measure distances from a centre line between pixels 180 and 181 of a 362-pixel side.
constexpr int RadialHalf = 181;

std::vector<int64_t> ColorsToHistory(const std::vector<TColor32>& AColors)
{
    return std::vector<int64_t>(AColors.begin(), AColors.end());
}

std::vector<TColor32> ColorsFromHistory(const std::vector<int64_t>& AValues)
{
    std::vector<TColor32> colors;
    colors.reserve(AValues.size());
    for (const int64_t value : AValues)
        colors.push_back(TColor32(uint64_t(value) & 0xFFFFFFFFu));
    return colors;
}

// One channel of two stops mixed at f in 0..1, truncated. Written as a + f (b - a) rather than (1 - f) a + f b:
// the same value, but two equal channels give that channel exactly instead of one below it.
uint32_t MixChannel(uint32_t A, uint32_t B, double F)
{
    const double value = double(A) + F * (double(B) - double(A));
    return uint32_t(std::clamp(TruncSon(value), int64_t(0), int64_t(255)));
}

TColor32 MixColors(TColor32 A, TColor32 B, double F)
{
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= MixChannel((A >> shift) & 0xFF, (B >> shift) & 0xFF, F) << shift;
    return result;
}

// The distance rounded to a table index, for radial patterns.
int RadialIndex(int ADx, int ADy)
{
    return int(RoundHalfEven(std::sqrt(double(ADx) * ADx + double(ADy) * ADy)));
}

// Distance from the centre line of a 362-pixel side: 180 .. 0 on the first half, 0 .. 180 on the second.
int RadialCentred(int AV)
{
    return AV < RadialHalf ? RadialHalf - 1 - AV : AV - RadialHalf;
}

int UnclampedIndex(TGR32_GradientStyle AStyle, int X, int Y)
{
    switch (AStyle) {
    case gsRadialC: return RadialIndex(RadialCentred(X), RadialCentred(Y));
    case gsRadialT: return RadialIndex(RadialCentred(X), Y);
    case gsRadialB: return RadialIndex(RadialCentred(X), RadialHalf - 1 - Y);
    case gsRadialL: return RadialIndex(X, RadialCentred(Y));
    case gsRadialR: return RadialIndex(RadialHalf - 1 - X, RadialCentred(Y));
    case gsRadialTL: return RadialIndex(X, Y);
    case gsRadialTR: return RadialIndex(RadialHalf - 1 - X, Y);
    case gsRadialBL: return RadialIndex(X, RadialHalf - 1 - Y);
    case gsRadialBR: return RadialIndex(RadialHalf - 1 - X, RadialHalf - 1 - Y);
    case gsLinearH: return X;
    case gsLinearV: return Y;
    case gsReflectedH: return Y < 256 ? 255 - Y : Y - 256;
    case gsReflectedV: return X < 256 ? 255 - X : X - 256;
    case gsDiagonalLF: return X + Y;
    case gsDiagonalLB: return Y - X + 127;
    case gsDiagonalRF: return X + Y > 254 ? X + Y - 255 : 255 - X - Y;
    case gsDiagonalRB: return std::abs(X - Y);
    case gsArrowL: return Y < 128 ? 255 - X - Y : Y - X;
    case gsArrowR: return Y < 128 ? X - Y + 127 : X + Y - 128;
    case gsArrowU: return X < 128 ? 255 - X - Y : X - Y;
    case gsArrowD: return X < 128 ? Y - X + 127 : X + Y - 128;
    case gsDiamond:
        if (Y < 128)
            return X < 128 ? 255 - X - Y : X - Y;
        return X < 128 ? Y - X : X + Y - 255;
    case gsButterfly:
        if (Y < 128)
            return X < 128 ? X - Y + 128 : 383 - X - Y;
        return X < 128 ? X + Y - 128 : Y - X + 128;
    }
    return 0;
}

// Readers of one tag's value: text that is no number raises, so that a damaged file changes nothing.
std::optional<float> ReadFiniteFloat(const TZelSonTag* ATag)
{
    const double value = StrToFloatAnySep(ATag->Value());
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

bool ReadBool(const TZelSonTag* ATag)
{
    if (const auto value = TryStrToBoolSon(ATag->Value()))
        return *value;
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid boolean value").arg(ATag->Value()));
}

} // namespace

const QString TGR32_Gradient::SonRootName = QStringLiteral("Gradient");

// Switches the gradient's notifications off for a scope and back to what they were, also when an exception leaves
// the scope. Nothing is fired on the way out.
class TGR32_Gradient::TSuspendRebuild
{
public:
    explicit TSuspendRebuild(TGR32_Gradient& AGradient) : FGradient(AGradient), FWasEnabled(AGradient.FRebuildEnable)
    {
        AGradient.FRebuildEnable = false;
    }
    TSuspendRebuild(const TSuspendRebuild&) = delete;
    TSuspendRebuild& operator=(const TSuspendRebuild&) = delete;
    ~TSuspendRebuild() { FGradient.FRebuildEnable = FWasEnabled; }

private:
    TGR32_Gradient& FGradient;
    bool FWasEnabled;
};

TGR32_Gradient::TGR32_Gradient(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_Gradient::~TGR32_Gradient()
{
    if (FHistory)
        FHistory->Clear(this);
}

int TGR32_Gradient::AddColor()
{
    std::vector<TColor32> colors = FColors;
    colors.push_back(NewStopColor);
    SetColors(colors);
    return int(FColors.size()) - 1;
}

void TGR32_Gradient::RemoveColor(int AId)
{
    if (AId < 0 || size_t(AId) >= FColors.size())
        return;
    std::vector<TColor32> colors = FColors;
    colors.erase(colors.begin() + AId);
    SetColors(colors);
}

void TGR32_Gradient::SetColors(const std::vector<TColor32>& AValue)
{
    if (AValue != FColors)
        ChangeColors(AValue);
}

void TGR32_Gradient::SetStyle(TGR32_GradientStyle AValue)
{
    if (IsGradientStyle(AValue) && AValue != FStyle)
        ChangeStyle(AValue);
}

void TGR32_Gradient::SetShift(float AValue)
{
    if (!std::isfinite(AValue))
        return;
    if (AValue < 0)
        AValue = 0.01f;
    if (AValue != FShift)
        ChangeShift(AValue);
}

void TGR32_Gradient::SetAngle(float AValue)
{
    if (!std::isfinite(AValue))
        return;
    // Whole turns are taken off in one step (fmod is exact), which gives what turn-by-turn adding and subtracting
    // would, also for angles too large to count down.
    double value = AValue;
    if (value < 0) {
        value = 360 + std::fmod(value, 360.0);
        if (value == 360)
            value = 0;
    }
    if (value > 360) {
        value = std::fmod(value, 360.0);
        if (value == 0)
            value = 360;
    }
    const float angle = float(value);
    if (angle != FAngle)
        ChangeAngle(angle);
}

void TGR32_Gradient::SetReverse(bool AValue)
{
    if (AValue != FReverse)
        ChangeReverse(AValue);
}

void TGR32_Gradient::SetName(const QString& AValue)
{
    if (AValue != FName)
        LoadSon(AValue);
}

void TGR32_Gradient::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_Gradient::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_Gradient::ChangeColors(const std::vector<TColor32>& AValue)
{
    Record(ColorsName, ColorsToHistory(AValue), ColorsToHistory(FColors));
    FColors = AValue;
    DoOnRebuild();
}

void TGR32_Gradient::ChangeStyle(TGR32_GradientStyle AValue)
{
    Record(StyleName, int64_t(AValue), int64_t(FStyle));
    FStyle = AValue;
    DoOnRebuild();
}

void TGR32_Gradient::ChangeShift(float AValue)
{
    Record(ShiftName, AValue, FShift);
    FShift = AValue;
    DoOnRebuild();
}

void TGR32_Gradient::ChangeAngle(float AValue)
{
    Record(AngleName, AValue, FAngle);
    FAngle = AValue;
    DoOnRebuild();
}

void TGR32_Gradient::ChangeReverse(bool AValue)
{
    Record(ReverseName, AValue, FReverse);
    FReverse = AValue;
    DoOnRebuild();
}

void TGR32_Gradient::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo) {
        // Straight into the fields: nothing may be recorded while a step runs.
        std::vector<int64_t> colors;
        if (ANote.GetValue(HistoryKey(ColorsName), colors))
            FColors = ColorsFromHistory(colors);
        int64_t style = 0;
        if (ANote.GetValue(HistoryKey(StyleName), style) && IsGradientStyle(style))
            FStyle = TGR32_GradientStyle(style);
        ANote.GetValue(HistoryKey(ShiftName), FShift);
        ANote.GetValue(HistoryKey(AngleName), FAngle);
        ANote.GetValue(HistoryKey(ReverseName), FReverse);
    }
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_Gradient::Assign(const TGR32_HistoryObject* ASource)
{
    const auto* source = dynamic_cast<const TGR32_Gradient*>(ASource);
    if (!source || source == this)
        return;
    TGR32_HistoryChange change(FHistory);
    {
        TSuspendRebuild suspend(*this);
        SetStyle(source->FStyle);
        SetColors(source->FColors);
        SetShift(source->FShift);
        SetAngle(source->FAngle);
        SetReverse(source->FReverse);
    }
    change.Commit();
    DoOnRebuild();
}

bool TGR32_Gradient::IsEqualTo(const TGR32_Gradient* AGradient) const
{
    return AGradient && FName == AGradient->FName && FColors == AGradient->FColors && FStyle == AGradient->FStyle &&
           FShift == AGradient->FShift && FAngle == AGradient->FAngle && FReverse == AGradient->FReverse;
}

void TGR32_Gradient::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

TGR32_GradientTable TGR32_Gradient::BuildTable(const std::vector<TColor32>& AStops, float AShift)
{
    TGR32_GradientTable table{};
    const size_t count = AStops.size();
    if (count == 0)
        return table;
    // A guard: with a single stop there is no second one to mix with, so the whole table is that stop.
    if (count == 1) {
        table.fill(AStops.front());
        return table;
    }
    for (int i = 0; i < 256; ++i) {
        const double t = double(AShift) * i / 256;
        if (!(t > 0)) { // NaN included
            table[size_t(i)] = AStops.front();
        } else if (t >= 1) {
            table[size_t(i)] = AStops.back();
        } else {
            const double a = t * double(count - 1);
            const double whole = std::floor(a);
            const size_t k = std::min(size_t(whole), count - 2);
            table[size_t(i)] = MixColors(AStops[k], AStops[k + 1], a - whole);
        }
    }
    return table;
}

QSize TGR32_Gradient::PatternSize(TGR32_GradientStyle AStyle)
{
    switch (AStyle) {
    case gsRadialC: return {362, 362};
    case gsRadialT:
    case gsRadialB: return {362, 181};
    case gsRadialL:
    case gsRadialR: return {181, 362};
    case gsRadialTL:
    case gsRadialTR:
    case gsRadialBL:
    case gsRadialBR: return {181, 181};
    case gsLinearH: return {256, 1};
    case gsLinearV: return {1, 256};
    case gsReflectedH: return {1, 512};
    case gsReflectedV: return {512, 1};
    case gsDiagonalLF:
    case gsDiagonalLB: return {128, 129};
    case gsDiagonalRF:
    case gsDiagonalRB: return {256, 256};
    case gsArrowL:
    case gsArrowR: return {129, 256};
    case gsArrowU:
    case gsArrowD: return {256, 129};
    case gsDiamond:
    case gsButterfly: return {256, 256};
    }
    return {0, 0};
}

int TGR32_Gradient::PatternIndex(TGR32_GradientStyle AStyle, int AX, int AY)
{
    // Every formula stays within the table on its own pattern; the clamp guards callers that ask outside it.
    return std::clamp(UnclampedIndex(AStyle, AX, AY), 0, 255);
}

void TGR32_Gradient::BuildPattern(TBitmap32& APattern) const
{
    if (FColors.empty()) {
        APattern.SetSize(0, 0);
        return;
    }
    std::vector<TColor32> stops = FColors;
    if (FReverse)
        std::reverse(stops.begin(), stops.end());
    const TGR32_GradientTable table = BuildTable(stops, FShift);
    const QSize size = PatternSize(FStyle);
    if (!APattern.SetSize(size.width(), size.height()))
        return;
    for (int y = 0; y < size.height(); ++y) {
        TColor32* line = APattern.ScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = table[size_t(PatternIndex(FStyle, x, y))];
    }
    std::unique_ptr<TCustomResampler> resampler = TCustomResampler::CreateByName(QStringLiteral("TDraftResampler"));
    if (resampler)
        resampler->SetPixelAccessMode(pamWrap);
    APattern.SetResampler(std::move(resampler));
}

void TGR32_Gradient::Draw(TBitmap32& ADest, const QRect& ARect) const
{
    if (ARect.isEmpty() || FColors.empty())
        return;
    TBitmap32 pattern;
    BuildPattern(pattern);
    if (pattern.Empty())
        return;
    if (FAngle == 0) {
        ADest.Draw(ARect, pattern.BoundsRect(), pattern);
        return;
    }
    // The pattern turned about its centre, placed in the middle of its whole-pixel bounding box. Every pixel of the
    // box is sampled through the pattern's own resampler, whose wrapping pixel access continues the pattern beyond
    // its edges: a turned one-pixel strip (the linear and reflected styles) so fills the whole box, as a turned
    // gradient must, instead of leaving a thin line on a transparent ground.
    const QRectF source(0, 0, pattern.Width(), pattern.Height());
    TAffineTransformation transformation;
    transformation.Rotate(source.width() / 2, source.height() / 2, FAngle);
    const QRectF bounds = transformation.TransformBounds(source);
    // The tolerance keeps rounding noise (a turn by 360 degrees) from adding a pixel.
    const int width = std::max(1, int(std::ceil(bounds.width() - 1e-6)));
    const int height = std::max(1, int(std::ceil(bounds.height() - 1e-6)));
    transformation.Translate(-bounds.left() + (width - bounds.width()) / 2,
                             -bounds.top() + (height - bounds.height()) / 2);
    bool invertible = false;
    const QTransform inverse = transformation.Matrix().inverted(&invertible);
    TBitmap32 turned;
    turned.SetResampler(ADest.Resampler()->Clone());
    if (!invertible || !turned.SetSize(width, height, 0))
        return;
    const TCustomResampler& resampler = *pattern.Resampler();
    for (int y = 0; y < height; ++y) {
        // The pattern position under the centre of the row's first pixel, and its step along the row.
        const QPointF start = inverse.map(QPointF(0.5, y + 0.5));
        resampler.GetSampleLine(pattern, start.x(), start.y(), inverse.m11(), inverse.m12(), width, turned.ScanLine(y));
    }
    ADest.Draw(ARect, turned.BoundsRect(), turned);
}

bool TGR32_Gradient::LoadSon(const QString& AName)
{
    FName = AName;
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != SonRootName)
        return false;
    try {
        LoadSonTags(son.Root());
    } catch (const EGR32_ZelException&) {
        return false;
    }
    return true;
}

bool TGR32_Gradient::SaveSon(const QString& AName)
{
    const QString name = AName.isEmpty() ? FName : AName;
    if (name.isEmpty())
        return false;
    FName = name;
    TZelSon son;
    son.Root()->SetName(SonRootName);
    SaveSonTags(son.Root());
    return son.SaveTo(name);
}

void TGR32_Gradient::LoadSonTags(TZelSonTag* AParent)
{
    if (!AParent)
        return;
    // Everything is read and checked first, so that a value that is no number leaves the gradient as it was.
    std::optional<std::vector<TColor32>> colors;
    std::optional<TGR32_GradientStyle> style;
    std::optional<float> shift;
    std::optional<float> angle;
    std::optional<bool> reverse;
    std::vector<TZelSonTag*> unknown;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == ColorsName) {
            std::vector<TColor32> stops;
            for (TZelSonTag* stop = tag->FirstTag(); stop; stop = stop->Next())
                if (stop->Name() == ColorName)
                    stops.push_back(StrToColorSon(stop->Value()));
            // Owners rely on at least one stop: an empty list keeps the stops the gradient had.
            if (!stops.empty())
                colors = std::move(stops);
        } else if (name == StyleName) {
            const int64_t ordinal = StrToIntSon(tag->Value());
            if (IsGradientStyle(ordinal))
                style = TGR32_GradientStyle(ordinal);
        } else if (name == ShiftName) {
            shift = ReadFiniteFloat(tag);
        } else if (name == AngleName) {
            angle = ReadFiniteFloat(tag);
        } else if (name == ReverseName) {
            reverse = ReadBool(tag);
        } else {
            unknown.push_back(tag);
        }
    }
    TGR32_HistoryChange change(FHistory);
    {
        TSuspendRebuild suspend(*this);
        if (colors)
            SetColors(*colors);
        if (style)
            SetStyle(*style);
        if (shift)
            SetShift(*shift);
        if (angle)
            SetAngle(*angle);
        if (reverse)
            SetReverse(*reverse);
        for (TZelSonTag* tag : unknown)
            LoadSonTagsUnknown(tag);
    }
    change.Commit();
    DoOnRebuild();
}

void TGR32_Gradient::SaveSonTags(TZelSonTag* AParent) const
{
    TZelSonTag* colors = AParent->CreateTag(ColorsName);
    for (const TColor32 color : FColors)
        colors->AddColor(ColorName, color);
    AParent->AddInt(StyleName, FStyle);
    AParent->AddSingle(ShiftName, FShift);
    AParent->AddSingle(AngleName, FAngle);
    AParent->AddBool(ReverseName, FReverse, TZelBoolForm::Integer);
    SaveSonTagsUnknown(AParent);
}

void TGR32_Gradient::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_Gradient::SaveSonTagsUnknown(TZelSonTag*) const {}
