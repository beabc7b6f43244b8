#pragma once

#include <QStringList>

// "collage PHOTO_OR_FOLDER... --out OUT.zpj [...]": makes a one-page project with an automatic collage of the photos
// (a grid, the dark parts of a mask picture, or the letters of a word) and optionally renders it. See Usage().
class TCliCollageCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};
