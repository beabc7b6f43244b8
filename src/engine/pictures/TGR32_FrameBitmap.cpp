/*
 * Draws a frame around a photo in one of two ways. With fbtFull, a frame picture and two masks are
 * composed over the photo, which is first fitted into a window. With fbtExt, a border is tiled
 * from one picture, with mitred corners. Setters record old and new values in the shared history
 * and notify the owner through DoOnRebuild; HistoryEvent restores the fields on undo and redo.
 * Frames are read from and written to son files, with their pictures stored beside them. The
 * resampler used to scale the photo is one process-wide setting guarded by a mutex.
 */
#include "TGR32_FrameBitmap.h"

#include "EGR32_ZelTooLarge.h"
#include "GR32_Resamplers.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TManagerFolder.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// The settings used for the photo in every frame, starting as a cubic kernel resampler;
// SetOutputResampler replaces them for all frames.
struct TOutputResampler {
    std::mutex Mutex;
    QString Resampler = QStringLiteral("TKernelResampler");
    TPixelAccessMode PixelAccess = pamTransparentEdge;
    QString Kernel = QStringLiteral("TCubicKernel");
};
TOutputResampler& Output()
{
    static TOutputResampler output;
    return output;
}

void ApplyOutputResampler(TGR32_Bitmap& ABitmap)
{
    // All three fields are read under one lock, so a concurrent SetOutputResampler cannot leave
    // the bitmap with mixed settings.
    std::lock_guard lock(Output().Mutex);
    ABitmap.ApplyResampler(Output().Resampler, Output().PixelAccess, Output().Kernel);
}

int Round(double AValue)
{
    // Rounds half to even: 2.5 becomes 2 and 3.5 becomes 4.
    return int(RoundHalfEven(AValue));
}

// A rectangle from its four edges (right and bottom exclusive, as the drawing code thinks of them).
QRect Edges(int ALeft, int ATop, int ARight, int ABottom)
{
    // QRect's bottom-right corner is inclusive, hence the -1: Edges(0, 0, 10, 10) is 10×10.
    return QRect(QPoint(ALeft, ATop), QPoint(ARight - 1, ABottom - 1));
}

uint8_t MaskValue(TColor32 APixel, bool AFromAlpha)
{
    // The mask's value comes from its alpha when it was loaded with ExtractAlphaChannel, otherwise
    // from its intensity.
    return AFromAlpha ? AlphaComponent(APixel) : Intensity(APixel);
}

void LimitAlpha(TColor32& APixel, uint8_t AValue)
{
    // Alpha can only fall and the colour bits stay as they are. With alpha 200, a value of 100
    // gives 100, while 250 leaves 200.
    if (AValue < AlphaComponent(APixel))
        APixel = (APixel & 0x00FFFFFFu) | (TColor32(AValue) << 24);
}

const QString KTypes = QStringLiteral("Types");
const QString KEnable = QStringLiteral("Enable");
const QString KFrame = QStringLiteral("Frame");
const QString KMaskA = QStringLiteral("MaskA");
const QString KMaskB = QStringLiteral("MaskB");
const QString KRect = QStringLiteral("Rect");
const QString KSize = QStringLiteral("Size");

} // namespace

// All three pictures share the frame's history. Their storage extensions choose how they are
// written. The masks use nearest-neighbour resampling, so scaling them never blends neighbouring
// mask values.
TGR32_FrameBitmap::TGR32_FrameBitmap(TGR32_History* AHistory)
    : FHistory(AHistory), FFrame(std::make_unique<TGR32_Bitmap>(AHistory)),
      FMaskA(std::make_unique<TGR32_Bitmap>(AHistory)), FMaskB(std::make_unique<TGR32_Bitmap>(AHistory))
{
    FFrame->SetGenExt(QStringLiteral(".frame"));
    FMaskA->SetGenExt(QStringLiteral(".mask"));
    FMaskB->SetGenExt(QStringLiteral(".mask"));
    FMaskA->ApplyResampler(QStringLiteral("TNearestResampler"));
    FMaskB->ApplyResampler(QStringLiteral("TNearestResampler"));
    // The pictures tell the frame, which tells its owner.
    for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
        b->SetOnRebuild([this](TGR32_Bitmap*) { DoOnRebuild(); });
}

