/*
 * Shifts where each pixel takes its colour by a random x and y offset, sampling an unchanged copy
 * through FilterReverseMap. The offsets come from FilterRandom, keyed by one seed per paint and
 * the pixel's index, so a fixed seed repeats the picture.
 */
#include "TGR32_DisturbanceFilter.h"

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
#include <random>

TGR32_DisturbanceFilter::TGR32_DisturbanceFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Волнение"));
}

void TGR32_DisturbanceFilter::SetScale(float AValue)
{
    ChangeProperty<float, float>(FScale, AValue, QStringLiteral("Scale"));
}

void TGR32_DisturbanceFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_DisturbanceFilter*>(ASource)) {
        SetScale(source->FScale);
    }
    change.Commit();
}

void TGR32_DisturbanceFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Scale")) {
        SetScale(ToSingle(StrToFloatAnySep(ATag->Value())));
    }
}

void TGR32_DisturbanceFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Scale"), FScale);
}

void TGR32_DisturbanceFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Scale"), FScale);
}

void TGR32_DisturbanceFilter::SetRandomSeed(uint64_t ASeed)
{
    // Stored directly, with no history step and no rebuild notice.
    FRandomSeed = ASeed;
    FSeeded = true;
}

void TGR32_DisturbanceFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    // Sampling reads this copy, so no pixel reads a value that has already been moved.
    const TBitmap32 copy(ABuffer);
    const int w = ABuffer.Width(), h = ABuffer.Height();
    // Example: 400×300 with Scale 10 gives (700·2/100)·10 = 140, so each coordinate moves by
    // (random − 0.5)·140.
    const double disturbance = double(FScale * float(double(w + h) * 2 / 100));
    // Without SetRandomSeed, two 32-bit draws form a fresh 64-bit seed on every paint.
    const uint64_t seed = FSeeded ? FRandomSeed : std::random_device()() | uint64_t(std::random_device()()) << 32;
    FilterReverseMap(ABuffer, copy, [=](double AX, double AY, double& ASX, double& ASY) {
        // The row-major index, with streams 1 and 2, gives each pixel its own x and y offsets,
        // whatever order the pixels are visited in.
        const uint64_t index = uint64_t(AY) * uint64_t(w) + uint64_t(AX);
        ASX = AX + (FilterRandom(seed, index, 1) - 0.5) * disturbance;
        ASY = AY + (FilterRandom(seed, index, 2) - 0.5) * disturbance;
    });
}
