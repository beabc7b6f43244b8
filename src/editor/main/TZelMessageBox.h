#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message box: a text, an icon and a set of buttons chosen by flags, answered with the usual dialog
// results. Button captions come from the message catalog, so they follow the chosen language.
//
// Caption: the one given; when empty, the active window's title, else the main window's, else "Plimsor".
//
// Tests (and scripted runs) answer it through Answerer: while set, no dialog is shown and its result is returned.
class TZelMessageBox
{
public:
    // Button sets (the low four bits of the flags).
    static constexpr int mbOk = 0x0;
    static constexpr int mbOkCancel = 0x1;
    static constexpr int mbAbortRetryIgnore = 0x2;
    static constexpr int mbYesNoCancel = 0x3;
    static constexpr int mbYesNo = 0x4;
    static constexpr int mbRetryCancel = 0x5;
    // Icons.
    static constexpr int mbIconError = 0x10;
    static constexpr int mbIconQuestion = 0x20;
    static constexpr int mbIconWarning = 0x30;
    static constexpr int mbIconInformation = 0x40;
    // Results.
    static constexpr int idOk = 1;
    static constexpr int idCancel = 2;
    static constexpr int idAbort = 3;
    static constexpr int idRetry = 4;
    static constexpr int idIgnore = 5;
    static constexpr int idYes = 6;
    static constexpr int idNo = 7;

    struct TRequest {
        QString Text;
        QString Caption; // after the caption rule
        int Flags = 0;
    };
    // While set, answers every message box instead of the user.
    static std::function<int(const TRequest&)>& Answerer();

    // Shows the message modally over AParent (or the active window) and returns the pressed button; closing the
    // box counts as Cancel where there is one, else as the only or last button.
    static int Show(QWidget* AParent, const QString& AText, int AFlags, const QString& ACaption = QString());

    // The caption rule alone.
    static QString CaptionFor(QWidget* AParent, const QString& ACaption);
};
