#pragma once

#include "GR32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"

#include <QString>

#include <functional>

class TBitmap32;
class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

// The settings of a soft drop shadow: whether there is one, its direction (degrees), its offset (Length, in
// hundredths of the picture's perimeter), its blur (Smooth) and its colour. Drawing is done by
// DrawShadow (GR32_ZelShadow.h).
//
// Changes go through the setters: an equal value does nothing; any other is recorded in the history (when there is
// one and it is on) under "<history name>.Enable" (boolean), ".Angle", ".Length", ".Smooth" (floats) or ".Color"
// (integer), stored, and announced through OnRebuild. Undo and redo restore the fields straight from the history
// and announce once.
//
// The history must outlive the shadow; the shadow takes itself out of the history when it dies.
//
// Files: tags "Enable" (1/0), "Angle", "Length", "Smooth" (floats), "Color" ("$AARRGGBB"), in that order, then
// the tags of SaveSonTagsUnknown.
class TGR32_SoftShadow : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_SoftShadow* ASender)>;

    explicit TGR32_SoftShadow(TGR32_History* AHistory = nullptr);
    TGR32_SoftShadow(const TGR32_SoftShadow&) = delete;
    TGR32_SoftShadow& operator=(const TGR32_SoftShadow&) = delete;
    ~TGR32_SoftShadow() override;

    QString ClassName() const override { return QStringLiteral("TGR32_SoftShadow"); }

    TGR32_History* History() const { return FHistory; }
    bool Enable() const { return FEnable; }
    float Angle() const { return FAngle; }
    float Length() const { return FLength; }
    float Smooth() const { return FSmooth; }
    TColor32 Color() const { return FColor; }
    bool RebuildEnable() const { return FRebuildEnable; }
    const TOnRebuild& OnRebuild() const { return FOnRebuild; }

    void SetEnable(bool AValue);
    // NaN and infinities are ignored by the float setters.
    void SetAngle(float AValue);
    void SetLength(float AValue);
    void SetSmooth(float AValue);
    void SetColor(TColor32 AValue);
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }

    // From another shadow: Enable, Angle, Length, Smooth and Color through the setters as one history step,
    // announced once. A source of any other kind (or none) changes nothing.
    virtual void Assign(const TGR32_HistoryObject* ASource);
    // All five settings equal. Two missing shadows are equal; a missing and a present one are not.
    static bool isEqualTo(const TGR32_SoftShadow* A, const TGR32_SoftShadow* B);
    bool isEqualTo(const TGR32_SoftShadow* AShadow) const { return isEqualTo(this, AShadow); }
    // Fires OnRebuild when RebuildEnable is on and a handler is set.
    void DoOnRebuild();

    // When enabled, gives ABitmap its shadow (DrawShadow with these settings).
    void Draw(TBitmap32& ABitmap, bool ASaveProportions) const;

    // Reads the known tags of AParent (every value checked before anything changes) and applies them through the
    // setters as one history step, announced once; every other tag goes to LoadSonTagsUnknown. A missing tag leaves
    // its setting as it was. A value that is no number raises EGR32_ZelException before anything has changed.
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    // The change operations: record in the history, store, announce. The setters call them for real changes only.
    virtual void ChangeEnable(bool AValue);
    virtual void ChangeAngle(float AValue);
    virtual void ChangeLength(float AValue);
    virtual void ChangeSmooth(float AValue);
    virtual void ChangeColor(TColor32 AValue);

    // Hooks for a derived class's own tags: each tag LoadSonTags does not know, and the parent after the own tags.
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    class TSuspendRebuild;

    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

    TGR32_History* FHistory;
    bool FEnable = false;
    float FAngle = -45;
    float FLength = 0.5f;
    float FSmooth = 2;
    TColor32 FColor = 0xFF000000;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
