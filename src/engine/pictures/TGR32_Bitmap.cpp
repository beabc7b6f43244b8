#include "TGR32_Bitmap.h"

#include "GR32_ResampleCore.h"
#include "GR32_Resamplers.h"
#include "GR32_Zel.h"
#include "GR32_ZelShadow.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryEvent.h"
#include "TGR32_HistoryNote.h"
#include "TManagerFolder.h"
#include "TZelImageCodec.h"
#include "TZelImageJpeg.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

const QString KNameTag = QStringLiteral("Name");
const QString KNameKey = QStringLiteral("Name");

// The last storage stamp handed out in this process; stamps must never repeat, across threads too.
std::mutex& StampMutex()
{
    static std::mutex m;
    return m;
}
// The moment of the last stamp handed out, in milliseconds since the epoch.
qint64& LastStamp()
{
    static qint64 stamp = 0;
    return stamp;
}

struct TMissing {
    std::mutex Mutex;
    QStringList Files;
    bool Flag = false;
};
TMissing& Missing()
{
    static TMissing missing;
    return missing;
}

std::atomic<bool>& FrenchPlaceholders()
{
    static std::atomic<bool> value{false};
    return value;
}

QString ResolvedBase(const QString& AName)
{
    return TManagerFolder::Global().ResolveResourceName(AName, mffBase);
}

// The resource roots, and where in them the placeholders live.
constexpr auto KAllRoots = mffTemp | mffAdvance | mffBase;

} // namespace

TGR32_Bitmap::TGR32_Bitmap()
{
    SetDrawMode(dmBlend);
    SetCombineMode(cmMerge);
    ApplyResampler(FResamplerName, FPixelAccess, FKernelName);
    MakeGenName();
}

TGR32_Bitmap::TGR32_Bitmap(TGR32_History* AHistory) : TGR32_Bitmap()
{
    FHistory = AHistory;
}

TGR32_Bitmap::~TGR32_Bitmap()
{
    if (FHistory)
        FHistory->Clear(this);
}

void TGR32_Bitmap::Assign(const TBitmap32& ASource)
{
    if (&ASource == this)
        return;
    const auto* source = dynamic_cast<const TGR32_Bitmap*>(&ASource);
    if (!source) {
        TBitmap32::Assign(ASource);
        return;
    }
    // Keep our own remembered settings apart from the base copy, then take the source's.
    TBitmap32::Assign(ASource);
    TGR32_HistoryChange change(FHistory);
    SetName(source->FName);
    ApplyResampler(*source);
    change.Commit();
}

void TGR32_Bitmap::ApplyResampler(const TBitmap32& ASource)
{
    if (const auto* source = dynamic_cast<const TGR32_Bitmap*>(&ASource)) {
        ApplyResampler(*source);
        return;
    }
    const TCustomResampler* r = ASource.Resampler();
    if (!r) {
        ApplyResampler(QStringLiteral("TNearestResampler"), pamUnsafe, QStringLiteral("TBoxKernel"));
        return;
    }
    const auto* kernel = dynamic_cast<const TKernelResampler*>(r);
    ApplyResampler(r->ClassName(), r->PixelAccessMode(),
                   kernel && kernel->Kernel() ? kernel->Kernel()->ClassName() : QStringLiteral("TBoxKernel"));
}

void TGR32_Bitmap::ApplyResampler(const TGR32_Bitmap& ASource)
{
    ApplyResampler(ASource.FResamplerName, ASource.FPixelAccess, ASource.FKernelName);
}

void TGR32_Bitmap::ApplyResampler(const QString& AResampler)
{
    ApplyResampler(AResampler, FPixelAccess, FKernelName);
}

void TGR32_Bitmap::ApplyResampler(TPixelAccessMode APixelAccess)
{
    ApplyResampler(FResamplerName, APixelAccess, FKernelName);
}

void TGR32_Bitmap::ApplyKernel(const QString& AKernel)
{
    ApplyResampler(FResamplerName, FPixelAccess, AKernel);
}

void TGR32_Bitmap::ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess)
{
    ApplyResampler(AResampler, APixelAccess, FKernelName);
}

