/*
 * Implements the locale-independent text forms of floats, integers, colours and booleans, plus
 * rounding helpers. The float, integer and colour readers come in three forms: a Try form that
 * returns nullopt on bad text, a form that throws EGR32_ZelException, and a Def form that
 * substitutes a default. TryStrToIntSon also parses colours and booleans. FloatToStrSon builds its
 * text from to_chars scientific digits, and TryStrToFloatAnySep maps either separator to '.'
 * before from_chars. RoundHalfEven and TruncSon end in SaturatingInt, which keeps out-of-range
 * doubles away from the cast.
 */
#include "ZelValues.h"

#include "EGR32_ZelException.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

QString Trimmed(const QString& AText)
{
    return AText.trimmed();
}

} // namespace

std::optional<double> TryStrToFloatAnySep(const QString& AText)
{
    const QString t = Trimmed(AText);
    if (t.isEmpty())
        return std::nullopt;
    // Special words are matched case-insensitively, so "nan" and "+Inf" are accepted.
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (upper == QLatin1String("INF") || upper == QLatin1String("+INF"))
        return std::numeric_limits<double>::infinity();
    if (upper == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();

    // Only ASCII digits, signs, one separator and an exponent are numbers; anything else is rejected
    // before from_chars (which would otherwise accept "inf", "nan(...)" and hex forms).
    std::string s;
    s.reserve(size_t(t.size()));
    int separators = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // Both separators become '.', so "1,5" and "1.5" both give 1.5, while "1.000,5" fails the
        // count below.
        if (u == u'.' || u == u',') {
            ++separators;
            s.push_back('.');
        } else if ((u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'e' || u == u'E') {
            s.push_back(char(u));
        } else {
            return std::nullopt;
        }
    }
    if (separators > 1)
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes no leading '+', so it is skipped here, and "+-1" and "++1" are refused.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-' || *first == '+')
            return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last)
        return std::nullopt;
    // A '-' after the exponent letter means the magnitude was too small: "1e400" gives infinity
    // and "-1e-400" gives -0.0.
    if (ec == std::errc::result_out_of_range) {
        // Too large: +-infinity; too small: zero. from_chars leaves the value alone in that case.
        const bool negative = *first == '-';
        const auto e = s.find_first_of("eE");
        const bool tiny = e != std::string::npos && s.find('-', e) != std::string::npos;
        value = tiny ? (negative ? -0.0 : 0.0)
                     : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

double StrToFloatAnySep(const QString& AText)
{
    if (auto v = TryStrToFloatAnySep(AText))
        return *v;
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
}

double StrToFloatAnySepDef(const QString& AText, double ADefault)
{
    return TryStrToFloatAnySep(AText).value_or(ADefault);
}

QString FloatToStrSon(float AValue)
{
    return FloatToStrSon(double(AValue));
}

QString FloatToStrSon(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Both zeros write "0", so the sign of -0.0 is not kept.
    if (AValue == 0)
        return QStringLiteral("0");

    // 15 significant digits in scientific form: d.dddddddddddddde±x
    char buf[64];
    // Precision 14 after the point gives 15 significant digits: 0.1f widened gives
    // "1.00000001490116e-01", that is digits "100000001490116" and exponent -1.
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (negative)
        out.push_back('-');
    // Fixed form for exponents -5..14. 1.23e-3 has digits "123" and gets two leading zeros, giving
    // "0,00123". 1234.5 has digits "12345" and four integer digits, giving "1234,5".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0,";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intDigits = size_t(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out.push_back(',');
                out += digits.substr(intDigits);
            }
        }
    } else {
        // Otherwise one digit, the rest after a comma, then E and the exponent: 1.5e-7 gives
        // "1,5E-7" and 1e20 gives "1E20".
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back(',');
            out += digits.substr(1);
        }
        out.push_back('E');
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<int64_t> TryStrToIntSon(const QString& AText)
{
    const QString t = Trimmed(AText);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    // A sign may come before the hex marker, so "-$10" is -16.
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return std::nullopt;
    // Accumulate as unsigned so "$FFFFFFFFFFFFFFFF" (a full 64-bit pattern) reads as -1, as settings files expect.
    uint64_t acc = 0;
    // Decimal allows up to 2^63 so that "-9223372036854775808" parses; hexadecimal allows the full
    // 64 bits.
    const uint64_t limit =
        base == 16 ? std::numeric_limits<uint64_t>::max() : uint64_t(std::numeric_limits<int64_t>::max()) + 1;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        // Tested before the multiply-add, so acc * base + d never exceeds limit and never wraps.
        if (acc > (limit - uint64_t(d)) / uint64_t(base))
            return std::nullopt;
        acc = acc * uint64_t(base) + uint64_t(d);
    }
    if (base == 10) {
        if (!negative && acc > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        // Negation is done unsigned and then cast, so acc = 2^63 with a minus gives INT64_MIN.
        return negative ? int64_t(0 - acc) : int64_t(acc);
    }
    // Hexadecimal is a bit pattern: "$FFFFFFFFFFFFFFFF" is -1, and a minus negates it, so
    // "-$FFFFFFFFFFFFFFFF" is 1.
    const int64_t v = int64_t(acc);
    return negative ? int64_t(0 - uint64_t(v)) : v;
}