TGR32_FrameBitmap::~TGR32_FrameBitmap()
{
    // The handlers capture this, so they are cleared before the members are destroyed after the
    // body. The frame's history entries are cleared next.
    for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
        b->SetOnRebuild(nullptr);
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_FrameBitmap::SetOutputResampler(const QString& AResampler, TPixelAccessMode APixelAccess,
                                           const QString& AKernel)
{
    std::lock_guard lock(Output().Mutex);
    Output().Resampler = AResampler;
    Output().PixelAccess = APixelAccess;
    Output().Kernel = AKernel;
}

void TGR32_FrameBitmap::DoOnRebuild()
{
    // A notification needs both the enable flag and a handler.
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

void TGR32_FrameBitmap::Record(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld)
{
    // When no change can be begun, nothing is recorded, but the caller still updates the field and
    // notifies.
    if (!FHistory || !FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_FrameBitmap::HistoryEvent>(this)))
        return;
    FHistory->SetValue(HistoryKey(AProperty), ANew, AOld);
    FHistory->EndChange(true);
}

void TGR32_FrameBitmap::SetTypes(TGR32_FrameBitmapType AValue)
{
    // Setting an equal value is neither recorded nor notified.
    if (AValue != FTypes)
        ChangeTypes(AValue);
}

void TGR32_FrameBitmap::ChangeTypes(TGR32_FrameBitmapType AValue)
{
    // The recording happens before the assignment so that the old value can still be read.
    Record(KTypes, int64_t(AValue), int64_t(FTypes));
    FTypes = AValue;
    DoOnRebuild();
}

void TGR32_FrameBitmap::SetEnable(bool AValue)
{
    if (AValue != FEnable)
        ChangeEnable(AValue);
}

void TGR32_FrameBitmap::ChangeEnable(bool AValue)
{
    Record(KEnable, AValue, FEnable);
    FEnable = AValue;
    DoOnRebuild();
}

void TGR32_FrameBitmap::SetRect(const TFloatRect& AValue)
{
    // Compared bytewise, like the stored floats.
    if (std::memcmp(&AValue, &FRect, sizeof(TFloatRect)) != 0)
        ChangeRect(AValue);
}

void TGR32_FrameBitmap::ChangeRect(const TFloatRect& AValue)
{
    // The four sides form one history change, so a single undo restores the whole rectangle.
    if (FHistory && FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_FrameBitmap::HistoryEvent>(this))) {
        FHistory->SetValue(HistoryKey(QStringLiteral("Rect.Left")), AValue.Left, FRect.Left);
        FHistory->SetValue(HistoryKey(QStringLiteral("Rect.Top")), AValue.Top, FRect.Top);
        FHistory->SetValue(HistoryKey(QStringLiteral("Rect.Right")), AValue.Right, FRect.Right);
        FHistory->SetValue(HistoryKey(QStringLiteral("Rect.Bottom")), AValue.Bottom, FRect.Bottom);
        FHistory->EndChange(true);
    }
    FRect = AValue;
    DoOnRebuild();
}

void TGR32_FrameBitmap::SetSize(float AValue)
{
    if (AValue != FSize)
        ChangeSize(AValue);
}

void TGR32_FrameBitmap::ChangeSize(float AValue)
{
    Record(KSize, AValue, FSize);
    FSize = AValue;
    DoOnRebuild();
}

void TGR32_FrameBitmap::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                     TGR32_HistoryNoteMode AMode)
{
    // Notes belonging to other objects are ignored.
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo) {
        int64_t types = 0;
        // A stored type other than the two known values leaves FTypes unchanged.
        if (ANote.GetValue(HistoryKey(KTypes), types) && (types == fbtFull || types == fbtExt))
            FTypes = TGR32_FrameBitmapType(types);
        ANote.GetValue(HistoryKey(KEnable), FEnable);
        ANote.GetValue(HistoryKey(QStringLiteral("Rect.Left")), FRect.Left);
        ANote.GetValue(HistoryKey(QStringLiteral("Rect.Top")), FRect.Top);
        ANote.GetValue(HistoryKey(QStringLiteral("Rect.Right")), FRect.Right);
        ANote.GetValue(HistoryKey(QStringLiteral("Rect.Bottom")), FRect.Bottom);
        ANote.GetValue(HistoryKey(KSize), FSize);
    }
    // Every mode except hnmDestroy notifies the owner.
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_FrameBitmap::Assign(const TGR32_FrameBitmap& ASource)
{
    if (&ASource == this)
        return;
    // The setters and picture copies are grouped into one history change that is committed at the
    // end.
    TGR32_HistoryChange change(FHistory);
    SetTypes(ASource.FTypes);
    SetEnable(ASource.FEnable);
    SetRect(ASource.FRect);
    SetSize(ASource.FSize);
    FFrame->Assign(*ASource.FFrame);
    FMaskA->Assign(*ASource.FMaskA);
    FMaskB->Assign(*ASource.FMaskB);
    // TGR32_Bitmap::Assign does not copy alpha flags, so the masks' extraction setting is copied
    // separately.
    FMaskA->SetExtractAlphaChannel(ASource.FMaskA->ExtractAlphaChannel());
    FMaskB->SetExtractAlphaChannel(ASource.FMaskB->ExtractAlphaChannel());
    change.Commit();
}