void TGR32_Bitmap::ApplyResampler(const QString& AResampler, TPixelAccessMode APixelAccess, const QString& AKernel)
{
    // A resampler of another class replaces the current one; one of the same class is kept and adjusted.
    if (!Resampler() || Resampler()->ClassName() != AResampler) {
        if (auto made = TCustomResampler::CreateByName(AResampler)) {
            SetResampler(std::move(made));
            FResamplerName = AResampler;
        }
    } else {
        FResamplerName = AResampler;
    }
    Resampler()->SetPixelAccessMode(APixelAccess);
    FPixelAccess = APixelAccess;
    if (auto* kernelResampler = dynamic_cast<TKernelResampler*>(Resampler())) {
        if (!kernelResampler->Kernel() || kernelResampler->Kernel()->ClassName() != AKernel) {
            if (auto kernel = TCustomKernel::CreateByName(AKernel))
                kernelResampler->SetKernel(std::move(kernel));
        }
    }
    if (TCustomKernel::CreateByName(AKernel))
        FKernelName = AKernel;
}

void TGR32_Bitmap::MakeGenName()
{
    std::lock_guard lock(StampMutex());
    // Stamps are the current local time to the millisecond, strictly increasing: several names made within one
    // millisecond take the following milliseconds instead of waiting for them (a project of hundreds of photos
    // would otherwise sleep a millisecond per picture it names).
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 next = std::max(now, LastStamp() + 1);
    LastStamp() = next;
    FGenName = QDateTime::fromMSecsSinceEpoch(next).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

void TGR32_Bitmap::SetName(const QString& AValue)
{
    MakeGenName();
    if (AValue != FName)
        ChangeName(AValue);
}

void TGR32_Bitmap::ChangeName(const QString& AValue)
{
    if (FHistory && FHistory->BeginChange(this, TGR32_HistoryEvent::Method<&TGR32_Bitmap::HistoryEvent>(this))) {
        FHistory->SetValue(HistoryKey(KNameKey), AValue, FName);
        FHistory->EndChange(true);
    }
    FName = AValue;
    FRefusedName.clear();
    DoOnRebuild();
}

void TGR32_Bitmap::HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)
{
    if (ATarget != this)
        return;
    if (AMode == hnmUndo || AMode == hnmRedo)
        ANote.GetValue(HistoryKey(KNameKey), FName);
    if (AMode != hnmDestroy)
        DoOnRebuild();
}

void TGR32_Bitmap::SetExtractAlphaChannel(bool AValue)
{
    if (AValue == FExtractAlphaChannel)
        return;
    FExtractAlphaChannel = AValue;
    DoOnRebuild();
}

void TGR32_Bitmap::DoOnRebuild()
{
    if (FRebuildEnable && FOnRebuild)
        FOnRebuild(this);
}

QStringList TGR32_Bitmap::MissingFiles()
{
    std::lock_guard lock(Missing().Mutex);
    return Missing().Files;
}

bool TGR32_Bitmap::HasMissingFiles()
{
    std::lock_guard lock(Missing().Mutex);
    return Missing().Flag;
}

void TGR32_Bitmap::ClearMissingFiles()
{
    std::lock_guard lock(Missing().Mutex);
    Missing().Files.clear();
    Missing().Flag = false;
}

void TGR32_Bitmap::SetFrenchPlaceholders(bool AValue)
{
    FrenchPlaceholders() = AValue;
}

bool TGR32_Bitmap::ReportMissing(const QString& AName)
{
    {
        std::lock_guard lock(Missing().Mutex);
        if (Missing().Files.contains(AName))
            return false;
        Missing().Files.append(AName);
        Missing().Flag = true;
    }
    qDebug("Bitmap not found: %s", qUtf8Printable(AName));
    return true;
}

QString TGR32_Bitmap::GetOldSavedName() const
{
    if (FFlags & bfReplacedToBlank)
        return QString();
    if (TManagerFolder::Global().CheckPath(FName, mffBase))
        return QString();
    return FName;
}

