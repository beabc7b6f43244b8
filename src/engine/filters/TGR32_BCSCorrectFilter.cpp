/*
 * A filter that adjusts brightness, contrast and saturation. The three settings are recorded
 * through ChangeProperty and stored as tags and history values of the same names. DoPaint folds
 * brightness and contrast into one 256-entry tone table and saturation into a scale table. It then
 * remaps each pixel in parallel rows, keeping alpha.
 */
#include "TGR32_BCSCorrectFilter.h"

#include "TBitmap32.h"
#include "TGR32_AutoContrastFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_BCSCorrectFilter::TGR32_BCSCorrectFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Яркость..."));
}

void TGR32_BCSCorrectFilter::SetBrightness(int AValue)
{
    ChangeProperty<int, int64_t>(FBrightness, AValue, QStringLiteral("Brightness"));
}

void TGR32_BCSCorrectFilter::SetContrast(int AValue)
{
    ChangeProperty<int, int64_t>(FContrast, AValue, QStringLiteral("Contrast"));
}

void TGR32_BCSCorrectFilter::SetSaturation(int AValue)
{
    ChangeProperty<int, int64_t>(FSaturation, AValue, QStringLiteral("Saturation"));
}

void TGR32_BCSCorrectFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_BCSCorrectFilter*>(ASource)) {
        SetBrightness(source->FBrightness);
        SetContrast(source->FContrast);
        SetSaturation(source->FSaturation);
    }
    change.Commit();
}

void TGR32_BCSCorrectFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Brightness")) {
        SetBrightness(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Contrast")) {
        SetContrast(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Saturation")) {
        SetSaturation(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    }
}

void TGR32_BCSCorrectFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Brightness"), FBrightness);
    AParent->AddInt(QStringLiteral("Contrast"), FContrast);
    AParent->AddInt(QStringLiteral("Saturation"), FSaturation);
}

void TGR32_BCSCorrectFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Brightness"), FBrightness);
    RestoreInt(ANote, QStringLiteral("Contrast"), FContrast);
    RestoreInt(ANote, QStringLiteral("Saturation"), FSaturation);
}

void TGR32_BCSCorrectFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    int contrast = FContrast;
    // The list is scanned on every paint, so enabling an auto-contrast filter anywhere in it
    // neutralises this contrast without changing the stored value.
    if (TGR32_FilterCollection* list = FilterCollection())
        for (int i = 0; i < list->Count(); ++i)
            if (auto* auto_ = dynamic_cast<TGR32_AutoContrastFilter*>(list->Filter(i)); auto_ && auto_->Enable())
                contrast = 0;
    // Guards for values from files: the factors are limited in floating point before they become integers.
    // Beyond +-65536 (256 times the neutral 256) every table is already saturated, so the limit changes no
    // result. The contrast is limited to -100..99 (100 counts as 99): above, the cosine would reach 0 or turn
    // negative; below -100 the curve would fold back.
    const int64_t kb = TruncSon(std::clamp((FBrightness / 100.0 + 1) * 256, -65536.0, 65536.0));
    const int64_t ks = TruncSon(std::clamp((FSaturation / 100.0 + 1) * 256, -65536.0, 65536.0));
    const int c = std::clamp(contrast, -100, 99);
    // Neutral settings map every pixel onto itself (each photo slot carries such a filter): nothing to do.
    if (kb == 256 && ks == 256 && c == 0)
        return;
    // Above 0 the factor is 1 / cos(c * pi / 200), and below 0 it is cos(c * 0.015708), with
    // 0.015708 close to pi / 200. So c = 50 gives about 1.414 and c = -50 about 0.707.
    const double f = c > 0 ? 1 / std::cos(c * M_PI / 200) : std::cos(c * 0.015708);
    int contrastTable[256];
    for (int i = 0; i < 256; ++i)
        contrastTable[i] = Clamp255(RoundHalfEven((i - 170) * f + 170));
    uint8_t tone[256];
    for (int j = 0; j < 256; ++j)
        tone[j] = uint8_t(contrastTable[Clamp255((kb * (j - 1) + 256) / 256)]);
    int64_t sat[256];
    // sat[k] is about k * ks / 256; with ks = 256 it is exactly k + 1.
    for (int k = 0; k < 256; ++k)
        sat[k] = ((k + 1) * ks) >> 8;
    ForEachLine(ABuffer, [&](uint32_t* ALine, int AWidth) {
        for (int x = 0; x < AWidth; ++x) {
            const TColor32 p = ALine[x];
            const int r = RedComponent(p), g = GreenComponent(p), b = BlueComponent(p);
            const int q = (r + g + b) / 3;
            // grey adds back the part of the mean that the scaling removed. With ks = 256 it is
            // -1, and sat[r] + grey gives back r. With ks = 0 every sat entry is 0, grey is q, and
            // each channel becomes the mean.
            const int64_t grey = q - sat[q];
            ALine[x] = (p & 0xFF000000u) | TColor32(tone[Clamp255(sat[r] + grey)]) << 16 |
                       TColor32(tone[Clamp255(sat[g] + grey)]) << 8 | tone[Clamp255(sat[b] + grey)];
        }
    });
}
