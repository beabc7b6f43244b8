#pragma once

#include "GR32.h"
#include "TGR32_GradientStyle.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class TBitmap32;
class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

// The 256 colours a gradient is drawn from, first to last.
using TGR32_GradientTable = std::array<TColor32, 256>;

// A multi-colour gradient: the fill of texts, shapes and page backgrounds, and the content of the gradient preset
// files of the background catalogue.
//
// The colour stops are equally spaced. Drawing builds a table of 256 colours from them (see BuildTable), lays the
// table out as a small pattern bitmap according to the style (see PatternSize and PatternIndex), and stretches the
// pattern over the target rectangle, turned by Angle degrees about its centre when Angle is not 0.
//
// Changes go through the setters: an equal value does nothing; any other is recorded in the history (when there is
// one and it is on) under "<history name>.Colors" (the stops as an integer array), ".Style" (ordinal), ".Shift",
// ".Angle" (floats) or ".Reverse" (boolean), stored, and announced through OnRebuild. Undo and redo restore the
// fields straight from the history and announce once. The name (the preset file) is not part of the history.
//
// The history must outlive the gradient; the gradient takes itself out of the history when it dies.
//
// Files: tags "Colors" (one child "Color" = "$AARRGGBB" per stop), "Style" (ordinal), "Shift", "Angle" (floats),
// "Reverse" (1/0), in that order, then the tags of SaveSonTagsUnknown. Preset files hold them under a root
// named "Gradient".
class TGR32_Gradient : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_Gradient* ASender)>;

    // The colour AddColor appends.
    static constexpr TColor32 NewStopColor = 0xFF000000;
    // The root tag of gradient preset files.
    static const QString SonRootName;

    explicit TGR32_Gradient(TGR32_History* AHistory = nullptr);
    TGR32_Gradient(const TGR32_Gradient&) = delete;
    TGR32_Gradient& operator=(const TGR32_Gradient&) = delete;
    ~TGR32_Gradient() override;

    QString ClassName() const override { return QStringLiteral("TGR32_Gradient"); }

    TGR32_History* History() const { return FHistory; }
    const QString& Name() const { return FName; }
    const std::vector<TColor32>& Colors() const { return FColors; }
    TGR32_GradientStyle Style() const { return FStyle; }
    float Shift() const { return FShift; }
    float Angle() const { return FAngle; }
    bool Reverse() const { return FReverse; }
    bool RebuildEnable() const { return FRebuildEnable; }
    const TOnRebuild& OnRebuild() const { return FOnRebuild; }

    // Appends a black stop and returns its index. Recorded as a change of Colors.
    int AddColor();
    // Removes the stop at AId (later stops move down); nothing for an index outside the list. Recorded as a change
    // of Colors.
    void RemoveColor(int AId);

    // A change when the stops differ in number or in any value; the values are copied.
    void SetColors(const std::vector<TColor32>& AValue);
    // Ordinals outside the enumeration are ignored.
    void SetStyle(TGR32_GradientStyle AValue);
    // A value below 0 becomes 0.01. NaN and infinities are ignored.
    void SetShift(float AValue);
    // Brought into 0..360: a negative value v becomes 360 - |v| (repeated while still negative), then 360 is
    // subtracted while the value exceeds 360, so 360 stays 360 and 720 becomes 360. NaN and infinities are ignored.
    void SetAngle(float AValue);
    void SetReverse(bool AValue);
    // When different from Name, loads the preset file AValue (see LoadSon).
    void SetName(const QString& AValue);
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }

    // From another gradient: Style, Colors, Shift, Angle and Reverse through the setters as one history step,
    // announced once. The name is not copied. A source of any other kind (or none) changes nothing.
    virtual void Assign(const TGR32_HistoryObject* ASource);
    // Same name, the same stops in the same order, same style, shift, angle and reverse flag. False for null.
    bool IsEqualTo(const TGR32_Gradient* AGradient) const;
    // Fires OnRebuild when RebuildEnable is on and a handler is set.
    void DoOnRebuild();

    // Draws the gradient into ADest over ARect (clipped to ADest), replacing the pixels there (alpha included).
    // Nothing for an empty rectangle or when there are no stops; a single stop fills the rectangle with its colour.
    // An angle other than 0 turns the pattern about its centre into a new bitmap the size of the turned pattern's
    // bounding box, sampling the pattern (which wraps around at its edges) for every pixel of it; that bitmap takes
    // ADest's resampler settings and is stretched over ARect.
    void Draw(TBitmap32& ADest, const QRect& ARect) const;
    // The pattern Draw stretches over the rectangle before any turning: PatternSize(Style) pixels laid out from the
    // table of the stops (reversed when Reverse is set). Empty when there are no stops.
    void BuildPattern(TBitmap32& APattern) const;

    // Entry i is the colour at t = AShift * i / 256 along the stops: the first stop for t <= 0, the last for t >= 1,
    // otherwise the two stops around a = t * (count - 1) mixed channel by channel (alpha included) as
    // trunc((1 - f) * first + f * second), f = frac(a). One stop fills the table with it; no stops give transparent
    // black.
    static TGR32_GradientTable BuildTable(const std::vector<TColor32>& AStops, float AShift);
    // The size of a style's pattern (0 x 0 for an ordinal outside the enumeration).
    static QSize PatternSize(TGR32_GradientStyle AStyle);
    // The table entry of pattern pixel (AX, AY) of a style, always within 0..255.
    static int PatternIndex(TGR32_GradientStyle AStyle, int AX, int AY);

    // Sets Name to AName and, when the file is a tag tree whose root is "Gradient", reads its tags (as one history
    // step). False when the file is missing, damaged, of another kind or holds a value that is no number; the
    // gradient is then unchanged except for its name.
    bool LoadSon(const QString& AName);
    // Writes a tree with root "Gradient" to AName (an empty AName means Name); Name becomes that file. False when
    // there is no file name or the file can't be written.
    bool SaveSon(const QString& AName = QString());
    // Reads the known tags of AParent (every value checked before anything changes) and applies them through the
    // setters as one history step, announced once; every other tag goes to LoadSonTagsUnknown. A missing tag leaves
    // its property as it was, and so does a "Colors" tag without stops or a style outside the enumeration. A value
    // that is no number raises EGR32_ZelException before anything has changed.
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    // The change operations: record in the history, store, announce. The setters call them for real changes only.
    virtual void ChangeColors(const std::vector<TColor32>& AValue);
    virtual void ChangeStyle(TGR32_GradientStyle AValue);
    virtual void ChangeShift(float AValue);
    virtual void ChangeAngle(float AValue);
    virtual void ChangeReverse(bool AValue);

    // Hooks for a derived class's own tags: each tag LoadSonTags does not know, and the parent after the own tags.
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    class TSuspendRebuild;

    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

    TGR32_History* FHistory;
    QString FName;
    std::vector<TColor32> FColors{0xFF000000, 0xFFFFFFFF};
    TGR32_GradientStyle FStyle = gsLinearV;
    float FShift = 1;
    float FAngle = 0;
    bool FReverse = false;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
