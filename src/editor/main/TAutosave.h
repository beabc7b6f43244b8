#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QLockFile;
class TGR32_CoreProject;

// Recovery copies of a changed project. Every few minutes a project with unsaved changes is written to the
// recovery folder (the user folder's "Recovery"): "<session>.zpj" and a note "<session>.txt" naming the user's own
// file. The user's file is never written here. The copy is removed when the project is saved or closed normally;
// after a crash it stays, and the next start offers it (FindLeftovers).
//
// The project's thread rules allow its save only on the window's thread, so the copy is written there, from the
// event loop: never while the window is busy (the owner's Busy: a load, a save, a gesture, the user at work),
// retried shortly after. A copy costs what a save costs (about 2 s for 40 pages of 200 photos of 2 MB), so the
// window stops for that moment; the time is logged.
//
// Each running editor holds a lock file "<session>.lock" in the folder, so a copy whose lock is free was left by a
// process that ended without cleaning up.
class TAutosave : public QObject
{
    Q_OBJECT
public:
    // What is needed of a project (Attach(TGR32_CoreProject&) fills it in).
    struct TSource {
        std::function<bool()> Changed;             // it has unsaved changes
        std::function<quint64()> Stamp;            // changes with every edit (the history's change count)
        std::function<QString()> Path;             // the user's own file; empty or the default name when new
        std::function<bool(const QString&)> Write; // writes a copy without touching the project's own file
        std::function<bool()> Busy;                // the window is loading, saving or in a gesture
    };
    // A copy left by a process that ended without removing it.
    struct TLeftover {
        QString File;         // the recovery copy (.zpj)
        QString OriginalPath; // the user's file it was made from (may be empty for a project never saved)
        QDateTime Time;       // when it was written
    };

    // AFolder: where copies go (made when needed).
    explicit TAutosave(const QString& AFolder, QObject* AParent = nullptr);
    ~TAutosave() override;

    // The user folder's "Recovery".
    static QString DefaultFolder();
    const QString& Folder() const { return FFolder; }

    // Minutes between copies; 0 switches copies off (and removes a copy already written).
    void SetIntervalMinutes(int AMinutes);
    int IntervalMinutes() const { return FMinutes; }
    // Retries after a busy window come this much later.
    static constexpr int RetryMs = 10000;

    // The project to copy. AAttach replaces any earlier project (its copy is removed).
    void Attach(TGR32_CoreProject& AProject, std::function<bool()> ABusy = {});
    void Attach(TSource ASource);
    // The project was saved by the user: its copy is no longer needed.
    void Saved();
    // The project is closed or replaced without saving: its copy is removed and nothing more is copied.
    void Discard();

    // One step of the timer: writes a copy when the project has changes not yet copied and the window is free.
    // True when a copy was written.
    bool Tick();

    // The files of this session's copy (they exist only while a copy is current).
    QString RecoveryFile() const;
    QString NoteFile() const;

    // Copies in AFolder whose editor is gone, newest first.
    static QList<TLeftover> FindLeftovers(const QString& AFolder);
    // Removes a leftover copy with its note.
    static void Remove(const TLeftover& ALeftover);
    // A leftover that was opened to go on working: it is kept until this session has a newer copy, or the
    // project is saved or discarded, so a second crash right after the recovery loses nothing.
    void Adopt(const TLeftover& ALeftover);

signals:
    void CopyWritten(const QString& AFile);

private:
    void RemoveCopy();
    void RemoveAdopted();
    void Restart();

    QString FFolder;
    QString FSession;
    QList<TLeftover> FAdopted;
    std::unique_ptr<QLockFile> FLock;
    TSource FSource;
    int FMinutes = 0;
    bool FHasCopy = false;
    quint64 FCopiedStamp = 0;
    bool FCopiedAny = false;
    QTimer FTimer;
};