QString TGR32_Bitmap::GetNewSavedName() const
{
    if (FName.isEmpty())
        return QString();
    if (FFlags & bfReplacedToBlank)
        return ImageBlank;
    const TManagerFolder& folders = TManagerFolder::Global();
    // A picture unpacked from a project keeps the member name it was stored under, so that saving it again
    // writes the same document and the same members.
    if (folders.CheckPath(FName, mffTemp))
        return QDir::fromNativeSeparators(folders.PathExpand(FName, mffTemp));
    if (folders.CheckPath(FName, mffAdvance))
        return QDir::fromNativeSeparators(folders.PathExpand(FName, mffAdvance));
    if (folders.CheckPath(FName, mffBase))
        return QDir::fromNativeSeparators(folders.PathExpand(FName, mffBase));
    // A stored name whose file is missing keeps that name, so a later save still names the same member.
    if (QFileInfo(FName).isRelative())
        return QDir::fromNativeSeparators(FName);
    const QString ext = FGenExt.isEmpty() ? QStringLiteral(".") + QFileInfo(FName).suffix() : FGenExt;
    return FGenName + (ext == QLatin1String(".") ? QString() : ext);
}

QString TGR32_Bitmap::GetNormalizeName() const
{
    if (FFlags & bfReplacedToBlank)
        return ResolvedBase(ImageBlank);
    return FName;
}

void TGR32_Bitmap::GetUsesFile(TGR32_UsesFileList& AList) const
{
    if (FName.isEmpty() && !FRefusedName.isEmpty()) {
        AList.push_back({QString(), FRefusedName, this});
        return;
    }
    const QString old = GetOldSavedName();
    if (old.isEmpty())
        return;
    AList.push_back({old, GetNewSavedName(), this});
}

void TGR32_Bitmap::SaveSonTags(TZelSonTag* AParent, const QString& APath) const
{
    if (!AParent)
        return;
    AParent->AddString(KNameTag, APath + GetNewSavedName());
    SaveSonTagsUnknown(AParent);
}

void TGR32_Bitmap::LoadSonTags(const TZelSonTag* AParent, const QString& APath)
{
    if (!AParent)
        return;
    for (const TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() != KNameTag) {
            LoadSonTagsUnknown(tag);
            continue;
        }
        if (tag->Value().isEmpty())
            continue;
        QString name = tag->Value();
        name.remove(QStringLiteral("$DataFolder$"), Qt::CaseInsensitive);
        name.prepend(APath);
        const TManagerFolder& folders = TManagerFolder::Global();
        const QString resolved = folders.ResolveResourceName(name, KAllRoots | mffRootFolder | mffSubFolder);
        if (!resolved.isEmpty()) {
            SetName(resolved);
        } else if (!folders.ResolveResourceName(name, KAllRoots | mffOverride).isEmpty()) {
            // A safe name whose file is missing: keep it, so it is reported and stored under its own name.
            SetName(TManagerFolder::NormalizeSeparators(name));
        } else {
            // The name tried to leave the resource folders: the picture has no file.
            SetName(QString());
            FRefusedName = tag->Value();
        }
    }
}

void TGR32_Bitmap::LoadSonTagsUnknown(const TZelSonTag*) {}

void TGR32_Bitmap::SaveSonTagsUnknown(TZelSonTag*) const {}

void TGR32_Bitmap::DrawMask(const TBitmap32& AMask, bool AInverse)
{
    // A guard: only the area both bitmaps have is touched, whatever their sizes.
    const int w = std::min(Width(), AMask.Width());
    const int h = std::min(Height(), AMask.Height());
    for (int y = 0; y < h; ++y) {
        TColor32* dst = ScanLine(y);
        const TColor32* mask = AMask.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            uint8_t m = Intensity(mask[x]);
            if (AInverse)
                m = uint8_t(255 - m);
            if (m < AlphaComponent(dst[x]))
                dst[x] = (dst[x] & 0x00FFFFFFu) | (TColor32(m) << 24);
        }
    }
}

void TGR32_Bitmap::DrawMask(const TBitmap32& AMask, TColor32 ABackColor, bool AInverse)
{
    const int w = std::min(Width(), AMask.Width());
    const int h = std::min(Height(), AMask.Height());
    for (int y = 0; y < h; ++y) {
        TColor32* dst = ScanLine(y);
        const TColor32* mask = AMask.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int i = Intensity(mask[x]);
            const double k = (AInverse ? 255 - i : i) / 255.0;
            auto mix = [k](int ABack, int APixel) { return uint8_t(RoundHalfEven(k * ABack + (1 - k) * APixel)); };
            const TColor32 p = dst[x];
            dst[x] = Color32(mix(RedComponent(ABackColor), RedComponent(p)),
                             mix(GreenComponent(ABackColor), GreenComponent(p)),
                             mix(BlueComponent(ABackColor), BlueComponent(p)), AlphaComponent(p));
        }
    }
}

