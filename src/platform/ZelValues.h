#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Value formats of tag trees and settings. None of these depend on the process locale.
//
// Floats: written with a comma decimal separator in general format with up to 15 significant digits
// (fixed notation for 1e-5 <= |v| < 1e15, otherwise "1,5E-7"); read with "." or "," as the separator.
// A 32-bit float is widened to double before writing, so 0.1f is written "0,100000001490116".
// Integers: decimal (readers also take "$" or "0x" hexadecimal). Colours: "$AARRGGBB" (upper case),
// read as a 64-bit integer and cut to 32 bits. Booleans: "1"/"0" or "-1"/"0" as each tag says;
// readers accept "-1", "0", any integer, "True" and "False".

// Text to float accepting "." or "," as the decimal separator; surrounding blanks are ignored.
// Throws EGR32_ZelException for text that is not a number. Accepts "NAN", "INF", "-INF" as written
// by FloatToStrSon: callers that must have a finite number check for it.
double StrToFloatAnySep(const QString& AText);
std::optional<double> TryStrToFloatAnySep(const QString& AText);
double StrToFloatAnySepDef(const QString& AText, double ADefault);

QString FloatToStrSon(double AValue);
QString FloatToStrSon(float AValue); // widened to double first

// Decimal integers, also "$1F" / "0x1F" hexadecimal; throws / nullopt / default on bad text or overflow.
int64_t StrToIntSon(const QString& AText);
std::optional<int64_t> TryStrToIntSon(const QString& AText);
int64_t StrToIntSonDef(const QString& AText, int64_t ADefault);
QString IntToStrSon(int64_t AValue);

// "$AARRGGBB".
QString ColorToStrSon(uint32_t AColor);
std::optional<uint32_t> TryStrToColorSon(const QString& AText);
uint32_t StrToColorSon(const QString& AText); // throws EGR32_ZelException
uint32_t StrToColorSonDef(const QString& AText, uint32_t ADefault);

enum class TZelBoolForm { Integer, Boolean }; // "1"/"0" or "-1"/"0"
QString BoolToStrSon(bool AValue, TZelBoolForm AForm);
std::optional<bool> TryStrToBoolSon(const QString& AText);
bool StrToBoolSonDef(const QString& AText, bool ADefault);

// Rounding to nearest with halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), independent of the FPU mode.
int64_t RoundHalfEven(double AValue);
// The RoundInt family: RoundHalfEven to an int.
//   RoundInt               for values known to lie in the int range (beyond it the result wraps);
//   RoundIntClamped        clamped to -ALimit..ALimit first, for geometry a file may scale to any size;
//   RoundIntFiniteClamped  the same, but NaN and infinities give 0, for positions computed from stored values.
inline int RoundInt(double AValue)
{
    return int(RoundHalfEven(AValue));
}
inline int RoundIntClamped(double AValue, int64_t ALimit)
{
    const int64_t value = RoundHalfEven(AValue);
    return int(value < -ALimit ? -ALimit : value > ALimit ? ALimit : value);
}
inline int RoundIntFiniteClamped(double AValue, int64_t ALimit)
{
    // NaN would round to 0 already; infinities would saturate instead.
    return AValue - AValue == 0 ? RoundIntClamped(AValue, ALimit) : 0;
}
// Truncation toward zero. Both saturate at the int64 range; NaN gives 0.
int64_t TruncSon(double AValue);
