/*
 * Redraws the image through a fish-eye reverse mapping that samples an unchanged copy. Inside the
 * largest centred ellipse, each target point samples a point nearer the centre, so the middle
 * bulges. Scale is stored, saved, restored from history and copied like the other filters'
 * properties.
 */
#include "TGR32_FishEyeFilter.h"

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

TGR32_FishEyeFilter::TGR32_FishEyeFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Рыбий глаз"));
}

void TGR32_FishEyeFilter::SetScale(float AValue)
{
    ChangeProperty<float, float>(FScale, AValue, QStringLiteral("Scale"));
}

void TGR32_FishEyeFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_FishEyeFilter*>(ASource)) {
        SetScale(source->FScale);
    }
    change.Commit();
}

void TGR32_FishEyeFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Scale")) {
        SetScale(ToSingle(StrToFloatAnySep(ATag->Value())));
    }
}

void TGR32_FishEyeFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Scale"), FScale);
}

void TGR32_FishEyeFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Scale"), FScale);
}

void TGR32_FishEyeFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    const TBitmap32 copy(ABuffer);
    ABuffer.Clear(0);
    const double rx = ABuffer.Width() / 2.0, ry = ABuffer.Height() / 2.0, m = std::min(rx, ry);
    // sx and sy squash the ellipse into a circle of radius m: 400×200 gives rx 200, ry 100, m 100,
    // sx 0.5 and sy 1.
    const double sx = m / rx, sy = m / ry;
    FilterReverseMap(ABuffer, copy, [=](double AX, double AY, double& ASX, double& ASY) {
        const double dx = (AX - rx) * sx, dy = (AY - ry) * sy, d = std::sqrt(dx * dx + dy * dy);
        // Outside the circle, and at the centre where k would divide by zero, a point samples
        // itself.
        if (d >= m || d == 0) {
            ASX = AX;
            ASY = AY;
            return;
        }
        // The source distance (2m/π)·asin(d/m) runs from 0 to m, so the rim stays in place. For
        // (300,100) in 400×200, d = 50 and k = (π/6)(200/π)/50 ≈ 0.667, so the point samples x ≈
        // 233.3, y = 100.
        const double k = std::asin(d / m) * (2 * m / M_PI) / d;
        ASX = dx * k + rx;
        ASY = dy * k + ry;
    });
}
