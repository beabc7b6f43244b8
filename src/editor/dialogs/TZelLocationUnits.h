#pragma once

#include "GR32_Zel.h"
#include "ZelGeometry.h"

#include <QString>

#include <optional>

class TGR32_CorePage;

// The units a layer dialog shows a layer's position and size in: page pixels, millimetres, centimetres or inches at
// the page format's resolution (96 dots per inch without a page), two decimals with a comma.
//
// Layers hold their location in the page's working pixels, which are the design size while the project designs;
// the dialogs show and take values at the page's full size. ToFull/FromFull convert through fractions of both
// sizes, so that a value shown and entered again leaves the location as it was.
class TZelLocationUnits
{
public:
    // The largest magnitude of a typed position or size, in full-size page pixels.
    static constexpr double MaxPixels = 10000;

    TZelLocationUnits() = default;
    explicit TZelLocationUnits(double ADpi) : FDpi(ADpi > 0 ? ADpi : 96) {}
    // The page's resolution and its working and full pixel sizes; null: 96 dpi, no conversion of sizes.
    static TZelLocationUnits ForPage(const TGR32_CorePage* APage);

    TGR32_PageFormatUnits Units() const { return FUnits; }
    void SetUnits(TGR32_PageFormatUnits AValue) { FUnits = AValue; }
    double Dpi() const { return FDpi; }
    // The page's working size (what layer locations are measured in) and its full size; equal sizes (or an empty
    // one) mean no conversion.
    void SetSizes(double AWorkW, double AWorkH, double AFullW, double AFullH);

    // Full-size pixels shown in the chosen units, and back (inches and their kin round to a whole pixel).
    double FromPixels(double APixels) const;
    double ToPixels(double AValue) const;
    // Full-size pixels as the edits show them: the chosen units, two decimals, a comma ("25,40").
    QString Format(double APixels) const;
    static QString FormatNumber(double AValue);
    // Typed text in the chosen units as full-size pixels; nothing for text that is not a finite number ("", "NaN",
    // "1e309", "--5", "5x"). Either decimal separator is taken.
    std::optional<double> Parse(const QString& AText) const;
    // Parse, then refused also when its magnitude exceeds MaxPixels (widths and heights).
    std::optional<double> ParseSize(const QString& AText) const;

    // A layer location (working pixels) at the page's full size, and back.
    TFloatRect ToFull(const TFloatRect& AWork) const;
    TFloatRect FromFull(const TFloatRect& AFull) const;
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }

private:
    double FDpi = 96;
    TGR32_PageFormatUnits FUnits = pfuPx;
    // Full size / working size on each axis.
    double FScaleX = 1, FScaleY = 1;
};
