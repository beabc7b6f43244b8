/*
 * Blurs the whole buffer with a TGausianBlur whose radius BlurRadius derives from the Radius
 * property and the image size. When that radius comes out as 1, the paint returns without touching
 * the pixels. Radius and KernelSize are both set through ChangeProperty under the keys that load,
 * save and restore share. Assign copies both inside one history change, which is committed after
 * the copies.
 */
#include "TGR32_GausianBlurFilter.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TGausianBlur.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_GausianBlurFilter::TGR32_GausianBlurFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Размытие"));
}

void TGR32_GausianBlurFilter::SetRadius(float AValue)
{
    ChangeProperty<float, float>(FRadius, AValue, QStringLiteral("Radius"));
}

void TGR32_GausianBlurFilter::SetKernelSize(int AValue)
{
    ChangeProperty<int, int64_t>(FKernelSize, AValue, QStringLiteral("KernelSize"));
}

void TGR32_GausianBlurFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_GausianBlurFilter*>(ASource)) {
        SetRadius(source->FRadius);
        SetKernelSize(source->FKernelSize);
    }
    change.Commit();
}

void TGR32_GausianBlurFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Radius")) {
        SetRadius(ToSingle(StrToFloatAnySep(ATag->Value())));
    } else if (name == QLatin1String("KernelSize")) {
        // The 64-bit parse is limited to the int range before the cast, so out-of-range text
        // saturates instead of wrapping.
        SetKernelSize(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    }
}

void TGR32_GausianBlurFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Radius"), FRadius);
    AParent->AddInt(QStringLiteral("KernelSize"), FKernelSize);
}

void TGR32_GausianBlurFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Radius"), FRadius);
    RestoreInt(ANote, QStringLiteral("KernelSize"), FKernelSize);
}

int TGR32_GausianBlurFilter::BlurRadius(float ARadius, int AWidth, int AHeight)
{
    // A guard: the product is limited in floating point before it becomes an integer (NaN counts as 0).
    const double r = double(ARadius * float(double(AWidth + AHeight) * 2 / 100));
    // The 2.8 above rounds to 3. A NaN yields 1, which DoPaint skips. The ±1e9 limit keeps the
    // rounded value inside int64 before it is limited to 1..248.
    return std::isnan(r) ? 1 : int(std::clamp<int64_t>(RoundHalfEven(std::clamp(r, -1e9, 1e9)), 1, 248));
}

void TGR32_GausianBlurFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    const int radius = BlurRadius(FRadius, ABuffer.Width(), ABuffer.Height());
    // BlurRadius never returns less than 1, so this check only skips radius 1.
    if (radius <= 1)
        return;
    TGausianBlur blur(radius);
    // The blur covers the full rectangle from the top-left corner.
    blur.Execute(ABuffer, 0, 0, ABuffer.Width(), ABuffer.Height());
}
