#pragma once

#include "GR32_Zel.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"

#include <QSize>
#include <QString>

#include <functional>

class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

// The format of a page: width and height in a unit of length, the resolution at which the page is rendered for
// output (dots per inch) and the orientation. pfoPortrait exchanges width and height of the effective size, so a
// format is usually stored with its longer side as the width and shaped by its orientation.
//
// Changes go through the setters: an equal value (floats compared exactly) does nothing; any other is recorded in
// the history (when there is one and it is on) under "<history name>.Width" and so on, stored, and announced
// through OnRebuild. Undo and redo restore the fields straight from the history and announce once.
//
// The history must outlive the format; the format takes itself out of the history when it dies (Clear(this), which
// also cuts the redo branch).
//
// Files: tags "Width", "Height" (floats), "Units" (ordinal), "Quality" (float), "Orientation" (ordinal), in that
// order, then the tags of SaveSonTagsUnknown.
class TGR32_PageFormat : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_PageFormat* ASender)>;

    // No side of a pixel size handed out by OriginalSize or DisignSize exceeds this, whatever the format holds,
    // so that nobody allocates a bitmap from an absurd or hostile size.
    static constexpr int MaxPixelSize = 30000;

    // Switches a format's notifications off for a scope and back to what they were, also when an exception leaves
    // the scope. Nothing is fired on the way out.
    class TSuspendRebuild
    {
    public:
        explicit TSuspendRebuild(TGR32_PageFormat& AFormat) : FFormat(AFormat), FWasEnabled(AFormat.RebuildEnable())
        {
            AFormat.SetRebuildEnable(false);
        }
        TSuspendRebuild(const TSuspendRebuild&) = delete;
        TSuspendRebuild& operator=(const TSuspendRebuild&) = delete;
        ~TSuspendRebuild() { FFormat.SetRebuildEnable(FWasEnabled); }

    private:
        TGR32_PageFormat& FFormat;
        bool FWasEnabled;
    };

    explicit TGR32_PageFormat(TGR32_History* AHistory = nullptr);
    TGR32_PageFormat(const TGR32_PageFormat&) = delete;
    TGR32_PageFormat& operator=(const TGR32_PageFormat&) = delete;
    ~TGR32_PageFormat() override;

    QString ClassName() const override { return QStringLiteral("TGR32_PageFormat"); }

    TGR32_History* History() const { return FHistory; }
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    TGR32_PageFormatUnits Units() const { return FUnits; }
    float Quality() const { return FQuality; }
    TGR32_PageFormatOrientation Orientation() const { return FOrientation; }
    bool RebuildEnable() const { return FRebuildEnable; }
    const TOnRebuild& OnRebuild() const { return FOnRebuild; }

    void SetWidth(float AValue);
    void SetHeight(float AValue);
    void SetUnits(TGR32_PageFormatUnits AValue);
    void SetQuality(float AValue);
    void SetOrientation(TGR32_PageFormatOrientation AValue);
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }

    // From another page format: the five properties through the setters as one history step, announced once.
    // A source of any other kind (or none) changes nothing but is still announced.
    virtual void Assign(const TGR32_HistoryObject* ASource);
    bool isEqual(const TGR32_PageFormat& AOther) const;
    // Fires OnRebuild when RebuildEnable is on and a handler is set.
    void DoOnRebuild();

    // The size in whole pixels at the format's resolution (or at AQuality when that is above 0), exchanged for
    // pfoPortrait; each side clamped to 0..MaxPixelSize.
    void OriginalSize(int& AW, int& AH) const;
    void OriginalSize(int& AW, int& AH, float AQuality) const;
    // The size at which the page is shown while designing: the rounded width and height, taken as plain numbers
    // whatever the unit and exchanged for pfoPortrait, fitted (FitSize mode 0) into a box of APercent per cent of
    // the screen, (screen width div 100) × APercent by (screen height div 100) × APercent; each side clamped to
    // 0..MaxPixelSize (only absurd formats reach the cap; a capped size loses its proportions).
    void DisignSize(int& AW, int& AH, int APercent) const;

    // Where DisignSize takes the screen size from. Tools without a screen (and the tests) keep the default, a fixed
    // 1920 × 1080; the editor sets the size of its primary screen at start-up. An empty function restores the
    // default. May be called from any thread.
    static void SetScreenSizeProvider(std::function<QSize()> AProvider);
    static QSize ScreenSize();

    // Reads the known tags of AParent through the setters with notifications suspended, passes every other tag to
    // LoadSonTagsUnknown, then announces once. A missing tag leaves its property as it was. A number that does not
    // parse raises EGR32_ZelException (the load fails there); notifications are re-enabled even then, but not fired.
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

protected:
    // The change operations: record in the history, store, announce. The setters call them for real changes only.
    virtual void ChangeWidth(float AValue);
    virtual void ChangeHeight(float AValue);
    virtual void ChangeUnits(TGR32_PageFormatUnits AValue);
    virtual void ChangeQuality(float AValue);
    virtual void ChangeOrientation(TGR32_PageFormatOrientation AValue);

    // Hooks for a derived class's own tags: each tag LoadSonTags does not know, and the parent after the own tags.
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;

private:
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

    TGR32_History* FHistory;
    float FWidth = 800;
    float FHeight = 600;
    TGR32_PageFormatUnits FUnits = pfuPx;
    float FQuality = 96;
    TGR32_PageFormatOrientation FOrientation = pfoLandscape;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
