#pragma once

#include "TZelFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for paths. Internal linkage, so that other test files may print QString their own way.
static void PrintTo(const QString& AText, std::ostream* AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

// A file with the given content; its folders are made first.
inline void MakeFile(const QString& APath, const QByteArray& AContent = QByteArray("x"))
{
    ASSERT_TRUE(TZelFile::CreateFile(APath));
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}

inline QByteArray ReadFile(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