void TGR32_FrameBitmap::ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess, const QString& AKernel)
{
    for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
        b->ApplyResampler(AResampler, APixelAccess, AKernel);
}

void TGR32_FrameBitmap::FreeResource()
{
    for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
        b->Delete();
}

void TGR32_FrameBitmap::Reload(QPoint AScale, QPoint ASize)
{
    // A disabled frame leaves its pictures as they are.
    if (!FEnable)
        return;
    auto load = [&](TGR32_Bitmap& ABitmap) {
        if (ABitmap.Name().isEmpty())
            return;
        // Loading names the picture again (a new storage stamp, same name): no notification for that.
        const bool enabled = ABitmap.RebuildEnable();
        ABitmap.SetRebuildEnable(false);
        ABitmap.LoadImageEn(ABitmap.Name(), AScale, ASize);
        ABitmap.SetRebuildEnable(enabled);
    };
    if (FTypes == fbtFull) {
        // A full frame already at the requested size is not reloaded, and neither are its masks.
        // An ext frame always reloads its picture.
        if (FFrame->Width() == ASize.x() && FFrame->Height() == ASize.y())
            return;
        load(*FFrame);
        load(*FMaskA);
        load(*FMaskB);
    } else {
        load(*FFrame);
    }
}

void TGR32_FrameBitmap::Draw(TBitmap32& AImage) const
{
    if (!FEnable)
        return;
    if (FTypes == fbtFull)
        DrawFull(AImage);
    else
        DrawExt(AImage);
}

void TGR32_FrameBitmap::DrawFull(TBitmap32& AImage) const
{
    // Drawing needs the frame and at least one mask.
    if (FFrame->Empty() || (FMaskA->Empty() && FMaskB->Empty()))
        return;
    // Drawing only reads the settings; the frame picture's alpha is cut below on a working copy of the loaded
    // pixels, which keeps Draw repeatable.
    TGR32_Bitmap frame;
    // Only pixels and draw settings are copied; the name and history stay with FFrame.
    frame.TBitmap32::Assign(*FFrame);
    const int fw = frame.Width(), fh = frame.Height();

    if (FRect.Right > FRect.Left && FRect.Bottom > FRect.Top && !AImage.Empty()) {
        // The photo fills the window, centred and cropped to the window's proportions.
        const double c = std::fabs(double(FRect.Right - FRect.Left) / double(FRect.Bottom - FRect.Top));
        double l = 0, t = 0, r = 1, b = 1;
        if (c >= 1) {
            t = (1 - 1 / c) / 2;
            b = 1 - t;
        } else {
            l = (1 - c) / 2;
            r = 1 - l;
        }
        const int iw = AImage.Width(), ih = AImage.Height();
        const QRect src = Edges(Round(l * iw), Round(t * ih), Round(r * iw), Round(b * ih));
        const QRect dst = Edges(Round(double(FRect.Left) * fw), Round(double(FRect.Top) * fh),
                                Round(double(FRect.Right) * fw), Round(double(FRect.Bottom) * fh));
        TGR32_Bitmap source;
        source.TBitmap32::Assign(AImage);
        // The photo is scaled with the process-wide output resampler. Drawing is opaque, so the
        // photo's pixels replace the target's instead of blending.
        ApplyOutputResampler(source);
        source.SetDrawMode(dmOpaque);
        TBitmap32 fitted(fw, fh);
        if (!src.isEmpty() && !dst.isEmpty())
            fitted.Draw(dst, src, source);
        // AImage takes the frame's size from here on.
        AImage.Assign(fitted);
    }

    // A guard: the masks work on the area common to the pictures.
    auto cut = [&](const TGR32_Bitmap& AMask, bool APhotoToo) {
        if (AMask.Empty())
            return;
        const bool fromAlpha = AMask.ExtractAlphaChannel();
        const int w = std::min(fw, AMask.Width()), h = std::min(fh, AMask.Height());
        for (int y = 0; y < h; ++y) {
            TColor32* f = frame.ScanLine(y);
            const TColor32* m = AMask.ScanLine(y);
            TColor32* p = APhotoToo && y < AImage.Height() ? AImage.ScanLine(y) : nullptr;
            const int pw = p ? std::min(w, AImage.Width()) : 0;
            for (int x = 0; x < w; ++x) {
                const uint8_t v = MaskValue(m[x], fromAlpha);
                LimitAlpha(f[x], v);
                if (x < pw)
                    LimitAlpha(p[x], v);
            }
        }
    };
    cut(*FMaskA, false);
    cut(*FMaskB, true);

    // The cut frame is blended over the photo at the origin.
    frame.SetDrawMode(dmBlend);
    frame.SetCombineMode(cmMerge);
    AImage.Draw(0, 0, frame);
}

