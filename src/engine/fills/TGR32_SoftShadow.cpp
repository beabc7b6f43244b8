/*
 * Implements the soft shadow settings. The setters drop non-finite and unchanged values; the
 * Change operations record the old and new value through Record, store the field and announce
 * through DoOnRebuild. HistoryEvent answers undo and redo by writing the noted values straight
 * back into the fields. Assign and LoadSonTags run several setters inside one TGR32_HistoryChange,
 * with notifications held off by TSuspendRebuild and fired once after the commit.
 */
#include "TGR32_SoftShadow.h"

#include "EGR32_ZelException.h"
#include "GR32_ZelShadow.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace {

// These names serve both as file tag names and as the property part of the history keys built by
// HistoryKey.
const QString EnableName = QStringLiteral("Enable");
const QString AngleName = QStringLiteral("Angle");
const QString LengthName = QStringLiteral("Length");
const QString SmoothName = QStringLiteral("Smooth");
const QString ColorName = QStringLiteral("Color");

// Readers of one tag's value: text that is no number raises, so that a damaged file changes nothing. A number that
// is no finite 32-bit float is skipped.
std::optional<float> ReadFiniteFloat(const TZelSonTag* ATag)
{
    // The range is checked on the double before narrowing: 1e39 is finite as a double but beyond
    // FLT_MAX, so it is skipped instead of becoming infinity in the cast.
    const double value = StrToFloatAnySep(ATag->Value());
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

bool ReadBool(const TZelSonTag* ATag)
{
    if (const auto value = TryStrToBoolSon(ATag->Value()))
        return *value;
    // There is no fallback value: an unreadable boolean aborts LoadSonTags inside its reading
    // loop, before any setter has run.
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid boolean value").arg(ATag->Value()));
}

} // namespace

// Switches the shadow's notifications off for a scope and back to what they were, also when an exception leaves
// the scope. Nothing is fired on the way out.
class TGR32_SoftShadow::TSuspendRebuild
{
public:
    // The earlier flag is kept, so a nested suspension restores "off" rather than switching
    // notifications back on too early.
    explicit TSuspendRebuild(TGR32_SoftShadow& AShadow) : FShadow(AShadow), FWasEnabled(AShadow.FRebuildEnable)
    {
        AShadow.FRebuildEnable = false;
    }
    TSuspendRebuild(const TSuspendRebuild&) = delete;
    TSuspendRebuild& operator=(const TSuspendRebuild&) = delete;
    ~TSuspendRebuild() { FShadow.FRebuildEnable = FWasEnabled; }

private:
    TGR32_SoftShadow& FShadow;
    bool FWasEnabled;
};

TGR32_SoftShadow::TGR32_SoftShadow(TGR32_History* AHistory) : FHistory(AHistory) {}

TGR32_SoftShadow::~TGR32_SoftShadow()
{
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_SoftShadow::SetEnable(bool AValue)
{
    if (AValue != FEnable)
        ChangeEnable(AValue);
}

void TGR32_SoftShadow::SetAngle(float AValue)
{
    // A NaN compares unequal to everything, so without the isfinite test it would count as a
    // change on every call.
    if (std::isfinite(AValue) && AValue != FAngle)
        ChangeAngle(AValue);
}

void TGR32_SoftShadow::SetLength(float AValue)
{
    if (std::isfinite(AValue) && AValue != FLength)
        ChangeLength(AValue);
}

void TGR32_SoftShadow::SetSmooth(float AValue)
{
    if (std::isfinite(AValue) && AValue != FSmooth)
        ChangeSmooth(AValue);
}

void TGR32_SoftShadow::SetColor(TColor32 AValue)
{
    if (AValue != FColor)
        ChangeColor(AValue);
}

void TGR32_SoftShadow::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // Nothing is recorded without a history or when BeginChange returns false; HistoryEvent is
    // handed over as the callback that later receives this step's undo and redo.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_SoftShadow::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_SoftShadow::ChangeEnable(bool AValue)
{
    // Record must run before the assignment, because the old value is taken from the field itself.
    Record(EnableName, AValue, FEnable);
    FEnable = AValue;
    DoOnRebuild();
}

void TGR32_SoftShadow::ChangeAngle(float AValue)
{
    Record(AngleName, AValue, FAngle);
    FAngle = AValue;
    DoOnRebuild();
}

void TGR32_SoftShadow::ChangeLength(float AValue)
{
    Record(LengthName, AValue, FLength);
    FLength = AValue;
    DoOnRebuild();
}

void TGR32_SoftShadow::ChangeSmooth(float AValue)
{
    Record(SmoothName, AValue, FSmooth);
    FSmooth = AValue;
    DoOnRebuild();
}

void TGR32_SoftShadow::ChangeColor(TColor32 AValue)
{
    // The colour goes into the history as a 64-bit integer, so 0xFF000000 stays positive
    // (4278190080); HistoryEvent masks it back to 32 bits.
    Record(ColorName, int64_t(AValue), int64_t(FColor));
    FColor = AValue;
    DoOnRebuild();
}

void TGR32_SoftShadow::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                    TGR32_HistoryNoteMode AMode)
{
    // Notes aimed at other objects are ignored.
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo) {
        // Straight into the fields: nothing may be recorded while a step runs.
        ANote.GetValue(HistoryKey(EnableName), FEnable);
        ANote.GetValue(HistoryKey(AngleName), FAngle);
        ANote.GetValue(HistoryKey(LengthName), FLength);
        ANote.GetValue(HistoryKey(SmoothName), FSmooth);
        int64_t color = 0;
        // GetValue reports whether the note holds the key; without it the colour stays as it is.
        if (ANote.GetValue(HistoryKey(ColorName), color))
            FColor = TColor32(uint64_t(color) & 0xFFFFFFFFu);
    }
    // Every mode except destroy announces, including modes that changed no field.
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_SoftShadow::Assign(const TGR32_HistoryObject* ASource)
{
    const auto* source = dynamic_cast<const TGR32_SoftShadow*>(ASource);
    // Self-assignment returns before a history step opens or anything is announced.
    if (!source || source == this)
        return;
    TGR32_HistoryChange change(FHistory);
    {
        TSuspendRebuild suspend(*this);
        SetEnable(source->FEnable);
        SetAngle(source->FAngle);
        SetLength(source->FLength);
        SetSmooth(source->FSmooth);
        SetColor(source->FColor);
    }
    // The suspension has already ended in the inner scope, so the DoOnRebuild after Commit is not
    // swallowed.
    change.Commit();
    DoOnRebuild();
}

