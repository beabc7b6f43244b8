#pragma once

// Reading and writing whole files, folder snapshots and tag lookups, for tests that make or check files.

#include "TZelSonTag.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>

inline QByteArray ReadAll(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file, making its folders first.
inline bool WriteAll(const QString& APath, const QByteArray& ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
}

// Every file below AFolder (hidden ones too), by relative path.
inline std::map<QString, QByteArray> FolderFiles(const QString& AFolder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(AFolder).relativeFilePath(path)] = ReadAll(path);
    }
    return files;
}

// The first tag below ARoot (depth first) named AName, with AValue when one is given.
inline TZelSonTag* FindTag(TZelSonTag* ARoot, const QString& AName, const QString& AValue = QString())
{
    for (TZelSonTag* tag = ARoot->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == AName && (AValue.isNull() || tag->Value() == AValue))
            return tag;
        if (TZelSonTag* found = FindTag(tag, AName, AValue))
            return found;
    }
    return nullptr;
}
