#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The mask of a text collage: a word drawn black on white with the text engine, for the mask layout to place photos
// in its letters. Shared by the command-line tool and the mask editor.
struct TCollageTextMask {
    QString Text;                               // empty: the default word "ТЕКСТ"
    QString FontName = QStringLiteral("Modern"); // resolved through the engine's font table like any stored name
    int FontHeight = 0;                          // pixels; 0: Round(0.45 × the smaller canvas side) (0.3 turned)
    bool Bold = true;
    bool Italic = false;
    float Angle = 0;    // degrees
    bool Fit = true;    // shrink the font until the word fits the canvas (with a 5 % edge)
    bool Portrait = false; // the page's orientation is not 0: the default height is 0.3 of the smaller side

    static constexpr int MaxFontHeight = 2000;
    static QString DefaultText() { return QStringLiteral("ТЕКСТ"); }
};

// The mask canvas of a page format of AFormatWidth × AFormatHeight (its stored sizes, in any unit): for orientation
// 0, 1000 wide and Round(1000 × height / width) high; otherwise Round(1000 × height / width) wide and 1000 high.
// Empty for a format without a size; each side at most 20000.
QSize CollageMaskCanvasSize(double AFormatWidth, double AFormatHeight, bool AOrientationZero);

// The word of ASettings drawn centred on a white canvas of ACanvas pixels (Format_ARGB32, opaque).
QImage DrawCollageTextMask(const TCollageTextMask& ASettings, QSize ACanvas);
