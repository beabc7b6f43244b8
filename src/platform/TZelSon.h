#pragma once

#include "TZelSonTag.h"

#include <QString>

// A tag-tree document with one root tag. Savers set the root's name to a kind name (usually a class name);
// loaders compare it. The file format is UTF-8 XML (see TZelSon.cpp); any tree saved loads back with the same
// names, values and order.
class TZelSon
{
public:
    TZelSon() = default;
    TZelSon(const TZelSon&) = delete;
    TZelSon& operator=(const TZelSon&) = delete;

    TZelSonTag* Root() { return &FRoot; }
    const TZelSonTag* Root() const { return &FRoot; }

    // Empties the document: the root gets an empty name and value and no children.
    void Clear();

    // Replaces the content by the file's tree. On a missing, corrupt or truncated file returns false and leaves the
    // document empty; never throws. AError (optional) receives a message naming the problem.
    bool LoadFrom(const QString& AFileName, QString* AError = nullptr);
    bool LoadFromData(const QByteArray& AData, QString* AError = nullptr);

    // Writes the tree atomically (a failed save leaves an existing file as it was). False when it can't be written.
    bool SaveTo(const QString& AFileName, QString* AError = nullptr) const;
    QByteArray SaveToData() const;

    // Deepest nesting a loaded file may have; deeper files are rejected as corrupt.
    static constexpr int MaxDepth = 512;
    // Most tags and largest file a document may have (a project of 40 pages and 200 photos has about 60,000 tags
    // in 5 MB); bigger ones are rejected as damaged or too large before they can take the memory.
    static constexpr qint64 MaxTags = 1000000;
    static constexpr qint64 MaxFileSize = qint64(256) << 20;

private:
    TZelSonTag FRoot;
};