QRect TGR32_FrameBitmap::GetCenterSize(QPoint APl) const
{
    // Only ext frames have a centre; any other case gives an empty rectangle.
    if (FTypes != fbtExt || FFrame->Empty())
        return QRect(0, 0, 0, 0);
    const double w = APl.x(), h = APl.y();
    // a is the border width: FSize percent of the mean side. Example: 1000×600 at 5 gives a = 40,
    // bx = 23, fx = 1 and the rectangle 40..960. A width of 1010 gives bx = 23.25, 24 tiles and tx
    // ≈ 38.75.
    const double a = ((w + h) / 2) / 100 * std::min<double>(FSize, MaxSize);
    if (!(a > 0))
        return QRect(0, 0, 0, 0);
    const double bx = (w - 2 * a) / a, by = (h - 2 * a) / a;
    const double fx = std::max(1.0, std::ceil(bx) / bx), fy = std::max(1.0, std::ceil(by) / by);
    const double tx = a / fx, ty = a / fy;
    return Edges(Round(tx), Round(ty), Round(w - tx), Round(h - ty));
}

void TGR32_FrameBitmap::DrawExt(TBitmap32& AImage) const
{
    const int w = AImage.Width(), h = AImage.Height();
    // Bounded however the size was set: the tiles below are a border wide.
    const double a = ((double(w) + h) / 2) / 100 * std::min<double>(FSize, MaxSize);
    if (FFrame->Empty() || !(a > 0) || AImage.Empty())
        return;
    const double bx = (w - 2 * a) / a, by = (h - 2 * a) / a;
    // Each inner edge gets ceil(bx) tiles. Each tile is shortened by f ≥ 1 so that the tiles span
    // exactly w - 2a; when bx ≤ 0 there are no tiles.
    const int nx = std::max(0, int(std::ceil(bx))), ny = std::max(0, int(std::ceil(by)));
    const double fx = bx > 0 ? std::max(1.0, nx / bx) : 1.0;
    const double fy = by > 0 ? std::max(1.0, ny / by) : 1.0;
    const double tx = a / fx, ty = a / fy;
    // u is the side of the corner square.
    const int u = Round(a);
    if (u <= 0)
        return;

    // The photo, inset by the border.
    {
        // The photo is scaled into the area inside the border, using the output resampler.
        TGR32_Bitmap source;
        source.TBitmap32::Assign(AImage);
        ApplyOutputResampler(source);
        source.SetDrawMode(dmOpaque);
        TBitmap32 inset(w, h);
        const QRect dst = Edges(Round(tx), Round(ty), Round(w - tx), Round(h - ty));
        if (!dst.isEmpty())
            inset.Draw(dst, source.BoundsRect(), source);
        AImage.Assign(inset);
    }

    // Each tile is the whole frame picture stretched to ATw×ATh with the frame's own resampler,
    // set up to blend when drawn.
    auto tile = [&](int ATw, int ATh) {
        TBitmap32 t(ATw, ATh);
        TGR32_Bitmap source;
        source.TBitmap32::Assign(*FFrame);
        source.ApplyResampler(*FFrame);
        source.SetDrawMode(dmOpaque);
        t.Draw(t.BoundsRect(), source.BoundsRect(), source);
        t.SetDrawMode(dmBlend);
        t.SetCombineMode(cmMerge);
        return t;
    };
    const TBitmap32 square = tile(u, u);
    // Tiles are one pixel longer than the rounded step, because neighbouring rounded positions can
    // be up to Round(tx) + 1 apart.
    TBitmap32 top = tile(Round(tx) + 1, u);
    // The side tile is built as a horizontal strip and then rotated into the left edge's
    // orientation.
    TBitmap32 side = tile(Round(ty) + 1, u);
    if (square.Empty() || top.Empty() || side.Empty())
        return; // no memory for the tiles: the photo stays without its border
    side.Rotate270();

    // The bottom edge is the top edge mirrored; the right edge is likewise the left edge mirrored.
    TBitmap32 bottom(top);
    bottom.FlipVert();
    for (int i = 0; i < nx; ++i) {
        // Positions start after the corner. Example: tx = 38.75 and u = 40 place tiles at 40, 79,
        // 118 and 156.
        const int x = Round(tx * i) + u;
        AImage.Draw(x, 0, top);
        AImage.Draw(x, h - bottom.Height(), bottom);
    }
    TBitmap32 right(side);
    right.FlipHorz();
    for (int i = 0; i < ny; ++i) {
        const int y = Round(ty * i) + u;
        AImage.Draw(0, y, side);
        AImage.Draw(w - right.Width(), y, right);
    }

    // The mitred corner: the left edge's piece below the diagonal, the top edge's above it.
    TBitmap32 corner(square);
    corner.Rotate270();
    for (int y = 0; y < u; ++y) {
        TColor32* c = corner.ScanLine(y);
        const TColor32* s = square.ScanLine(y);
        for (int x = y + 1; x < u; ++x)
            c[x] = s[x];
    }
    corner.SetDrawMode(dmBlend);
    corner.SetCombineMode(cmMerge);
    AImage.Draw(0, 0, corner);
    corner.Rotate90();
    AImage.Draw(w - u, 0, corner);
    corner.Rotate90();
    AImage.Draw(w - u, h - u, corner);
    corner.Rotate90();
    AImage.Draw(0, h - u, corner);
}

