#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

class TGR32_Shape;

// Writes a new catalogue shape: the shape file APath + N + ".son" (with its ".texture" beside it when it is filled
// with a texture) and its picture APath + N + ".jpg", where APath is a folder plus a file-name prefix and N the time
// "yyyymmddhhnnsszzz". The folder is made when missing.
//
// Nothing already there is overwritten: when a file of that name exists (a second shape within the same
// millisecond, say), N moves on by a millisecond until all three names are free. Either both files are written or
// neither stays: a failed picture takes the shape file (and its texture) away again.
class TZelShapeFiles
{
public:
    struct TResult {
        bool Ok = false;
        // APath + N, without extension, of the files written.
        QString BaseName;
        // The file that could not be written (or the folder that could not be made), when not Ok.
        QString FailedFile;
    };

    static QString TimeName(const QDateTime& ATime);
    static TResult SaveNewShape(TGR32_Shape& AShape, const QImage& APicture, const QString& APath,
                                const QDateTime& ANow);
};
