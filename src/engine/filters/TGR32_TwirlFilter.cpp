/*
 * Twirl filter with one float property, Scale, which is set, copied, saved, loaded and restored
 * under the name "Scale". It paints by reverse mapping: each output pixel takes the point of a
 * wrapping copy of the image that is turned about the centre by an angle proportional to its
 * distance from it.
 */
#include "TGR32_TwirlFilter.h"

#include "GR32_Resamplers.h"
#include "GR32_ZelFilterSampler.h"
#include "TBitmap32.h"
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

TGR32_TwirlFilter::TGR32_TwirlFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Закручивание"));
}

void TGR32_TwirlFilter::SetScale(float AValue)
{
    ChangeProperty<float, float>(FScale, AValue, QStringLiteral("Scale"));
}

void TGR32_TwirlFilter::Assign(const TGR32_CoreFilter* ASource)
{
    // The change is opened before the base Assign and committed after SetScale, so both land
    // inside it; Scale is copied only when the source is also a twirl filter.
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_TwirlFilter*>(ASource)) {
        SetScale(source->FScale);
    }
    change.Commit();
}

void TGR32_TwirlFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Scale")) {
        SetScale(ToSingle(StrToFloatAnySep(ATag->Value())));
    }
}

void TGR32_TwirlFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Scale"), FScale);
}

void TGR32_TwirlFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Scale"), FScale);
}

void TGR32_TwirlFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    TBitmap32 copy(ABuffer);
    copy.Resampler()->SetPixelAccessMode(pamWrap);
    ABuffer.Clear(0);
    const double rx = ABuffer.Width() / 2.0, ry = ABuffer.Height() / 2.0;
    // Radians per pixel of distance: Scale divided by the perimeter / 100. For 100 × 100 that is
    // 0.01 / 4 = 0.0025, so a pixel 50 away turns by 0.125 radians.
    const double twirl = double(FScale / float(double(ABuffer.Width() + ABuffer.Height()) * 2 / 100));
    FilterReverseMap(ABuffer, copy, [=](double AX, double AY, double& ASX, double& ASY) {
        const double dx = AX - rx, dy = AY - ry, r = std::sqrt(dx * dx + dy * dy);
        // r cos(atan2(dy, dx) + r twirl) and r sin(…), written as the turn of (dx, dy) by r twirl.
        const double turn = r * twirl, cs = std::cos(turn), sn = std::sin(turn);
        ASX = dx * cs - dy * sn + rx;
        ASY = dx * sn + dy * cs + ry;
    });
}
