/*
 * Converts layer locations between a page's working pixels and its full size, and between
 * full-size pixels and the text the layer dialogs show and take. ForPage fills a value from a
 * page's format. Format and Parse go through FromPixels and ToPixels, which convert at FDpi only
 * for a page-format unit other than pixels. ToFull and FromFull scale rects by the per-axis ratios
 * that SetSizes stores.
 */
#include "TZelLocationUnits.h"

#include "TGR32_CorePage.h"
#include "TGR32_PageFormat.h"

#include <cmath>

TZelLocationUnits TZelLocationUnits::ForPage(const TGR32_CorePage* APage)
{
    // A null page keeps the defaults: 96 dpi, pixel units and a scale of 1 on both axes.
    if (!APage)
        return TZelLocationUnits();
    const TGR32_PageFormat& format = APage->PageFormat();
    TZelLocationUnits units(format.Quality());
    units.SetUnits(format.Units());
    int fullW = 0, fullH = 0;
    format.OriginalSize(fullW, fullH);
    units.SetSizes(APage->Width(), APage->Height(), fullW, fullH);
    return units;
}

void TZelLocationUnits::SetSizes(double AWorkW, double AWorkH, double AFullW, double AFullH)
{
    // The ratio is full size over working size, or 1 when either size is not positive or the
    // quotient is not finite. For example, working 1000 and full 4000 give 4, so a working x of
    // 250 shows as 1000.
    const auto ratio = [](double AWork, double AFull) {
        return AWork > 0 && AFull > 0 && std::isfinite(AFull / AWork) ? AFull / AWork : 1.0;
    };
    FScaleX = ratio(AWorkW, AFullW);
    FScaleY = ratio(AWorkH, AFullH);
}

double TZelLocationUnits::FromPixels(double APixels) const
{
    if (FUnits == pfuPx || !IsPageFormatUnits(FUnits))
        return APixels;
    return ConvertUnits(pfuPx, FUnits, float(APixels), float(FDpi));
}

double TZelLocationUnits::ToPixels(double AValue) const
{
    if (FUnits == pfuPx || !IsPageFormatUnits(FUnits))
        return AValue;
    return ConvertUnits(FUnits, pfuPx, float(AValue), float(FDpi));
}

QString TZelLocationUnits::FormatNumber(double AValue)
{
    QString text = QString::number(AValue, 'f', 2);
    // Rounding a small negative value such as -0.001 gives "-0.00", which is shown as "0.00".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TZelLocationUnits::Format(double APixels) const
{
    return FormatNumber(FromPixels(APixels));
}

std::optional<double> TZelLocationUnits::Parse(const QString& AText) const
{
    // Only plain decimal numbers: the file readers also take "NAN" and "INF", which no edit should.
    QString text = AText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || text.contains(QLatin1Char('n'), Qt::CaseInsensitive))
        return std::nullopt;
    // ToPixels passes the value on as a float, so a typed value beyond float range becomes
    // infinite here and is refused.
    const double pixels = ToPixels(value);
    if (!std::isfinite(pixels))
        return std::nullopt;
    return pixels;
}

std::optional<double> TZelLocationUnits::ParseSize(const QString& AText) const
{
    const std::optional<double> pixels = Parse(AText);
    // The limit is on the magnitude, so -20000 is refused just as 20000 is.
    if (!pixels || std::fabs(*pixels) > MaxPixels)
        return std::nullopt;
    return pixels;
}

TFloatRect TZelLocationUnits::ToFull(const TFloatRect& AWork) const
{
    return ScaleRect(AWork, FScaleX, FScaleY);
}

TFloatRect TZelLocationUnits::FromFull(const TFloatRect& AFull) const
{
    // SetSizes never stores a zero ratio, so both reciprocals are finite.
    return ScaleRect(AFull, 1 / FScaleX, 1 / FScaleY);
}
