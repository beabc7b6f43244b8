#pragma once

#include <QString>

// Writes a file so that the name never shows a half-written file: the bytes go into a partial file beside the
// target, "<target>.<pid>.XXXXXX", which is flushed to the disk and only then renamed over the target; the
// folder is flushed after the rename, so a power cut leaves either the old file or the whole new one.
//
// The partial is removed whenever the write does not complete: on Cancel, on destruction without Commit, and (in
// programs that call InstallSignalCleanup) on SIGINT, SIGTERM and SIGHUP. Partials of a process that no longer
// runs (killed, crashed) are removed by the next Open for the same target.
//
// Errors carry the system's own reason ("No space left on device"), and the last error's errno is kept, so
// callers can tell a full disk from a bad name.
class TZelAtomicFile
{
public:
    explicit TZelAtomicFile(const QString& ATarget);
    TZelAtomicFile(const TZelAtomicFile&) = delete;
    TZelAtomicFile& operator=(const TZelAtomicFile&) = delete;
    ~TZelAtomicFile();

    const QString& Target() const { return FTarget; }
    // The partial file while open; another writer (a library that opens files by name) may replace it.
    const QString& PartialPath() const { return FPartial; }

    // Makes the partial file (the target's folder must exist). False with ErrorString when it can't be made.
    bool Open();
    bool Write(const char* AData, qint64 ASize);
    bool Write(const QByteArray& AData) { return Write(AData.constData(), AData.size()); }
    // Flushes the partial (as it is on disk now, whoever wrote it), renames it over the target, flushes the folder.
    // On failure the partial is removed and the target left as it was.
    bool Commit();
    void Cancel();

    const QString& ErrorString() const { return FError; }
    int ErrorCode() const { return FErrno; }

    // Partial files beside ATarget whose writing process no longer runs are removed.
    static void RemoveStalePartials(const QString& ATarget);
    // SIGINT, SIGTERM and SIGHUP remove every partial this process is writing, then end the process as the signal
    // would have.
    static void InstallSignalCleanup();
    // Flushes the folder that holds APath (after a rename into it).
    static bool SyncFolderOf(const QString& APath);
    // "<what>: <the system's reason>" for the current errno.
    static QString SystemReason(int AErrno);

private:
    void Fail(const QString& AWhat, int AErrno);
    void Unregister();

    QString FTarget;
    QString FPartial;
    QString FError;
    int FErrno = 0;
    int FFd = -1;
    int FSlot = -1;
};
