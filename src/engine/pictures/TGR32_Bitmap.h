#pragma once

#include "GR32.h"
#include "TBitmap32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_ImageEnSaveProp.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class TGR32_History;
class TGR32_HistoryNote;
class TZelSonTag;

// The program's picture: a 32-bit bitmap that knows the file it shows and how that file is stored in a project.
//
// Identity. Name() is the full path of the image file (or, for a picture read from a document whose file is
// missing, the relative resource name it was given). Every SetName makes a new storage name GenName(): a time stamp
// "yyyyMMddhhmmsszzz" unique in the process, under which a user's own photo is stored when a project is saved
// (GetNewSavedName). Files of the installation's and the user's resource folders are stored by their relative
// resource names instead; the installation's own files are not copied into projects at all (GetOldSavedName).
//
// Loading never raises: a missing or undecodable file is replaced by the placeholder "Image/ImageNotFound.png" and
// its name is reported once per process (MissingFiles()).
//
// A new bitmap draws blended (dmBlend, cmMerge) and resamples with TDraftResampler, pamTransparentEdge and
// TBoxKernel; ApplyResampler changes and remembers those settings.
class TGR32_Bitmap : public TBitmap32, public TGR32_HistoryObject
{
public:
    enum TGR32_BitmapFlag { bfReplacedToBlank = 1 };
    using TOnRebuild = std::function<void(TGR32_Bitmap* ASender)>;

    TGR32_Bitmap();
    // CreateHistory: name changes are recorded in AHistory, which must outlive the bitmap.
    explicit TGR32_Bitmap(TGR32_History* AHistory);
    TGR32_Bitmap(const TGR32_Bitmap&) = delete;
    TGR32_Bitmap& operator=(const TGR32_Bitmap&) = delete;
    ~TGR32_Bitmap() override;

    QString ClassName() const override { return QStringLiteral("TGR32_Bitmap"); }
    TGR32_History* History() const { return FHistory; }

    // Pixels and settings; from another TGR32_Bitmap also its name (in one history change) and its remembered
    // resampling settings. Alpha flags are not copied.
    void Assign(const TBitmap32& ASource) override;

