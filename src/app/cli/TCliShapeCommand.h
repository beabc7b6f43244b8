#pragma once

#include <QStringList>

// "shape render FILE.son OUT.png [--size WxH]": draws a shape file (its builder, fill and contour) into a
// transparent picture of the given size.
class TCliShapeCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};
