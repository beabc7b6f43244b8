#pragma once

#include <QStringList>

// "text render STYLE.son OUT.png [--text T] [--size WxH] [--index N]": draws a text style (a styled text file, or one
// style of a style collection; without --index every style of a collection, one under the other) with a sample
// text into a transparent picture.
class TCliTextCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};
