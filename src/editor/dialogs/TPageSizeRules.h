#pragma once

#include "GR32_Zel.h"

#include <QString>

#include <optional>

class TManagerPagePreset;
class TManagerPreset;

// The rules behind the page-size dialog and the preset editor, without widgets: reading typed sizes, the pixel
// limits of a page, matching a typed size with a preset, numbering new presets and checking preset names.
namespace PageSizeRules {

// A page side, in pixels at its resolution, lies in this range.
constexpr double MinPixels = 100;
constexpr double MaxPixels = 10000;

// A typed decimal number, with a comma or a point. Empty text, text that is not one number ("--5", "1,2,3",
// "NaN"), and numbers that are not finite ("1e309") give nothing.
std::optional<double> ParseDecimal(const QString& AText);
// AValue with ADecimals decimals and a comma, as the dialogs show numbers.
QString FormatDecimal(double AValue, int ADecimals);

// A length in AUnits at ADpi in pixels (pixels are taken as they are) and back.
double ToPixels(double AValue, TGR32_PageFormatUnits AUnits, double ADpi);
double FromPixels(double APixels, TGR32_PageFormatUnits AUnits, double ADpi);

struct TSizeCheck {
    bool Number = false;  // the text is a number
    bool InRange = false; // ... that lies in MinPixels..MaxPixels once converted to pixels
    // For a number out of range: the nearest limit in AUnits, rounded to 2 decimals.
    double Corrected = 0;
};
// Checks the typed side AText in AUnits at ADpi.
TSizeCheck CheckSize(const QString& AText, TGR32_PageFormatUnits AUnits, double ADpi);

// The first preset of the catalogue whose units and resolution captions are the given ones (without regard to
// case) and whose size is the typed one (the catalogue's own comparison); -1 when none is.
int MatchPreset(const TManagerPreset& AManager, const QString& AWidth, const QString& AHeight, const QString& AUnits,
                const QString& AQuality);

// The number a new preset called "<ABase> N" takes: one more than the highest N in 0..1000 already used, 0 when none
// is.
int NextPresetNumber(const TManagerPreset& AManager, const QString& ABase);

enum TNameProblem { npNone, npEmpty, npDuplicate, npPathCharacters };
// What is wrong with AName as the caption of ASelf: empty (or only spaces), used by another preset of the
// catalogue, or holding characters that a file name cannot (presets are offered as names of files and folders
// elsewhere: / \ : * ? " < > | and control characters).
TNameProblem CheckPresetName(const TManagerPreset& AManager, const TManagerPagePreset* ASelf, const QString& AName);

} // namespace PageSizeRules