QString TGR32_FrameBitmap::PicturePath() const
{
    // An unnamed frame gives no prefix.
    if (FName.isEmpty())
        return QString();
    // Stored picture names are relative to the frame file's folder, itself relative to the resource roots.
    const TManagerFolder& folders = TManagerFolder::Global();
    QString folder = QFileInfo(FName).path();
    if (QDir::isAbsolutePath(folder))
        folder = folders.PathExpand(folder + QDir::separator(), mffTemp | mffAdvance | mffBase);
    // A folder still absolute after PathExpand, or ".", gives no prefix, so picture names are
    // looked up as stored.
    if (QDir::isAbsolutePath(folder) || folder == QLatin1String("."))
        return QString();
    // The slashes are normalised and a trailing one added so that the folder can prefix stored
    // names: "Frames/Wood" becomes "Frames/Wood/".
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void TGR32_FrameBitmap::SetName(const QString& AValue)
{
    // Only a different name triggers a load.
    if (AValue != FName)
        LoadSon(AValue);
}

bool TGR32_FrameBitmap::LoadSon(const QString& AName)
{
    // The name is kept even when the file cannot be read or has the wrong root; the function then
    // returns false and leaves the properties unchanged.
    FName = AName;
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != ClassName())
        return false;
    LoadSonTags(son.Root());
    return true;
}

bool TGR32_FrameBitmap::SaveSon(const QString& AName)
{
    // The pictures are written beside the frame file under their storage names, at their own size.
    for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
        if (!b->Name().isEmpty())
            b->LoadImageEn(b->Name());
    TZelSon son;
    son.Root()->SetName(ClassName());
    SaveSonTags(son.Root());
    bool ok = son.SaveTo(AName);
    if (ok) {
        const QString folder = QFileInfo(AName).absolutePath();
        for (TGR32_Bitmap* b : {FFrame.get(), FMaskA.get(), FMaskB.get()})
            if (!b->Name().isEmpty())
                ok = b->SaveImageEn(folder + u'/' + b->GetNewSavedName()) && ok;
    }
    // Pixels are freed whether or not saving succeeded, so the frame must be reloaded before it is
    // drawn again.
    FreeResource();
    return ok;
}