namespace {
// The window (fractions) times the image's size, rounded and clipped to the image.
QRect CropPixels(const TFloatRect& ACrop, int w, int h)
{
    const int l = int(std::clamp<int64_t>(RoundHalfEven(double(ACrop.Left) * w), 0, w));
    const int t = int(std::clamp<int64_t>(RoundHalfEven(double(ACrop.Top) * h), 0, h));
    const int r = int(std::clamp<int64_t>(RoundHalfEven(double(ACrop.Right) * w), 0, w));
    const int b = int(std::clamp<int64_t>(RoundHalfEven(double(ACrop.Bottom) * h), 0, h));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect CropPixels(const TFloatRect& ACrop, const TBitmap32& AImage)
{
    return CropPixels(ACrop, AImage.Width(), AImage.Height());
}

// The crop window moved by the offset, never resized: a window hanging over an edge slides back inside.
TFloatRect MovedCrop(const TFloatRect& ACrop, float AOffsetX, float AOffsetY)
{
    TFloatRect crop = ACrop;
    auto move = [&crop](float ADx, float ADy) {
        crop.Left += ADx;
        crop.Right += ADx;
        crop.Top += ADy;
        crop.Bottom += ADy;
    };
    move(-AOffsetX, -AOffsetY);
    if (crop.Left < 0)
        move(-crop.Left, 0);
    if (crop.Top < 0)
        move(0, -crop.Top);
    if (crop.Right > 1)
        move(-(crop.Right - 1), 0);
    if (crop.Bottom > 1)
        move(0, -(crop.Bottom - 1));
    return crop;
}

// Whether APicture drawn over all of ADest replaces every pixel, so that it may be copied (opaque) instead: a picture
// drawn at full strength over transparent black comes out as it is, but for its transparent pixels.
bool DrawnAsCopy(const TBitmap32& ADest, const TBitmap32& APicture)
{
    return ADest.ClipRect().isEmpty() &&
           (APicture.DrawMode() == dmOpaque || (APicture.CombineMode() == cmMerge && APicture.MasterAlpha() == 255));
}

// The rows of a JPEG being decoded, for the resampler.
class TJpegResampleRows : public TResampleRows
{
public:
    explicit TJpegResampleRows(TZelJpegRows& ARows) : FRows(ARows), FSize(ARows.Size()) {}
    int Width() const override { return FSize.width(); }
    int Height() const override { return FSize.height(); }
    void ReadColumns(int AFirst, int AEnd) override { FRows.SetColumns(AFirst, AEnd); }
    const TColor32* Row(int AY) override { return reinterpret_cast<const TColor32*>(FRows.Row(AY)); }

private:
    TZelJpegRows& FRows;
    const QSize FSize;
};

} // namespace

void TGR32_Bitmap::DrawCrop(const TBitmap32& AImage, const TFloatRect& ACrop)
{
    SetSize(AImage.Width(), AImage.Height());
    const QRect src = CropPixels(ACrop, AImage);
    if (Empty() || src.isEmpty())
        return;
    Draw(BoundsRect(), src, AImage);
}

void TGR32_Bitmap::DrawCrop(const TBitmap32& AImage, const TFloatRect& ACrop, QPoint ASize, float AOffsetX,
                            float AOffsetY)
{
    if (AImage.Empty())
        return;
    const QRect src = CropPixels(MovedCrop(ACrop, AOffsetX, AOffsetY), AImage);
    // The window covers every pixel. Merged over transparent black, a picture drawn at full strength comes out as
    // it is, but for its transparent pixels, which become 0: it is copied over pixels left as they were instead, and
    // those made 0 after.
    const bool copies = !src.isEmpty() && DrawnAsCopy(*this, AImage);
    if (!copies) {
        SetSize(ASize.x(), ASize.y());
        if (!Empty() && !src.isEmpty())
            Draw(BoundsRect(), src, AImage);
        return;
    }
    if (!SetSizeForOverwrite(ASize.x(), ASize.y()) || Empty())
        return;
    TBitmap32 source(AImage); // shares the pixels
    source.SetDrawMode(dmOpaque);
    Draw(BoundsRect(), src, source);
    if (AImage.DrawMode() == dmOpaque)
        return;
    const int w = Width(), h = Height();
    for (int y = 0; y < h; ++y) {
        TColor32* line = ScanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = line[x] >> 24 ? line[x] : 0;
    }
}

bool TGR32_Bitmap::DrawCropFromFile(const QString& AFile, QPoint AHint, const TBitmap32& APicture,
                                    const TFloatRect& ACrop, QPoint ASize, float AOffsetX, float AOffsetY)
{
    // Only what DrawCrop copies over every pixel through a separable resampler can be drawn from rows; a name
    // Load would change is left to it too.
    if (!DrawnAsCopy(*this, APicture) || !APicture.Resampler() || FrenchPlaceholders() || AFile.isEmpty() ||
        !QDir::isAbsolutePath(AFile) || ASize.x() <= 0 || ASize.y() <= 0)
        return false;
    TZelJpegRows rows;
    if (!rows.Open(AFile, AHint.x() > 0 && AHint.y() > 0 ? QSize(AHint.x(), AHint.y()) : QSize()))
        return false;
    const QSize size = rows.Size();
    const QRect src = CropPixels(MovedCrop(ACrop, AOffsetX, AOffsetY), size.width(), size.height());
    // A window of the slot's own size is copied, not resampled, by DrawCrop.
    if (src.isEmpty() || src.size() == QSize(ASize.x(), ASize.y()) || !SetSizeForOverwrite(ASize.x(), ASize.y()) ||
        Empty())
        return false;
    TJpegResampleRows source(rows);
    if (!APicture.Resampler()->Resample(*this, BoundsRect(), source,
                                        {dmOpaque, APicture.CombineMode(), APicture.MasterAlpha()}, src))
        return false;
    // JPEG pixels are opaque: nothing is left transparent to clear, as DrawCrop does for other pictures.
    return true;
}

void TGR32_Bitmap::DrawConture(TColor32 AColor, const TFloatRect& ASize)
{
    Bitmap32DrawConture(*this, AColor, ASize);
}

void TGR32_Bitmap::Bitmap32DrawConture(TBitmap32& ABitmap, TColor32 AColor, const TFloatRect& ASize)
{
    if (ABitmap.Empty())
        return;
    const int w = ABitmap.Width(), h = ABitmap.Height();
    const double x = (w + h) / 200.0;
    const QRect inner(
        QPoint(int(RoundHalfEven(ASize.Left * x)), int(RoundHalfEven(ASize.Top * x))),
        QPoint(w - int(RoundHalfEven(ASize.Right * x)) - 1, h - int(RoundHalfEven(ASize.Bottom * x)) - 1));
    TBitmap32 copy(ABitmap);
    copy.SetDrawMode(dmOpaque);
    ABitmap.Clear(AColor);
    if (!inner.isEmpty())
        ABitmap.Draw(inner, copy.BoundsRect(), copy);
}

void TGR32_Bitmap::DrawShadow(TColor32 AColor, float ALength, float AAngle, float ASmooth, bool ASaveProportions)
{
    ::DrawShadow(*this, AColor, ALength, AAngle, ASmooth, ASaveProportions);
}

namespace {
// With French texts the placeholders have pictures of their own ("Image/Blank_fr.png" …).
QString FrenchVariant(const QString& AName)
{
    static const QStringList placeholders = {
        QStringLiteral("Image/Blank.png"), QStringLiteral("Image/ImageNotFound.png"),
        QStringLiteral("Image/BlankDoubleClick.png"), QStringLiteral("Image/BlankTemplates.png")};
    for (const QString& p : placeholders) {
        const QString base = ResolvedBase(p);
        if (!base.isEmpty() && base == AName) {
            QString fr = p;
            fr.insert(fr.size() - 4, QStringLiteral("_fr"));
            const QString resolved = ResolvedBase(fr);
            return resolved.isEmpty() ? AName : resolved;
        }
    }
    return AName;
}
} // namespace

bool TGR32_Bitmap::LoadImageEn(const QString& AName, QPoint AScale, QPoint ASize, bool AProp, bool AFromThread)
{
    return Load(AName, AScale, ASize, AProp, AFromThread, 0);
}

bool TGR32_Bitmap::Load(const QString& AName, QPoint AScale, QPoint ASize, bool AProp, bool AFromThread, int ADepth)
{
    const QString file = FrenchPlaceholders() ? FrenchVariant(AName) : AName;
    TZelImageDecoded decoded;
    // Only full paths are files; a bare resource name here is one that could not be resolved.
    if (!file.isEmpty() && QDir::isAbsolutePath(file)) {
        const QSize hint = AScale.x() > 0 && AScale.y() > 0 ? QSize(AScale.x(), AScale.y()) : QSize();
        TZelImageCodec::Decode(file, hint, decoded);
    } else {
        decoded.Error = QStringLiteral("not a file");
    }
    if (decoded.Image.isNull() || decoded.Image.width() == 0 || decoded.Image.height() == 0) {
        SetSize(0, 0);
        FHasAlphaChannel = false;
        if (ReportMissing(AName) && !AFromThread)
            DoOnRebuild();
        // A guard: the placeholder is tried once; if it is missing too, the bitmap stays empty.
        if (ADepth > 0)
            return false;
        const QString placeholder = ResolvedBase(ImageNotFound);
        if (placeholder.isEmpty()) {
            ReportMissing(ImageNotFound);
            return false;
        }
        return Load(placeholder, AScale, ASize, AProp, AFromThread, ADepth + 1);
    }

    if (ASize.x() <= 0 || ASize.y() <= 0) {
        SetImage(decoded.Image);
    } else {
        int w = ASize.x(), h = ASize.y();
        if (AProp)
            FitSize(w, h, ASize.x(), ASize.y(), decoded.Image.width(), decoded.Image.height(), 0);
        TGR32_Bitmap source;
        source.SetImage(decoded.Image);
        source.ApplyResampler(*this);
        source.SetDrawMode(dmOpaque);
        SetSize(w, h);
        Draw(BoundsRect(), source.BoundsRect(), source);
    }
    FHasAlphaChannel = decoded.HasAlpha;
    if (AFromThread) {
        const bool enabled = FRebuildEnable;
        FRebuildEnable = false;
        SetName(AName);
        FRebuildEnable = enabled;
    } else {
        SetName(AName);
    }
    return true;
}

QPoint TGR32_Bitmap::LoadImageEnSize(const QString& AName)
{
    if (AName.isEmpty())
        return QPoint();
    if (QDir::isAbsolutePath(AName)) {
        const QSize size = TZelImageCodec::ReadSize(AName);
        if (size.width() > 0 && size.height() > 0)
            return QPoint(size.width(), size.height());
    }
    TGR32_Bitmap reporter;
    reporter.ReportMissing(AName);
    const QString placeholder = ResolvedBase(ImageNotFound);
    const QSize size = placeholder.isEmpty() ? QSize() : TZelImageCodec::ReadSize(placeholder);
    return QPoint(std::max(0, size.width()), std::max(0, size.height()));
}

bool TGR32_Bitmap::SaveImageEn(const QString& AName, const TGR32_ImageEnSaveProp* AProp, QString* AError) const
{
    if (Width() < 1 || Height() < 1) {
        if (AError)
            *AError = QStringLiteral("\"%1\": the picture is empty").arg(AName);
        return false;
    }
    TZelJpegProps props;
    if (AProp) {
        props.Compress = AProp->JPEG.Compress;
        props.Smooth = AProp->JPEG.Smooth;
        props.Optimaze = AProp->JPEG.Optimaze;
    }
    const QString ext = QFileInfo(AName).suffix().toLower();
    if (FExtractAlphaChannel && (ext == QLatin1String("mask") || ext == QLatin1String("frame"))) {
        // A mask kept in the alpha channel is written as a grey picture of that channel.
        QImage grey(Width(), Height(), QImage::Format_ARGB32);
        for (int y = 0; y < Height(); ++y) {
            const TColor32* src = ScanLine(y);
            auto* dst = reinterpret_cast<TColor32*>(grey.scanLine(y));
            for (int x = 0; x < Width(); ++x) {
                const uint8_t a = AlphaComponent(src[x]);
                dst[x] = Color32(a, a, a);
            }
        }
        return TZelImageCodec::Encode(grey, false, AName, props, AError);
    }
    return TZelImageCodec::Encode(Image(), FHasAlphaChannel, AName, props, AError);
}
