/*
 * Keeps a page's width, height, unit, resolution and orientation, and sends every real change
 * through a Change operation. That operation records the old and new value in the history, stores
 * the value and fires the rebuild handler. Undo and redo come back through HistoryEvent, which
 * writes the fields directly and announces once. Output pixel sizes come from ConvertUnits at the
 * resolution. Design sizes come from fitting the raw numbers into a share of a screen size, read
 * from a process-wide provider under a mutex. Loading from tags uses the same setters with
 * notifications suspended and fires once at the end.
 */
#include "TGR32_PageFormat.h"

#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>
#include <optional>

namespace {

// These names serve both as file tag names and, through HistoryKey, as the history keys of the
// five properties.
const QString WidthName = QStringLiteral("Width");
const QString HeightName = QStringLiteral("Height");
const QString UnitsName = QStringLiteral("Units");
const QString QualityName = QStringLiteral("Quality");
const QString OrientationName = QStringLiteral("Orientation");

constexpr int DefaultScreenWidth = 1920;
constexpr int DefaultScreenHeight = 1080;

// Guards GScreenSizeProvider only; ScreenSize copies the function under it and calls the copy
// after releasing it.
std::mutex GScreenLock;
std::function<QSize()> GScreenSizeProvider;

// A pixel size as handed out: NaN and negative sizes give 0, sizes beyond the cap give the cap.
int ClampPixels(float AValue)
{
    // Written as a negated comparison because any comparison with NaN is false, so NaN lands here
    // together with 0 and negatives.
    if (!(AValue > 0))
        return 0;
    // The cap is tested in float before the cast, because converting a float beyond the int range
    // is undefined; 1e9 gives 30000, and 799.9 falls through and truncates to 799.
    if (AValue >= float(TGR32_PageFormat::MaxPixelSize))
        return TGR32_PageFormat::MaxPixelSize;
    return int(AValue);
}

int ClampToInt(int64_t AValue)
{
    // Saturates instead of wrapping: 3000000000 gives INT_MAX and -3000000000 gives INT_MIN.
    return int(std::clamp<int64_t>(AValue, INT_MIN, INT_MAX));
}

// A float of a tag: raises on text that is no number; empty when the number is no finite 32-bit float.
std::optional<float> ReadFiniteFloat(const TZelSonTag* ATag)
{
    const double value = StrToFloatAnySep(ATag->Value());
    // The FLT_MAX test keeps the narrowing below in range: 1e39 parses as a finite double but
    // yields empty.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

} // namespace

// The history may be null; then Record does nothing and changes are only stored and announced.
TGR32_PageFormat::TGR32_PageFormat(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_PageFormat::~TGR32_PageFormat()
{
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_PageFormat::SetWidth(float AValue)
{
    if (AValue != FWidth)
        ChangeWidth(AValue);
}

void TGR32_PageFormat::SetHeight(float AValue)
{
    if (AValue != FHeight)
        ChangeHeight(AValue);
}

void TGR32_PageFormat::SetUnits(TGR32_PageFormatUnits AValue)
{
    if (AValue != FUnits)
        ChangeUnits(AValue);
}

void TGR32_PageFormat::SetQuality(float AValue)
{
    if (AValue != FQuality)
        ChangeQuality(AValue);
}

void TGR32_PageFormat::SetOrientation(TGR32_PageFormatOrientation AValue)
{
    if (AValue != FOrientation)
        ChangeOrientation(AValue);
}

void TGR32_PageFormat::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // When there is no history or BeginChange refuses, nothing is recorded, but the calling Change
    // operation still stores the value and announces it.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_PageFormat::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    // Each call closes its own step, so a single setter call is one undo step; Assign groups
    // several through TGR32_HistoryChange.
    FHistory->EndChange(true);
}

void TGR32_PageFormat::ChangeWidth(float AValue)
{
    // Recording comes before the assignment so that the field still holds the old value passed as
    // AOld.
    Record(WidthName, AValue, FWidth);
    FWidth = AValue;
    DoOnRebuild();
}

void TGR32_PageFormat::ChangeHeight(float AValue)
{
    Record(HeightName, AValue, FHeight);
    FHeight = AValue;
    DoOnRebuild();
}

void TGR32_PageFormat::ChangeUnits(TGR32_PageFormatUnits AValue)
{
    // Enumerations are recorded as int64_t ordinals; HistoryEvent checks them against the
    // enumeration before casting back.
    Record(UnitsName, int64_t(AValue), int64_t(FUnits));
    FUnits = AValue;
    DoOnRebuild();
}

void TGR32_PageFormat::ChangeQuality(float AValue)
{
    Record(QualityName, AValue, FQuality);
    FQuality = AValue;
    DoOnRebuild();
}

void TGR32_PageFormat::ChangeOrientation(TGR32_PageFormatOrientation AValue)
{
    Record(OrientationName, int64_t(AValue), int64_t(FOrientation));
    FOrientation = AValue;
    DoOnRebuild();
}

void TGR32_PageFormat::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                    TGR32_HistoryNoteMode AMode)
{
    // The handler is bound per object, but notes of other targets are ignored here.
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo) {
        // Straight into the fields: nothing may be recorded while a step runs.
        ANote.GetValue(HistoryKey(WidthName), FWidth);
        ANote.GetValue(HistoryKey(HeightName), FHeight);
        ANote.GetValue(HistoryKey(QualityName), FQuality);
        int64_t ordinal = 0;
        // A missing key or an ordinal outside the enumeration leaves the field as it was instead
        // of forming an invalid enum value.
        if (ANote.GetValue(HistoryKey(UnitsName), ordinal) && IsPageFormatUnits(ordinal))
            FUnits = TGR32_PageFormatUnits(ordinal);
        if (ANote.GetValue(HistoryKey(OrientationName), ordinal) && IsPageFormatOrientation(ordinal))
            FOrientation = TGR32_PageFormatOrientation(ordinal);
    }
    // Every mode except hnmDestroy announces, including modes that changed no field.
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_PageFormat::Assign(const TGR32_HistoryObject* ASource)
{
    // The cast yields null both for a null source and for any other kind, so both skip straight to
    // the announcement.
    if (const auto* source = dynamic_cast<const TGR32_PageFormat*>(ASource)) {
        TGR32_HistoryChange change(FHistory);
        {
            // The suspension ends in its own scope, before Commit and before the final
            // announcement. If a setter throws, it still restores the notification state, and
            // Commit is skipped.
            TSuspendRebuild suspend(*this);
            SetWidth(source->FWidth);
            SetHeight(source->FHeight);
            SetUnits(source->FUnits);
            SetQuality(source->FQuality);
            SetOrientation(source->FOrientation);
        }
        change.Commit();
    }
    DoOnRebuild();
}

bool TGR32_PageFormat::isEqual(const TGR32_PageFormat& AOther) const
{
    // Floats compare exactly, so a format holding NaN is unequal even to a copy of itself.
    return FWidth == AOther.FWidth && FHeight == AOther.FHeight && FUnits == AOther.FUnits &&
           FQuality == AOther.FQuality && FOrientation == AOther.FOrientation;
}

void TGR32_PageFormat::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

void TGR32_PageFormat::OriginalSize(int& AW, int& AH) const
{
    // A quality of 0 selects the format's own resolution in the three-argument form.
    OriginalSize(AW, AH, 0);
}

void TGR32_PageFormat::OriginalSize(int& AW, int& AH, float AQuality) const
{
    // NaN also fails the test and falls back to FQuality.
    const float quality = AQuality > 0 ? AQuality : FQuality;
    AW = ClampPixels(ConvertUnits(FUnits, pfuPx, FWidth, quality));
    AH = ClampPixels(ConvertUnits(FUnits, pfuPx, FHeight, quality));
    // The swap comes after clamping; both sides share one cap, so the order does not change the
    // result.
    if (FOrientation == pfoPortrait)
        std::swap(AW, AH);
}

void TGR32_PageFormat::DisignSize(int& AW, int& AH, int APercent) const
{
    const QSize screen = ScreenSize();
    // Integer division comes first: a 1920-wide screen at 50 per cent gives 19 × 50 = 950, not
    // 960. The 64-bit product keeps a large APercent from overflowing before ClampToInt.
    const int64_t boxW = int64_t(screen.width() / 100) * APercent;
    const int64_t boxH = int64_t(screen.height() / 100) * APercent;
    int srcW = ClampToInt(RoundHalfEven(FWidth));
    int srcH = ClampToInt(RoundHalfEven(FHeight));
    if (FOrientation == pfoPortrait)
        std::swap(srcW, srcH);
    int w = 0;
    int h = 0;
    FitSize(w, h, ClampToInt(boxW), ClampToInt(boxH), srcW, srcH, 0);
    // FitSize's result is clamped again so the cap holds whatever the box and source sizes are.
    AW = std::clamp(w, 0, MaxPixelSize);
    AH = std::clamp(h, 0, MaxPixelSize);
}

void TGR32_PageFormat::SetScreenSizeProvider(std::function<QSize()> AProvider)
{
    std::lock_guard lock(GScreenLock);
    GScreenSizeProvider = std::move(AProvider);
}

QSize TGR32_PageFormat::ScreenSize()
{
    std::function<QSize()> provider;
    {
        std::lock_guard lock(GScreenLock);
        // Calling the provider outside the lock lets a slow provider not block setters. A provider
        // that itself calls SetScreenSizeProvider does not deadlock on the non-recursive mutex.
        provider = GScreenSizeProvider;
    }
    // An empty function, including one set explicitly, selects the 1920 × 1080 default.
    return provider ? provider() : QSize(DefaultScreenWidth, DefaultScreenHeight);
}

void TGR32_PageFormat::LoadSonTags(TZelSonTag* AParent)
{
    {
        TSuspendRebuild suspend(*this);
        // A null parent reads no tags but still announces at the end. A repeated known tag is
        // applied again, so the last one wins.
        for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
            const QString& name = tag->Name();
            // Guards against damaged or hostile files: a size that is no finite number, or a resolution that is
            // not above 0, keeps the value the format had, and so do ordinals outside their enumerations. Nothing
            // read from a file may lead to a division by zero or to an unbounded pixel size.
            if (name == WidthName) {
                if (const auto value = ReadFiniteFloat(tag))
                    SetWidth(*value);
            } else if (name == HeightName) {
                if (const auto value = ReadFiniteFloat(tag))
                    SetHeight(*value);
            } else if (name == UnitsName) {
                // StrToIntSon raises on text that is no integer, ending the load here with
                // notifications restored by the suspension.
                const int64_t ordinal = StrToIntSon(tag->Value());
                if (IsPageFormatUnits(ordinal))
                    SetUnits(TGR32_PageFormatUnits(ordinal));
            } else if (name == QualityName) {
                if (const auto value = ReadFiniteFloat(tag); value && *value > 0)
                    SetQuality(*value);
            } else if (name == OrientationName) {
                const int64_t ordinal = StrToIntSon(tag->Value());
                if (IsPageFormatOrientation(ordinal))
                    SetOrientation(TGR32_PageFormatOrientation(ordinal));
            } else {
                // Only tags with unrecognised names reach the hook; known tags with rejected
                // values are dropped silently.
                LoadSonTagsUnknown(tag);
            }
        }
    }
    // This is reached only after the suspension has restored the previous notification state, so
    // it fires only if notifications were on before the load.
    DoOnRebuild();
}

void TGR32_PageFormat::SaveSonTags(TZelSonTag* AParent) const
{
    // The order written here is the order the class documents for files; LoadSonTags itself
    // accepts tags in any order.
    AParent->AddSingle(WidthName, FWidth);
    AParent->AddSingle(HeightName, FHeight);
    AParent->AddInt(UnitsName, FUnits);
    AParent->AddSingle(QualityName, FQuality);
    AParent->AddInt(OrientationName, FOrientation);
    SaveSonTagsUnknown(AParent);
}

// The base class keeps no unknown tags; they are dropped on load and nothing extra is saved.
void TGR32_PageFormat::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_PageFormat::SaveSonTagsUnknown(TZelSonTag*) const {}
