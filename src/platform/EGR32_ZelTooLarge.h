#pragma once

#include "EGR32_ZelException.h"

// A file asks for more than the program's bounds allow (items, lengths, sizes that drive allocations or loops): it
// is damaged, or made to exhaust the machine. Document loaders raise it; the project's load turns it into a clean
// failure whose message says "damaged or too large".
class EGR32_ZelTooLarge : public EGR32_ZelException
{
public:
    explicit EGR32_ZelTooLarge(const QString& AWhat)
        : EGR32_ZelException(QStringLiteral("damaged or too large: ") + AWhat)
    {
    }
    // Raises unless AMin <= AValue <= AMax (a NaN is never within).
    template <typename T>
    static void Check(T AValue, T AMin, T AMax, const char* AWhat)
    {
        if (!(AValue >= AMin && AValue <= AMax))
            throw EGR32_ZelTooLarge(QStringLiteral("%1 is %2 (allowed %3 to %4)")
                                        .arg(QLatin1String(AWhat))
                                        .arg(double(AValue))
                                        .arg(double(AMin))
                                        .arg(double(AMax)));
    }
};
