#pragma once

#include "TZelSon.h"

#include <QString>

// The readable text form of a tag tree, for people who read and make documents by hand
// (plimsor-cli son dump / son build). One tag per line, children indented by two spaces:
//
//   # lines starting with '#' and blank lines are ignored
//   TGR32_ZelProjectView
//     Width = 1920
//     Caption = "two\r\nlines"
//
// A name or value is written as it stands when that is unambiguous, otherwise in double quotes with the escapes
// \\ \" \n \r \t and \uXXXX (one UTF-16 unit). A tag with an empty value has no "=" part.
// Any tree converted to text and back gives the same names, values and order.
class TZelSonText
{
public:
    static QString ToText(const TZelSonTag& ARoot);
    // Replaces ASon's content. On an error returns false, leaves ASon empty and puts "line N: what" into AError.
    static bool FromText(const QString& AText, TZelSon& ASon, QString* AError = nullptr);
};
