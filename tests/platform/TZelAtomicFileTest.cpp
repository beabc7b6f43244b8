/*
 * Tests TZelAtomicFile, which writes into a partial file beside its target and replaces the target
 * only on Commit. The first test checks three things: the target keeps its old bytes until Commit,
 * a cancelled or abandoned writer leaves no partial behind, and a failed Open reports the system's
 * error text. The second test plants files named like partials (target.pid.suffix) and checks what
 * Open does with them. It must remove those of ended processes, and leave alone a running
 * process's partial, another target's partial and unrelated files.
 */
#include "TZelAtomicFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString& AFolder)
{
    // Hidden entries are listed and sorted by name, so any leftover file, even a dot-named one,
    // makes the comparison with a one-entry list fail.
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The pid of a process that has ended (and been reaped).
pid_t DeadPid()
{
    // The child exits at once and waitpid reaps it, so the returned pid no longer belongs to a
    // running process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(TZelAtomicFile, TheTargetShowsTheOldFileOrTheWholeNewOne)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(WriteAll(target, "old"));
    {
        TZelAtomicFile file(target);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.PartialPath().startsWith(target + QLatin1Char('.')));
        ASSERT_TRUE(file.Write("new bytes"));
        // Before Commit the written bytes exist only in the partial, so the target still reads as
        // the old content.
        EXPECT_EQ(ReadAll(target), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadAll(target), "new bytes");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("out.png")});

    // Cancelled or abandoned: the partial goes, the target stays.
    for (const bool cancel : {true, false}) {
        // With cancel false the object is simply destroyed without Commit; both ways must delete
        // the partial and leave the target untouched.
        TZelAtomicFile file(target);
        ASSERT_TRUE(file.Open());
        file.Write("half");
        if (cancel)
            file.Cancel();
    }
    EXPECT_EQ(ReadAll(target), "new bytes");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("out.png")});

    // The system's reason, not a guess.
    TZelAtomicFile nowhere(dir.filePath(QStringLiteral("missing/out.png")));
    EXPECT_FALSE(nowhere.Open());
    EXPECT_TRUE(nowhere.ErrorString().contains(QLatin1String("No such file or directory")))
        << nowhere.ErrorString().toStdString();
}

TEST(TZelAtomicFile, PartialsOfEndedProcessesAreRemovedByTheNextWrite)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.zpj"));
    // Partial names follow target.pid.random; the pid of an ended process makes this one stale.
    const QString dead = QStringLiteral("%1.%2.AbC123").arg(target).arg(DeadPid());
    const QString deadLibrary = dead + QStringLiteral(".XyZ789"); // a library's own temporary beside ours
    // getppid names the process that started the test, which is still running, so this partial
    // counts as live.
    const QString alive = QStringLiteral("%1.%2.AbC123").arg(target).arg(getppid());
    // The same pid-and-suffix pattern under another target's name lies outside this target's
    // cleanup.
    const QString other = dir.filePath(QStringLiteral("other.zpj.1.AbC123")); // another target's
    const QString unrelated = target + QStringLiteral(".backup");
    for (const QString& path : {dead, deadLibrary, alive, other, unrelated})
        ASSERT_TRUE(WriteAll(path, "x"));

    TZelAtomicFile file(target);
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(deadLibrary));
    EXPECT_TRUE(QFileInfo::exists(alive)) << "a running writer keeps its partial";
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    file.Cancel();
}
