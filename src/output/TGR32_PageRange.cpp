/*
 * Turns a typed page list into zero-based page positions. Parse splits the text at commas, reads
 * each side of a part with Number, and lets AppendRange clip and expand it against ACount.
 * IsStrict checks the text alone with a regular expression and never calls Parse.
 */
#include "TGR32_PageRange.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// A trimmed part read as a whole number; nothing for text that is not one (or does not fit 64 bits).
std::optional<qint64> Number(const QString& APart)
{
    bool ok = false;
    const qint64 value = APart.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Appends the positions AFrom - 1 .. ATo - 1 (numbers from 1, either order) that lie in 0..ACount - 1.
void AppendRange(QList<int>& AList, qint64 AFrom, qint64 ATo, int ACount)
{
    // The bounds are worked out in 64 bits, so huge numbers do not overflow. For example "5-2"
    // with ACount 3 gives lo = 1 and hi = min(4, 2) = 2, and the descending branch then appends 2,
    // 1.
    const qint64 lo = std::max<qint64>(std::min(AFrom, ATo) - 1, 0);
    const qint64 hi = std::min<qint64>(std::max(AFrom, ATo) - 1, qint64(ACount) - 1);
    if (lo > hi)
        return;
    if (AFrom <= ATo) {
        for (qint64 p = lo; p <= hi; ++p)
            AList << int(p);
    } else {
        for (qint64 p = hi; p >= lo; --p)
            AList << int(p);
    }
}

} // namespace

QList<int> TGR32_PageRange::Parse(const QString& AText, int ACount)
{
    QList<int> list;
    if (AText.trimmed().isEmpty()) {
        for (int p = 0; p < ACount; ++p)
            list << p;
        return list;
    }
    for (const QString& rawPart : AText.split(u',')) {
        const QString part = rawPart.trimmed();
        // The first dash splits the part, so a leading minus never makes a negative number. For
        // "-3" the left side is empty and not a number, so both sides become 3 and page position 2
        // is appended.
        const qsizetype dash = part.indexOf(u'-');
        if (dash < 0) {
            if (const auto n = Number(part))
                AppendRange(list, *n, *n, ACount);
            continue;
        }
        auto from = Number(part.left(dash));
        auto to = Number(part.mid(dash + 1));
        if (!from && !to)
            continue;
        if (!from)
            from = to;
        if (!to)
            to = from;
        AppendRange(list, *from, *to, ACount);
    }
    return list;
}

bool TGR32_PageRange::IsStrict(const QString& AText)
{
    // Leading zeros are allowed, then a nonzero digit and at most 17 more, so every number fits
    // qint64 and is at least 1. This means Number never fails on a strict text.
    static const QRegularExpression part(QStringLiteral("^\\s*0*[1-9]\\d{0,17}\\s*(-\\s*0*[1-9]\\d{0,17}\\s*)?$"));
    const QStringList parts = AText.split(u',');
    return !AText.trimmed().isEmpty() &&
           std::all_of(parts.begin(), parts.end(), [](const QString& APart) { return part.match(APart).hasMatch(); });
}
