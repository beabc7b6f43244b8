/*
 * Reads command-line arguments against a list of TCliOption entries in a single pass, and builds
 * the "--size" and numeric options whose checks are too long for the header. Each option's Take
 * callback validates and stores its value, and any error text it returns stops the reading at
 * once.
 */
#include "TCliOptions.h"

#include "TCliIO.h"

#include <algorithm>
#include <cmath>

QString TCliOptions::Read(const QStringList& AArgs, const std::vector<TCliOption>& AOptions,
                          QStringList& APositional) const
{
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs[i];
        // Names are compared exactly and the first matching entry wins; an option given twice runs
        // its Take callback twice.
        const auto option = std::find_if(AOptions.begin(), AOptions.end(),
                                         [&a](const TCliOption& AOption) { return AOption.Name == a; });
        if (option != AOptions.end()) {
            QString value;
            if (option->TakesValue) {
                if (i + 1 >= AArgs.size())
                    return NeedsValue.arg(a);
                // The next argument is taken as the value even when it looks like an option, so
                // "--size --fit" hands "--fit" to --size's check.
                value = AArgs[++i];
            }
            if (const QString error = option->Take(value); !error.isEmpty())
                return error;
        } else if (!TakesPositional || (a.startsWith(QLatin1String("--")) && (a.size() > 2 || !DashesArePositional))) {
            return Unknown.arg(a);
        } else {
            APositional << a;
        }
    }
    return QString();
}

TCliOption TCliOption::Size(QSize& ASize, int AMaxSide)
{
    return {QStringLiteral("--size"), true, [&ASize, AMaxSide](const QString& AValue) {
                const QSize parsed = TCliIO::ParseSize(AValue);
                const int w = parsed.width(), h = parsed.height();
                // Unlike the check in "image convert", only each side is limited here, not the
                // total pixel count.
                if (w < 1 || h < 1 || w > AMaxSide || h > AMaxSide)
                    return QStringLiteral("--size takes WIDTHxHEIGHT in pixels (1 to %1 each), not \"%2\"")
                        .arg(AMaxSide)
                        .arg(AValue);
                ASize = QSize(w, h);
                return QString();
            }};
}

TCliOption TCliOption::Number(const QString& AName, double AMin, double AMax, std::function<void(double)> AStore)
{
    // AName is captured by value so the error message does not depend on the caller's string.
    return {AName, true, [AName, AMin, AMax, AStore = std::move(AStore)](const QString& AValue) {
                bool ok = false;
                const double value = AValue.toDouble(&ok);
                // The isfinite test keeps infinities and NaN out even if the text parse accepts
                // them.
                if (!ok || !std::isfinite(value) || value < AMin || value > AMax)
                    return QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"")
                        .arg(AName)
                        .arg(AMin)
                        .arg(AMax)
                        .arg(AValue);
                AStore(value);
                return QString();
            }};
}
