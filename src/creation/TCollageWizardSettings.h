#pragma once

#include "GR32.h"

#include <QString>

#include <vector>

class QSettings;

// The remembered values of the collage dialog (settings values named "Wzrd_" + the field name). Each starts at its
// default; a stored value outside its range, or missing, or not a number, gives the default. Colours are Windows
// colours ($BBGGRR).
struct TCollageWizardSettings {
    enum TKind { ckGrid, ckMask, ckText };

    int ParamAngleMask = 10;
    int ParamAngleText = 5;
    int ParamAmplitudeMask = 50;
    int ParamAmplitudeText = 0;
    int ParamOffsetMask = 0;
    int ParamOffsetText = 0;
    int ParamSizeMask = 6;
    int ParamSizeText = 2;
    bool ParamContureEnabledMask = true;
    bool ParamContureEnabledText = true;
    bool ParamContureEnabledGrid = false;
    int ParamContureColorMask = 0xFFFFFF;
    int ParamContureColorText = 0;
    int ParamContureColorGrid = 0xFFFFFF;
    int ParamContureSizeMask = 7;
    int ParamContureSizeText = 7;
    int ParamContureSizeGrid = 7;
    bool ParamShadowEnabledGrid = false;
    int ParamShadowColorGrid = 0;
    int ParamShadowSizeGrid = 7;
    int ParamShadowSmoothGrid = 20;
    int ParamShadowAngleGrid = -45;

    // One value: its name (without "Wzrd_"), the kind it belongs to, its range (booleans 0 … 1; colours any
    // 32-bit value), and where it lives in a settings struct.
    struct TEntry {
        const char* Name;
        TKind Kind;
        bool IsBool;
        int Min;
        int Max;
        int TCollageWizardSettings::* IntField;
        bool TCollageWizardSettings::* BoolField;
    };
    static const std::vector<TEntry>& Entries();
    static constexpr const char* Prefix = "Wzrd_";

    // A stored Windows colour ($BBGGRR) as an opaque ARGB colour, and back.
    static TColor32 ToColor32(int AWindowsColour)
    {
        return 0xFF000000u | (TColor32(AWindowsColour & 0xFF) << 16) | (TColor32(AWindowsColour) & 0xFF00u) |
               (TColor32(AWindowsColour >> 16) & 0xFFu);
    }
    static int ToWindowsColour(TColor32 AColor)
    {
        return int(((AColor & 0xFFu) << 16) | (AColor & 0xFF00u) | ((AColor >> 16) & 0xFFu));
    }

    // Reads every value (out-of-range and missing ones give the defaults).
    void Read(const QSettings& ASettings);
    // Writes the values of AKind only (a collage remembers the settings of its own kind).
    void Write(QSettings& ASettings, TKind AKind) const;
};
