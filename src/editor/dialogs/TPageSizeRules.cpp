/*
 * Reads decimal text written with a comma or a point, formats numbers back with a comma, and
 * converts lengths between units and pixels through ConvertUnits. CheckSize builds on these to
 * test a typed side against the pixel limits and offer a corrected value. The preset helpers look
 * through the catalogue's Page() list by size, caption number or name.
 */
#include "TPageSizeRules.h"

#include "TManagerPagePreset.h"
#include "TManagerPreset.h"

#include <QRegularExpression>

#include <cmath>

namespace PageSizeRules {

namespace {

// Far beyond any page, yet small enough that the float conversions stay finite.
constexpr double SaneMagnitude = 1e9;

} // namespace

std::optional<double> ParseDecimal(const QString& AText)
{
    const QString text = AText.trimmed();
    // One optional sign, digits with at most one separator, an optional exponent: nothing else is a number here.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    // The match is anchored at both ends, so trailing text fails; "5." and ",5" pass.
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // "1e309" passes the pattern but overflows, so it is refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatDecimal(double AValue, int ADecimals)
{
    QString text = QString::number(AValue, 'f', ADecimals);
    // For example, -0.001 with 2 decimals gives "-0.00"; with its zeros and points removed nothing
    // is left, so the sign is dropped.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).remove(QRegularExpression(QStringLiteral("[0.]"))).isEmpty())
        text.remove(0, 1); // no "-0,00"
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

double ToPixels(double AValue, TGR32_PageFormatUnits AUnits, double ADpi)
{
    if (AUnits == pfuPx)
        return AValue;
    // ConvertUnits takes floats, so the values are narrowed here; CheckSize clamps huge values
    // before calling.
    return ConvertUnits(AUnits, pfuPx, float(AValue), float(ADpi));
}

double FromPixels(double APixels, TGR32_PageFormatUnits AUnits, double ADpi)
{
    if (AUnits == pfuPx)
        return APixels;
    return ConvertUnits(pfuPx, AUnits, float(APixels), float(ADpi));
}

TSizeCheck CheckSize(const QString& AText, TGR32_PageFormatUnits AUnits, double ADpi)
{
    TSizeCheck check;
    const std::optional<double> value = ParseDecimal(AText);
    if (!value)
        return check;
    check.Number = true;
    // A value beyond SaneMagnitude keeps its sign but is clamped before the float conversion; it
    // is out of range either way.
    const double pixels = std::fabs(*value) > SaneMagnitude ? std::copysign(SaneMagnitude, *value)
                                                             : ToPixels(*value, AUnits, ADpi);
    check.InRange = pixels >= MinPixels && pixels <= MaxPixels;
    if (!check.InRange) {
        const double limit = pixels < MinPixels ? MinPixels : MaxPixels;
        // With 300 pixels to the inch, 100 px is 0.333 in, rounded to 0.33, which is 99 px and too
        // small; the loop below steps it to 0.34, which is 102 px.
        check.Corrected = std::round(FromPixels(limit, AUnits, ADpi) * 100) / 100;
        // Rounded to 2 decimals a limit can fall just outside the range; step back inside.
        const double step = pixels < MinPixels ? 0.01 : -0.01;
        // At most 100 steps of 0.01; if none lands inside, the last value is kept.
        for (int i = 0; i < 100; ++i) {
            const double back = ToPixels(check.Corrected, AUnits, ADpi);
            if (back >= MinPixels && back <= MaxPixels)
                break;
            check.Corrected = std::round((check.Corrected + step) * 100) / 100;
        }
    }
    return check;
}

int MatchPreset(const TManagerPreset& AManager, const QString& AWidth, const QString& AHeight, const QString& AUnits,
                const QString& AQuality)
{
    const auto& pages = AManager.Page();
    for (size_t i = 0; i < pages.size(); ++i) {
        const TManagerPagePreset& preset = *pages[i];
        // Presets with other unit or quality captions are skipped before the catalogue's own size
        // comparison; the index returned is in Page() order.
        if (preset.Units().compare(AUnits, Qt::CaseInsensitive) != 0 ||
            preset.Quality().compare(AQuality, Qt::CaseInsensitive) != 0)
            continue;
        if (AManager.IsSamePageSize(preset.Width(), preset.Height(), preset.Units(), preset.Quality(), AWidth,
                                    AHeight, AUnits, AQuality))
            return int(i);
    }
    return -1;
}

int NextPresetNumber(const TManagerPreset& AManager, const QString& ABase)
{
    // Counting down means the first caption found holds the highest number: with "A 3" and "A 7"
    // present the result is 8. "A 1001" is never seen.
    for (int n = 1000; n >= 0; --n) {
        const QString caption = ABase + QLatin1Char(' ') + QString::number(n);
        for (const auto& preset : AManager.Page())
            if (preset->Caption() == caption)
                return n + 1;
    }
    return 0;
}

TNameProblem CheckPresetName(const TManagerPreset& AManager, const TManagerPagePreset* ASelf, const QString& AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return npEmpty;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return npPathCharacters;
    for (const auto& preset : AManager.Page())
        if (preset.get() != ASelf && preset->Caption().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return npDuplicate;
    return npNone;
}

} // namespace PageSizeRules
