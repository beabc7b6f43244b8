/*
 * Writes recovery copies of an attached project on a single-shot timer and finds copies left by
 * sessions that ended. Attach stores callbacks for the project's state. Each timeout runs Tick and
 * then Restart, which rearms the timer at the full interval unless a busy window has set the short
 * retry. Tick writes the copy and its note under a session name, taking the session lock on its
 * first write. Saved, Discard and each newer copy delete the current or adopted files.
 * FindLeftovers treats a copy as left over when its lock can be taken.
 */
#include "TAutosave.h"

#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TZelLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString CopySuffix = QStringLiteral(".zpj");
const QString NoteSuffix = QStringLiteral(".txt");
const QString LockSuffix = QStringLiteral(".lock");
// A note is two short lines; anything longer is not ours.
constexpr qint64 MaxNote = 16 * 1024;

bool SamePath(const QString& A, const QString& B)
{
    return !A.isEmpty() && !B.isEmpty() &&
           QDir::cleanPath(QFileInfo(A).absoluteFilePath()) == QDir::cleanPath(QFileInfo(B).absoluteFilePath());
}

} // namespace

TAutosave::TAutosave(const QString& AFolder, QObject* AParent) : QObject(AParent), FFolder(QDir::cleanPath(AFolder))
{
    // The process id plus the UTC time to the millisecond names the session, so editors running at
    // the same time write distinct files.
    FSession = QStringLiteral("%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    FTimer.setSingleShot(true);
    // If Tick has started the retry interval, Restart keeps it; otherwise the timer is inactive
    // after firing, and Restart starts the full interval.
    connect(&FTimer, &QTimer::timeout, this, [this] {
        Tick();
        Restart();
    });
}

TAutosave::~TAutosave()
{
    FTimer.stop();
    // A copy still here at the end belongs to changes nobody saved or discarded: it stays for the next start.
    FLock.reset();
}

QString TAutosave::DefaultFolder()
{
    return TZelLog::DefaultFolder() + QStringLiteral("/Recovery");
}

void TAutosave::SetIntervalMinutes(int AMinutes)
{
    // A negative value counts as 0.
    FMinutes = std::max(0, AMinutes);
    if (FMinutes == 0)
        RemoveCopy();
    Restart();
}

void TAutosave::Restart()
{
    // This tests whether the Changed callback is set, not what it returns. After Discard it is
    // empty, so the timer stays off.
    if (FMinutes > 0 && FSource.Changed) {
        // A copy put off by a busy window is tried again soon; otherwise the full interval.
        if (!FTimer.isActive() || FTimer.interval() != RetryMs)
            FTimer.start(FMinutes * 60 * 1000);
    } else {
        FTimer.stop();
    }
}

void TAutosave::Attach(TGR32_CoreProject& AProject, std::function<bool()> ABusy)
{
    TGR32_CoreProject* project = &AProject;
    TSource source;
    source.Changed = [project] { return !project->Saved(); };
    source.Stamp = [project] { return project->History().ChangeCount(); };
    source.Path = [project] {
        const QString path = project->Path();
        // A project still under the default name counts as never saved, so its note gets an empty
        // path.
        return path == TGR32_CoreProject::DefaultProjectName ? QString() : path;
    };
    source.Write = [project](const QString& AFile) { return project->SaveCopy(AFile); };
    source.Busy = std::move(ABusy);
    Attach(std::move(source));
}

void TAutosave::Attach(TSource ASource)
{
    // The earlier project's copy is removed before the new source replaces it. Clearing FCopiedAny
    // lets the first Tick write whatever the stamp is.
    RemoveCopy();
    FSource = std::move(ASource);
    FCopiedAny = false;
    FTimer.stop();
    Restart();
}

void TAutosave::Saved()
{
    RemoveCopy();
    RemoveAdopted();
}

void TAutosave::Discard()
{
    RemoveCopy();
    RemoveAdopted();
    // With an empty source, Tick and Restart do nothing until the next Attach.
    FSource = {};
    FTimer.stop();
}

QString TAutosave::RecoveryFile() const
{
    return FFolder + u'/' + FSession + CopySuffix;
}

QString TAutosave::NoteFile() const
{
    return FFolder + u'/' + FSession + NoteSuffix;
}

bool TAutosave::Tick()
{
    if (FMinutes <= 0 || !FSource.Changed || !FSource.Write)
        return false;
    if (!FSource.Changed())
        return false;
    const quint64 stamp = FSource.Stamp ? FSource.Stamp() : 0;
    // A write is skipped only while a copy of exactly this stamp is on disk. After RemoveCopy both
    // flags are false, so the next Tick writes even with an unchanged stamp.
    if (FHasCopy && FCopiedAny && stamp == FCopiedStamp)
        return false; // this state is copied already
    if (FSource.Busy && FSource.Busy()) {
        // A busy window puts the copy off by RetryMs, and Restart then keeps that shorter
        // interval.
        FTimer.start(RetryMs);
        return false;
    }
    FTimer.stop();
    const QString original = FSource.Path ? FSource.Path() : QString();
    if (SamePath(original, RecoveryFile()))
        return false; // never over the user's own file
    if (!QDir().mkpath(FFolder)) {
        TZelLog::Write(QStringLiteral("TAutosave: cannot make %1").arg(FFolder));
        return false;
    }
    // The lock is taken once, on the first copy, and held until destruction. tryLock(0) fails at
    // once instead of waiting.
    if (!FLock) {
        FLock = std::make_unique<QLockFile>(FFolder + u'/' + FSession + LockSuffix);
        if (!FLock->tryLock(0)) {
            TZelLog::Write(QStringLiteral("TAutosave: cannot lock %1").arg(FLock->error()));
            FLock.reset();
            return false;
        }
    }
    QElapsedTimer clock;
    clock.start();
    // A failed write leaves FHasCopy and the stamp as they were, so the next timeout tries again.
    if (!FSource.Write(RecoveryFile())) {
        TZelLog::Write(QStringLiteral("TAutosave: the copy %1 could not be written").arg(RecoveryFile()));
        return false;
    }
    QSaveFile note(NoteFile());
    if (note.open(QIODevice::WriteOnly)) {
        // The note holds the original path on its first line and the local time, in ISO format
        // with milliseconds, on its second. FindLeftovers reads them back in that order.
        note.write(original.toUtf8() + '\n' + QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + '\n');
        note.commit();
    }
    FHasCopy = true;
    FCopiedAny = true;
    FCopiedStamp = stamp;
    TZelLog::Write(QStringLiteral("TAutosave: %1 written in %2 ms").arg(RecoveryFile()).arg(clock.elapsed()));
    // Adopted leftovers go only once this session has its own copy on disk.
    RemoveAdopted();
    emit CopyWritten(RecoveryFile());
    return true;
}

void TAutosave::Adopt(const TLeftover& ALeftover)
{
    FAdopted.append(ALeftover);
}

void TAutosave::RemoveAdopted()
{
    for (const TLeftover& leftover : std::as_const(FAdopted))
        Remove(leftover);
    FAdopted.clear();
}

void TAutosave::RemoveCopy()
{
    // The disk is checked as well, so a copy file that FHasCopy does not record is removed too.
    if (FHasCopy || QFileInfo::exists(RecoveryFile())) {
        QFile::remove(RecoveryFile());
        QFile::remove(NoteFile());
    }
    FHasCopy = false;
    FCopiedAny = false;
}

QList<TAutosave::TLeftover> TAutosave::FindLeftovers(const QString& AFolder)
{
    QList<TLeftover> found;
    const QDir folder(AFolder);
    const QStringList notes = folder.entryList({QStringLiteral("*") + NoteSuffix}, QDir::Files, QDir::Name);
    for (const QString& noteName : notes) {
        // The session is the note's name without ".txt". A note without a regular, non-link copy
        // beside it is skipped.
        const QString session = noteName.chopped(NoteSuffix.size());
        const QString copy = folder.filePath(session + CopySuffix);
        const QFileInfo copyInfo(copy);
        if (!copyInfo.isFile() || copyInfo.isSymLink())
            continue;
        // The lock of a running editor is held; a free (or missing) lock means its editor is gone.
        QLockFile lock(folder.filePath(session + LockSuffix));
        if (!lock.tryLock(0))
            continue;
        // The lock is released at once; only whether it could be taken matters.
        lock.unlock();
        QFile note(folder.filePath(noteName));
        // Oversized notes are skipped before anything is read.
        if (note.size() > MaxNote || !note.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = note.readAll().split('\n');
        TLeftover leftover;
        leftover.File = copy;
        // lines.value gives an empty array for a missing line, so a short note yields an empty
        // path and an invalid time.
        leftover.OriginalPath = QString::fromUtf8(lines.value(0)).trimmed();
        leftover.Time = QDateTime::fromString(QString::fromUtf8(lines.value(1)).trimmed(), Qt::ISODateWithMs);
        if (!leftover.Time.isValid())
            leftover.Time = copyInfo.lastModified();
        found.append(leftover);
    }
    // Newest first, by the time from the note or the file.
    std::sort(found.begin(), found.end(), [](const TLeftover& A, const TLeftover& B) { return A.Time > B.Time; });
    return found;
}

void TAutosave::Remove(const TLeftover& ALeftover)
{
    const QFileInfo copy(ALeftover.File);
    QFile::remove(ALeftover.File);
    // The note is found from the copy's name: completeBaseName drops only the last suffix, so
    // "s.zpj" gives "s.txt".
    QFile::remove(copy.dir().filePath(copy.completeBaseName() + NoteSuffix));
}
