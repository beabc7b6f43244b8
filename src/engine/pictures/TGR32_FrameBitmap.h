#pragma once

#include "TGR32_Bitmap.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_HistoryValue.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

enum TGR32_FrameBitmapType { fbtFull = 0, fbtExt = 1 };

// A decorative frame drawn over a photo, made of a frame picture and two masks.
// - fbtFull: the frame picture (and its masks) have the photo's size; the photo is fitted into the window Rect
//   (fractions of the frame picture), MaskA cuts the frame picture, MaskB cuts both, and the frame is laid over.
// - fbtExt: the frame picture is one square tile whose top side is the outer edge; the photo is inset and the
//   border is tiled around it, with mitred corners. Size is the border's thickness in percent of the mean side.
// Pictures are loaded at the size needed (Reload), drawn, and released again (FreeResource); names are kept.
class TGR32_FrameBitmap : public TGR32_HistoryObject
{
public:
    // The widest border Size (per cent of the picture's mean side) a file may set: a border as wide as the whole
    // picture is already far past any frame. Drawing allocates tiles of this size.
    static constexpr float MaxSize = 100;

    using TOnRebuild = std::function<void(TGR32_FrameBitmap* ASender)>;

    explicit TGR32_FrameBitmap(TGR32_History* AHistory = nullptr);
    TGR32_FrameBitmap(const TGR32_FrameBitmap&) = delete;
    TGR32_FrameBitmap& operator=(const TGR32_FrameBitmap&) = delete;
    ~TGR32_FrameBitmap() override;

    QString ClassName() const override { return QStringLiteral("TGR32_FrameBitmap"); }

    // Types, Enable, Rect and Size through the setters and the three pictures, in one history change.
    void Assign(const TGR32_FrameBitmap& ASource);
    void ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess, const QString& AKernel);
    // Releases the three pictures' pixels, keeping their names.
    void FreeResource();
    // Loads what the kind of frame needs for a photo of ASize pixels (AScale: decode hint). Nothing when disabled.
    void Reload(QPoint AScale, QPoint ASize);
    // Draws the frame onto AImage (which may be replaced by a larger or re-fitted picture). Nothing when disabled.
    void Draw(TBitmap32& AImage) const;
    // fbtExt: where the photo goes inside a picture of APl pixels (all zero when there is no border).
    QRect GetCenterSize(QPoint APl) const;

    bool LoadSon(const QString& AName);
    bool SaveSon(const QString& AName);
    void GetUsesFile(TGR32_UsesFileList& AList) const;
    void LoadSonTags(const TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

    const QString& Name() const { return FName; }
    void SetName(const QString& AValue);
    TGR32_FrameBitmapType Types() const { return FTypes; }
    void SetTypes(TGR32_FrameBitmapType AValue);
    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue);
    const TFloatRect& Rect() const { return FRect; }
    void SetRect(const TFloatRect& AValue);
    float Size() const { return FSize; }
    void SetSize(float AValue);
    TGR32_Bitmap& Frame() { return *FFrame; }
    TGR32_Bitmap& MaskA() { return *FMaskA; }
    TGR32_Bitmap& MaskB() { return *FMaskB; }
    const TGR32_Bitmap& Frame() const { return *FFrame; }
    const TGR32_Bitmap& MaskA() const { return *FMaskA; }
    const TGR32_Bitmap& MaskB() const { return *FMaskB; }

    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AHandler) { FOnRebuild = std::move(AHandler); }
    void DoOnRebuild();

    // The resampler of output-quality drawing (the photo fitted into the frame), set from the editor settings.
    static void SetOutputResampler(const QString& AResampler, TPixelAccessMode APixelAccess, const QString& AKernel);

protected:
    virtual void LoadSonTagsUnknown(const TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;
    virtual void ChangeTypes(TGR32_FrameBitmapType AValue);
    virtual void ChangeEnable(bool AValue);
    virtual void ChangeRect(const TFloatRect& AValue);
    virtual void ChangeSize(float AValue);

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    void Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    void DrawFull(TBitmap32& AImage) const;
    void DrawExt(TBitmap32& AImage) const;
    // The relative resource folder of the frame file, as the prefix of the pictures' stored names.
    QString PicturePath() const;

    TGR32_History* FHistory = nullptr;
    QString FName;
    TGR32_FrameBitmapType FTypes = fbtFull;
    bool FEnable = false;
    std::unique_ptr<TGR32_Bitmap> FFrame;
    std::unique_ptr<TGR32_Bitmap> FMaskA;
    std::unique_ptr<TGR32_Bitmap> FMaskB;
    TFloatRect FRect{0, 0, 1, 1};
    float FSize = 5;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