bool TGR32_SoftShadow::isEqualTo(const TGR32_SoftShadow* A, const TGR32_SoftShadow* B)
{
    if (!A || !B)
        return !A && !B;
    // Floats are compared exactly, so values that differ only by rounding count as different.
    return A->FEnable == B->FEnable && A->FAngle == B->FAngle && A->FLength == B->FLength && A->FSmooth == B->FSmooth &&
           A->FColor == B->FColor;
}

void TGR32_SoftShadow::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

void TGR32_SoftShadow::Draw(TBitmap32& ABitmap, bool ASaveProportions) const
{
    // A disabled shadow leaves the bitmap untouched.
    if (FEnable)
        DrawShadow(ABitmap, FColor, FLength, FAngle, FSmooth, ASaveProportions);
}

void TGR32_SoftShadow::LoadSonTags(TZelSonTag* AParent)
{
    if (!AParent)
        return;
    // Everything is read and checked first, so that a value that is no number leaves the shadow as it was.
    std::optional<bool> enable;
    std::optional<float> angle;
    std::optional<float> length;
    std::optional<float> smooth;
    std::optional<TColor32> color;
    // Unknown tags keep their file order and reach the hook only after every known value has been
    // checked.
    std::vector<TZelSonTag*> unknown;
    for (TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        // A repeated tag overwrites the earlier reading; a later float out of range even clears an
        // earlier valid one to nothing.
        if (name == EnableName)
            enable = ReadBool(tag);
        else if (name == AngleName)
            angle = ReadFiniteFloat(tag);
        else if (name == LengthName)
            length = ReadFiniteFloat(tag);
        else if (name == SmoothName)
            smooth = ReadFiniteFloat(tag);
        else if (name == ColorName)
            color = StrToColorSon(tag->Value());
        else
            unknown.push_back(tag);
    }
    TGR32_HistoryChange change(FHistory);
    {
        TSuspendRebuild suspend(*this);
        // The setters still filter equal and non-finite values, so only real changes enter the
        // step.
        if (enable)
            SetEnable(*enable);
        if (angle)
            SetAngle(*angle);
        if (length)
            SetLength(*length);
        if (smooth)
            SetSmooth(*smooth);
        if (color)
            SetColor(*color);
        for (TZelSonTag* tag : unknown)
            LoadSonTagsUnknown(tag);
    }
    change.Commit();
    DoOnRebuild();
}

void TGR32_SoftShadow::SaveSonTags(TZelSonTag* AParent) const
{
    AParent->AddBool(EnableName, FEnable, TZelBoolForm::Integer);
    AParent->AddSingle(AngleName, FAngle);
    AParent->AddSingle(LengthName, FLength);
    AParent->AddSingle(SmoothName, FSmooth);
    AParent->AddColor(ColorName, FColor);
    SaveSonTagsUnknown(AParent);
}

// The base hooks ignore unknown tags and add none.
void TGR32_SoftShadow::LoadSonTagsUnknown(TZelSonTag*) {}

void TGR32_SoftShadow::SaveSonTagsUnknown(TZelSonTag*) const {}
