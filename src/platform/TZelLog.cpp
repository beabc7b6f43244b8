/*
 * Keeps the log folder in function-local statics guarded by one mutex. Write asks CurrentFile for
 * the day's file, which is empty unless "log.txt" is present, and appends the line under the mutex
 * so lines from several threads never interleave.
 */
#include "TZelLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

namespace {
std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}
QString& LogFolder()
{
    static QString folder;
    return folder;
}
// A separate flag lets a folder set to an empty string stay empty, which switches logging off,
// instead of falling back to DefaultFolder.
bool& FolderSet()
{
    static bool set = false;
    return set;
}

QString FileFor(const QString& AFolder, const QDate& ADate)
{
    // Each number is inserted in decimal without padding, e.g. day 5 of month 3 gives
    // "_log_5.3.<year>.txt".
    return QDir(AFolder).filePath(
        QStringLiteral("_log_%1.%2.%3.txt").arg(ADate.day()).arg(ADate.month()).arg(ADate.year()));
}
} // namespace

QString TZelLog::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlane/Plimsor");
}

void TZelLog::SetFolder(const QString& AFolder)
{
    std::lock_guard lock(LogMutex());
    LogFolder() = AFolder;
    FolderSet() = true;
}

QString TZelLog::Folder()
{
    std::lock_guard lock(LogMutex());
    return FolderSet() ? LogFolder() : DefaultFolder();
}

QString TZelLog::CurrentFile()
{
    const QString folder = Folder();
    // The switch file is looked for on every call, so creating or deleting "log.txt" takes effect
    // while the program runs.
    if (folder.isEmpty() || !QFile::exists(QDir(folder).filePath(QStringLiteral("log.txt"))))
        return {};
    return FileFor(folder, QDate::currentDate());
}

void TZelLog::Write(const QString& AMessage)
{
    try {
        const QString file = CurrentFile();
        if (file.isEmpty())
            return;
        // The date and time are formatted explicitly so the log never depends on the process locale.
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) +
                             QStringLiteral("_:") + AMessage + QStringLiteral("\r\n");
        std::lock_guard lock(LogMutex());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(line.toUtf8());
    } catch (...) {
        // Logging must never take the program down.
    }
}
