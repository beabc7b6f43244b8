#include "TGR32_BloatFilter.h"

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
#include <vector>

TGR32_BloatFilter::TGR32_BloatFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Раздуть"));
}

void TGR32_BloatFilter::SetScale(float AValue)
{
    ChangeProperty<float, float>(FScale, AValue, QStringLiteral("Scale"));
}

void TGR32_BloatFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_BloatFilter*>(ASource)) {
        SetScale(source->FScale);
    }
    change.Commit();
}

void TGR32_BloatFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Scale")) {
        SetScale(ToSingle(StrToFloatAnySep(ATag->Value())));
    }
}

void TGR32_BloatFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddSingle(QStringLiteral("Scale"), FScale);
}

void TGR32_BloatFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreFloat(ANote, QStringLiteral("Scale"), FScale);
}

void TGR32_BloatFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    const TBitmap32 copy(ABuffer);
    ABuffer.Clear(0);
    const double w = ABuffer.Width(), h = ABuffer.Height();
    // A guard: the power from a file is limited to -1000..1000 (NaN counts as 0), far beyond any visible change,
    // so that no mapped point is infinite.
    const double power = std::isnan(FScale) ? 0.0 : std::clamp(double(FScale), -1000.0, 1000.0);
    const double p = std::max(w, h) * power;
    // The sines and cosines depend on the column or on the row alone: one table each, taken at the pixel centres
    // where the mapping is asked.
    const int iw = ABuffer.Width(), ih = ABuffer.Height();
    const size_t nw = size_t(iw), nh = size_t(ih);
    std::vector<double> sinX(nw), cosX(nw), sinY(nh), cosY(nh);
    for (int x = 0; x < iw; ++x)
        sinX[size_t(x)] = std::sin(M_PI * (x + 0.5) / w), cosX[size_t(x)] = std::cos(M_PI * (x + 0.5) / w);
    for (int y = 0; y < ih; ++y)
        sinY[size_t(y)] = std::sin(M_PI * (y + 0.5) / h), cosY[size_t(y)] = std::cos(M_PI * (y + 0.5) / h);
    FilterReverseMap(ABuffer, copy, [&](double AX, double AY, double& ASX, double& ASY) {
        const size_t x = size_t(AX), y = size_t(AY);
        const double t = p * sinY[y] * sinX[x];
        ASX = AX + t * cosX[x];
        ASY = AY + t * cosY[y];
    });
}