    // Resampling settings, remembered so that copies and reloads keep them. Class names are the tokens of the
    // settings files ("TDraftResampler", "TKernelResampler", "TCubicKernel" …); unknown names keep the current one.
    void ApplyResampler(const TBitmap32& ASource);
    void ApplyResampler(const TGR32_Bitmap& ASource);
    void ApplyResampler(const QString& AResampler);
    void ApplyResampler(TPixelAccessMode APixelAccess);
    void ApplyKernel(const QString& AKernel);
    void ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess);
    void ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess, const QString& AKernel);
    const QString& ResamplerName() const { return FResamplerName; }
    TPixelAccessMode PixelAccess() const { return FPixelAccess; }
    const QString& KernelName() const { return FKernelName; }

    const QString& Name() const { return FName; }
    void SetName(const QString& AValue);
    const QString& OldName() const { return FOldName; }
    void SetOldName(const QString& AValue) { FOldName = AValue; }
    const QString& GenName() const { return FGenName; }
    const QString& GenExt() const { return FGenExt; }
    // The name a document gave this picture that was refused as unsafe (absolute, with "..", outside every
    // resource folder); the picture then has no file. Listed by GetUsesFile with an empty path, so tools that report
    // missing files name it (a save leaves it out).
    const QString& RefusedName() const { return FRefusedName; }
    void SetGenExt(const QString& AValue) { FGenExt = AValue; }
    int Flags() const { return FFlags; }
    void SetFlags(int AValue) { FFlags = AValue; }
    bool HasAlphaChannel() const { return FHasAlphaChannel; }
    void SetHasAlphaChannel(bool AValue) { FHasAlphaChannel = AValue; }
    void CreateAlphaChannel() { FHasAlphaChannel = true; }
    bool ExtractAlphaChannel() const { return FExtractAlphaChannel; }
    void SetExtractAlphaChannel(bool AValue);

    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AHandler) { FOnRebuild = std::move(AHandler); }
    void DoOnRebuild() override;

    // Background loading (picture-loading threads) marks the bitmaps it works on.
    bool LoadByThread = false;
    bool LoadByThreadFinished = false;

    // Loads an image file. AScale is a decode hint (the decoder may decode a JPEG at a reduced scale, never below
    // the hint); ASize, when given, is the bitmap's final size (with AProp: the image fitted inside it keeping its
    // proportions), the image drawn stretched into it with this bitmap's resampler. (0, 0) means "not given".
    // A file that cannot be loaded is reported (once per process) and replaced by the placeholder, whose result is
    // returned (the bitmap then shows, and is named after, the placeholder); false when not even that loads.
    // AFromThread: called on a loading thread, so no change notification is fired.
    bool LoadImageEn(const QString& AName, QPoint AScale = QPoint(), QPoint ASize = QPoint(), bool AProp = false,
                     bool AFromThread = false);
    // The image's pixel size from its header, width and height exchanged for EXIF orientations 5..8; (0, 0) for an
    // empty name; the placeholder's size (after reporting) for a missing or unreadable file.
    static QPoint LoadImageEnSize(const QString& AName);
    // Writes the image by its extension (".mask", ".frame", ".texture": JPEG; with ExtractAlphaChannel a mask or
    // frame is written as its alpha plane). True only when the file was completely written.
    // AError (optional) tells why it was not, with the system's reason.
    bool SaveImageEn(const QString& AName, const TGR32_ImageEnSaveProp* AProp = nullptr,
                     QString* AError = nullptr) const;

    // Masks, on the area common to both bitmaps. With an alpha limit: each pixel's alpha falls to the mask's
    // intensity (255 minus it with AInverse) where that is lower. With a colour: each colour channel moves toward
    // ABackColor by the mask's intensity (white areas take ABackColor); alpha unchanged.
    void DrawMask(const TBitmap32& AMask, bool AInverse);
    void DrawMask(const TBitmap32& AMask, TColor32 ABackColor, bool AInverse);
    // Crops: the window ACrop (fractions of AImage) drawn stretched over the whole bitmap, which takes AImage's
    // size, or ASize with the window first moved by (-AOffsetX, -AOffsetY) and then moved (never resized) back
    // inside the image.
    void DrawCrop(const TBitmap32& AImage, const TFloatRect& ACrop);
    void DrawCrop(const TBitmap32& AImage, const TFloatRect& ACrop, QPoint ASize, float AOffsetX, float AOffsetY);
    // DrawCrop of the picture in AFile as LoadImageEn(AFile, AHint) would load it into APicture (whose draw settings
    // and resampler it takes), read a few rows at a time so that it is never whole in memory. The same pixels as
    // loading and DrawCrop. False, with this bitmap's pixels undefined, when the file is not one read so (only
    // upright baseline JPEGs are) or its rows could not be read: then load it and DrawCrop.
    bool DrawCropFromFile(const QString& AFile, QPoint AHint, const TBitmap32& APicture, const TFloatRect& ACrop,
                          QPoint ASize, float AOffsetX, float AOffsetY);
    // A contour: the picture shrunk by margins (percent of the mean side: left, top, right, bottom) over AColor.
    void DrawConture(TColor32 AColor, const TFloatRect& ASize);
    static void Bitmap32DrawConture(TBitmap32& ABitmap, TColor32 AColor, const TFloatRect& ASize);
    // The soft drop shadow (see GR32_ZelShadow.h).
    void DrawShadow(TColor32 AColor, float ALength, float AAngle, float ASmooth, bool ASaveProportions);

    // Names for saving a project: the file to copy (empty for the installation's files and for placeholders), the
    // member name to store it under, and the file to show.
    QString GetOldSavedName() const;
    QString GetNewSavedName() const;
    QString GetNormalizeName() const;
    void GetUsesFile(TGR32_UsesFileList& AList) const;

    // One child "Name" = APath + GetNewSavedName(). Reading resolves the stored name (without "$DataFolder$",
    // prefixed with APath) in the temporary, user and installation folders; a name that cannot be resolved safely is
    // kept as it was read (and will load as missing), one that tries to leave the resource folders is dropped.
    void LoadSonTags(const TZelSonTag* AParent, const QString& APath = QString());
    void SaveSonTags(TZelSonTag* AParent, const QString& APath = QString()) const;

    // The files that could not be loaded since the list was last cleared (each once), and whether there were any.
    static QStringList MissingFiles();
    static bool HasMissingFiles();
    static void ClearMissingFiles();
    // With French texts the placeholders have their own pictures ("Image/Blank_fr.png" …).
    static void SetFrenchPlaceholders(bool AValue);

    // The placeholder shown for missing pictures, and the empty photo slot.
    static inline const QString ImageNotFound = QStringLiteral("Image/ImageNotFound.png");
    static inline const QString ImageBlank = QStringLiteral("Image/Blank.png");

protected:
    virtual void LoadSonTagsUnknown(const TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;
    virtual void ChangeName(const QString& AValue);

private:
    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);
    void MakeGenName();
    bool ReportMissing(const QString& AName);
    bool Load(const QString& AName, QPoint AScale, QPoint ASize, bool AProp, bool AFromThread, int ADepth);

    TGR32_History* FHistory = nullptr;
    QString FName;
    QString FRefusedName;
    QString FOldName;
    QString FGenExt;
    QString FGenName;
    int FFlags = 0;
    bool FHasAlphaChannel = false;
    bool FExtractAlphaChannel = false;
    QString FResamplerName = QStringLiteral("TDraftResampler");
    TPixelAccessMode FPixelAccess = pamTransparentEdge;
    QString FKernelName = QStringLiteral("TBoxKernel");
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