int64_t StrToIntSon(const QString& AText)
{
    if (auto v = TryStrToIntSon(AText))
        return *v;
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid integer value").arg(AText));
}

int64_t StrToIntSonDef(const QString& AText, int64_t ADefault)
{
    return TryStrToIntSon(AText).value_or(ADefault);
}

QString IntToStrSon(int64_t AValue)
{
    return QString::number(AValue);
}

QString ColorToStrSon(uint32_t AColor)
{
    // toUpper only changes the hex letters, so 0xff00ff00 gives "$FF00FF00".
    return QStringLiteral("$%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<uint32_t> TryStrToColorSon(const QString& AText)
{
    // Only the low 32 bits are kept: "-1" gives $FFFFFFFF and "$1FF00FF00" gives $FF00FF00.
    if (auto v = TryStrToIntSon(AText))
        return uint32_t(uint64_t(*v) & 0xFFFFFFFFu);
    return std::nullopt;
}

uint32_t StrToColorSon(const QString& AText)
{
    if (auto v = TryStrToColorSon(AText))
        return *v;
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid colour value").arg(AText));
}

uint32_t StrToColorSonDef(const QString& AText, uint32_t ADefault)
{
    return TryStrToColorSon(AText).value_or(ADefault);
}

QString BoolToStrSon(bool AValue, TZelBoolForm AForm)
{
    if (!AValue)
        return QStringLiteral("0");
    return AForm == TZelBoolForm::Integer ? QStringLiteral("1") : QStringLiteral("-1");
}

std::optional<bool> TryStrToBoolSon(const QString& AText)
{
    const QString t = Trimmed(AText);
    // The words are case-insensitive; any nonzero integer, e.g. "2" or "$10", is true, and empty
    // text gives nothing.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = TryStrToIntSon(t))
        return *v != 0;
    return std::nullopt;
}

bool StrToBoolSonDef(const QString& AText, bool ADefault)
{
    return TryStrToBoolSon(AText).value_or(ADefault);
}

namespace {
// Casting a non-finite or out-of-range double to int64 is undefined; such values saturate instead.
int64_t SaturatingInt(double AValue)
{
    if (std::isnan(AValue))
        return 0;
    // 9223372036854775807.0 rounds to 2^63, the first double beyond int64, so the cast below only
    // sees values in range.
    if (AValue >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (AValue <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(AValue);
}
} // namespace

int64_t RoundHalfEven(double AValue)
{
    const double fl = std::floor(AValue);
    const double diff = AValue - fl;
    double r;
    // Ties go to the even neighbour: 2.5 has floor 2, which is even, so 2; -2.5 has floor -3 and
    // fmod -1, so -2; 3.5 goes to 4.
    if (diff > 0.5)
        r = fl + 1;
    else if (diff < 0.5)
        r = fl;
    else
        r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    return SaturatingInt(r);
}

int64_t TruncSon(double AValue)
{
    // trunc moves toward zero, so -2.7 gives -2, before saturating.
    return SaturatingInt(std::trunc(AValue));
}
