/*
 * Wraps Qt's file classes into yes-or-no file and folder operations. Each function first checks
 * what kind of thing the path names with QFileInfo, so a folder is never handled as a file and a
 * symbolic link is removed rather than followed. A request that is already satisfied, such as
 * deleting what is not there or making a folder that exists, reports success.
 */
#include "TZelFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

bool TZelFile::ExistFile(const QString& APath)
{
    const QFileInfo fi(APath);
    return fi.exists() && !fi.isDir();
}

bool TZelFile::ExistFolder(const QString& APath)
{
    return !APath.isEmpty() && QFileInfo(APath).isDir();
}

bool TZelFile::CreateFile(const QString& APath, bool AMakeFolders)
{
    if (APath.isEmpty())
        return false;
    if (AMakeFolders) {
        // absolutePath is the folder part of the path, so "a/b/c.txt" needs "a/b"; mkpath also
        // succeeds when that folder already exists.
        const QString folder = QFileInfo(APath).absolutePath();
        if (!QDir().mkpath(folder))
            return false;
    }
    QFile f(APath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool TZelFile::CreateFolder(const QString& APath, bool AMakeParents)
{
    if (APath.isEmpty())
        return false;
    // Checked first because QDir::mkdir fails on an existing folder, while true is promised
    // whenever the folder is there afterwards.
    if (ExistFolder(APath))
        return true;
    return AMakeParents ? QDir().mkpath(APath) : QDir().mkdir(APath);
}

bool TZelFile::DeleteFolder(const QString& APath, bool AWithContents)
{
    if (APath.isEmpty())
        return false;
    const QFileInfo fi(APath);
    if (fi.isSymLink()) // a link to a folder: remove the link, never what it points to
        return QFile::remove(APath);
    if (!fi.exists())
        return true;
    if (!fi.isDir())
        return false;
    // QDir::removeRecursively removes symbolic links it meets instead of descending into them.
    return AWithContents ? QDir(APath).removeRecursively() : QDir().rmdir(APath);
}

bool TZelFile::DeleteFile(const QString& APath)
{
    const QFileInfo fi(APath);
    // A dangling link reports exists() false yet is still there to remove, hence the isSymLink
    // test; a link to a folder passes the next test and is removed as a link.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isDir() && !fi.isSymLink())
        return false;
    return QFile::remove(APath);
}

bool TZelFile::CopyFile(const QString& ADestination, const QString& ASource, bool AReplace)
{
    const QFileInfo src(ASource);
    if (!src.exists() || src.isDir())
        return false;
    const QFileInfo dst(ADestination);
    if (dst.exists()) {
        if (dst.isDir())
            return false;
        // Canonical paths make two spellings of one file, or a link to it, compare equal.
        if (src.canonicalFilePath() == dst.canonicalFilePath())
            return true; // copying a file onto itself must not destroy it
        if (!AReplace)
            return false;
    }
    QFile in(ASource);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(ADestination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    // read returns an empty array both at the end of the file and on a read error, so the loop
    // ends either way and the error check below tells the two apart; chunks are 1 MiB.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QStringList TZelFile::GetFiles(const QString& AFolder)
{
    if (!ExistFolder(AFolder))
        return {};
    QStringList names = QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Ties in the case-insensitive order are broken by UTF-16 order, e.g. "b.txt", "a.txt",
    // "A.txt" sort as "A.txt", "a.txt", "b.txt".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int ci = a.compare(b, Qt::CaseInsensitive);
        return ci != 0 ? ci < 0 : a < b;
    });
    return names;
}
