/*
 * A filter that colourises the image and then lays an aged paper picture over it through a mask.
 * Its settings are changed through ChangeProperty setters, saved and loaded as tags of the same
 * names, and restored from history notes by those names. DoPaint picks the paper by ImageIndex and
 * by whether the owning list paints for output. It loads the paper at the buffer's size and runs
 * the picture class's mask drawing on the buffer's own pixels.
 */
#include "TGR32_AncientPhotoFilter.h"

#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_ColorizeFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TManagerFolder.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_AncientPhotoFilter::TGR32_AncientPhotoFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    // The description is the untranslated text that DisplayName looks up in the language catalog.
    SetDescription(QStringLiteral("Старинное фото"));
}

void TGR32_AncientPhotoFilter::SetImageIndex(int AValue)
{
    // Each setter names the history key, and that name must match the one used in
    // LoadSonTagsUnknown, SaveSonTagsUnknown and RestoreProperties.
    ChangeProperty<int, int64_t>(FImageIndex, AValue, QStringLiteral("ImageIndex"));
}

void TGR32_AncientPhotoFilter::SetDrawPaper(bool AValue)
{
    ChangeProperty<bool, bool>(FDrawPaper, AValue, QStringLiteral("DrawPaper"));
}

void TGR32_AncientPhotoFilter::SetPaperColor(TColor32 AValue)
{
    ChangeProperty<TColor32, int64_t>(FPaperColor, AValue, QStringLiteral("PaperColor"));
}

void TGR32_AncientPhotoFilter::SetHue(int AValue)
{
    ChangeProperty<int, int64_t>(FHue, AValue, QStringLiteral("Hue"));
}

void TGR32_AncientPhotoFilter::SetSaturation(int AValue)
{
    ChangeProperty<int, int64_t>(FSaturation, AValue, QStringLiteral("Saturation"));
}

void TGR32_AncientPhotoFilter::SetLuminosity(double AValue)
{
    ChangeProperty<double, double>(FLuminosity, AValue, QStringLiteral("Luminosity"));
}

void TGR32_AncientPhotoFilter::Assign(const TGR32_CoreFilter* ASource)
{
    // One history change spans the base assignment and the setters below, and it is committed only
    // at the end.
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_AncientPhotoFilter*>(ASource)) {
        SetImageIndex(source->FImageIndex);
        FDrawPaper = source->FDrawPaper;
        FPaperColor = source->FPaperColor;
        SetHue(source->FHue);
        SetSaturation(source->FSaturation);
        SetLuminosity(source->FLuminosity);
    }
    change.Commit();
}

void TGR32_AncientPhotoFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("ImageIndex")) {
        // Integers from a file are clamped into the int range before the cast, so a huge value
        // becomes INT_MAX instead of wrapping.
        SetImageIndex(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("DrawPaper")) {
        SetDrawPaper(StrToIntSon(ATag->Value()) != 0);
    } else if (name == QLatin1String("PaperColor")) {
        SetPaperColor(TColor32(uint64_t(StrToIntSon(ATag->Value()))));
    } else if (name == QLatin1String("Hue")) {
        SetHue(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Saturation")) {
        SetSaturation(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Luminosity")) {
        SetLuminosity(StrToFloatAnySep(ATag->Value()));
    }
}

void TGR32_AncientPhotoFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("ImageIndex"), FImageIndex);
    AParent->AddInt(QStringLiteral("DrawPaper"), FDrawPaper ? 1 : 0);
    AParent->AddColor(QStringLiteral("PaperColor"), FPaperColor);
    AParent->AddInt(QStringLiteral("Hue"), FHue);
    AParent->AddInt(QStringLiteral("Saturation"), FSaturation);
    AParent->AddFloat(QStringLiteral("Luminosity"), FLuminosity);
}

void TGR32_AncientPhotoFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("ImageIndex"), FImageIndex);
    RestoreBool(ANote, QStringLiteral("DrawPaper"), FDrawPaper);
    RestoreInt(ANote, QStringLiteral("PaperColor"), FPaperColor);
    RestoreInt(ANote, QStringLiteral("Hue"), FHue);
    RestoreInt(ANote, QStringLiteral("Saturation"), FSaturation);
    RestoreDouble(ANote, QStringLiteral("Luminosity"), FLuminosity);
}

QString TGR32_AncientPhotoFilter::PaperName(int AImageIndex, bool AForOutput)
{
    // Example: PaperName(3, true) gives "Filter/AncientPhoto/Big/3.jpg", and with false the folder
    // is "Smile".
    return QStringLiteral("Filter/AncientPhoto/%1/%2.jpg")
        .arg(AForOutput ? QStringLiteral("Big") : QStringLiteral("Smile"))
        .arg(AImageIndex);
}

void TGR32_AncientPhotoFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    TGR32_ColorizeFilter::Colorize(ABuffer, FHue, FSaturation, FLuminosity);
    // Without an owning list the small paper is used.
    const bool forOutput = FilterCollection() && FilterCollection()->ForOutput();
    const QString name = PaperName(FImageIndex, forOutput);
    // When the name does not resolve to a path, the bare name is passed to the loader below.
    const QString path = TManagerFolder::Global().ResolveResourceName(name, mffBase | mffAdvance);
    const QPoint size(ABuffer.Width(), ABuffer.Height());
    TGR32_Bitmap paper;
    // The paper takes the buffer's resampler setting before its image is loaded.
    paper.ApplyResampler(ABuffer);
    // A paper that is missing gives the placeholder picture (and is reported once as missing).
    paper.LoadImageEn(path.isEmpty() ? name : path, size, size);
    // The mask work of the picture class, done on the image's own pixels.
    TGR32_Bitmap target;
    // Swapping the QImage lends the buffer's pixels to the picture object without a copy. The
    // second swap must follow DrawMask, or the result stays in target, which is destroyed on
    // return.
    target.Image().swap(ABuffer.Image());
    if (FDrawPaper)
        target.DrawMask(paper, FPaperColor, true);
    else
        target.DrawMask(paper, false);
    target.Image().swap(ABuffer.Image());
}