void TGR32_FrameBitmap::GetUsesFile(TGR32_UsesFileList& AList) const
{
    FFrame->GetUsesFile(AList);
    FMaskA->GetUsesFile(AList);
    FMaskB->GetUsesFile(AList);
}

void TGR32_FrameBitmap::SaveSonTags(TZelSonTag* AParent) const
{
    if (!AParent)
        return;
    // The Frame tag is written before the mask tags because reading a Frame clears both masks.
    AParent->AddInt(KTypes, FTypes);
    AParent->AddInt(KEnable, FEnable ? 1 : 0);
    FFrame->SaveSonTags(AParent->CreateTag(KFrame));
    FMaskA->SaveSonTags(AParent->CreateTag(KMaskA));
    FMaskB->SaveSonTags(AParent->CreateTag(KMaskB));
    TZelSonTag* rect = AParent->CreateTag(KRect);
    rect->AddSingle(QStringLiteral("Left"), FRect.Left);
    rect->AddSingle(QStringLiteral("Top"), FRect.Top);
    rect->AddSingle(QStringLiteral("Right"), FRect.Right);
    rect->AddSingle(QStringLiteral("Bottom"), FRect.Bottom);
    AParent->AddSingle(KSize, FSize);
    SaveSonTagsUnknown(AParent);
}

void TGR32_FrameBitmap::LoadSonTags(const TZelSonTag* AParent)
{
    if (!AParent)
        return;
    // Notifications are held back while reading (also when a malformed number ends it) and fired once at the end.
    struct THold {
        bool& Flag;
        bool Was;
        ~THold() { Flag = Was; }
    } hold{FRebuildEnable, FRebuildEnable};
    FRebuildEnable = false;
    // The path is computed once from FName, which LoadSon sets before reading.
    const QString path = PicturePath();
    for (const TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == KTypes) {
            // Type values other than fbtFull and fbtExt are ignored.
            const int64_t v = StrToIntSon(tag->Value());
            if (v == fbtFull || v == fbtExt)
                SetTypes(TGR32_FrameBitmapType(v));
        } else if (name == KEnable) {
            SetEnable(StrToIntSon(tag->Value()) != 0);
        } else if (name == KFrame) {
            // A new frame picture clears both masks; the mask tags that follow name them again.
            FMaskA->SetName(QString());
            FMaskB->SetName(QString());
            FFrame->LoadSonTags(tag, path);
        } else if (name == KMaskA) {
            FMaskA->LoadSonTags(tag, path);
        } else if (name == KMaskB) {
            FMaskB->LoadSonTags(tag, path);
        } else if (name == KRect) {
            // Sides missing from the file become 0.
            TFloatRect r{0, 0, 0, 0};
            for (const TZelSonTag* c = tag->FirstTag(); c; c = c->Next()) {
                if (c->Name() == QLatin1String("Left"))
                    r.Left = float(StrToFloatAnySep(c->Value()));
                else if (c->Name() == QLatin1String("Top"))
                    r.Top = float(StrToFloatAnySep(c->Value()));
                else if (c->Name() == QLatin1String("Right"))
                    r.Right = float(StrToFloatAnySep(c->Value()));
                else if (c->Name() == QLatin1String("Bottom"))
                    r.Bottom = float(StrToFloatAnySep(c->Value()));
            }
            SetRect(r);
        } else if (name == KSize) {
            const float size = float(StrToFloatAnySep(tag->Value()));
            // The size is checked against 0..MaxSize before it is set.
            EGR32_ZelTooLarge::Check(size, 0.0f, MaxSize, "a frame's border size");
            SetSize(size);
        } else {
            LoadSonTagsUnknown(tag);
        }
    }
    // The flag is restored explicitly so that the single notification below can fire; the
    // destructor then restores the same value again.
    FRebuildEnable = hold.Was;
    DoOnRebuild();
}

// Does nothing here; subclasses may override it to read their own tags.
void TGR32_FrameBitmap::LoadSonTagsUnknown(const TZelSonTag*) {}

void TGR32_FrameBitmap::SaveSonTagsUnknown(TZelSonTag*) const {}
