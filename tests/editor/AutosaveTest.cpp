#include "TAutosave.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_ZelProjectView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A project stand-in whose state the test sets; Write makes a small file so the copy is visible.
struct TFakeProject {
    bool Changed = false;
    quint64 Stamp = 0;
    bool Busy = false;
    bool WriteFails = false;
    QString Path = QStringLiteral("/home/user/Holiday.zpj");
    int Writes = 0;

    TAutosave::TSource Source()
    {
        TAutosave::TSource source;
        source.Changed = [this] { return Changed; };
        source.Stamp = [this] { return Stamp; };
        source.Path = [this] { return Path; };
        source.Busy = [this] { return Busy; };
        source.Write = [this](const QString& AFile) {
            ++Writes;
            if (WriteFails)
                return false;
            QFile file(AFile);
            return file.open(QIODevice::WriteOnly) && file.write("copy") == 4;
        };
        return source;
    }
};

QString ReadNote(const QString& AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(Autosave, CopiesOnlyChangesNotYetCopiedAndNeverWhileBusy)
{
    QTemporaryDir dir;
    TFakeProject project;
    TAutosave autosave(dir.filePath(QStringLiteral("Recovery")));
    autosave.Attach(project.Source());

    project.Changed = true;
    EXPECT_FALSE(autosave.Tick()) << "switched off (0 minutes)";
    autosave.SetIntervalMinutes(5);
    project.Changed = false;
    EXPECT_FALSE(autosave.Tick()) << "nothing changed";
    project.Changed = true;
    project.Busy = true;
    EXPECT_FALSE(autosave.Tick()) << "busy window";
    EXPECT_EQ(project.Writes, 0);
    project.Busy = false;
    ASSERT_TRUE(autosave.Tick());
    EXPECT_TRUE(QFileInfo::exists(autosave.RecoveryFile()));
    EXPECT_TRUE(autosave.RecoveryFile().startsWith(dir.filePath(QStringLiteral("Recovery"))));
    EXPECT_TRUE(ReadNote(autosave.NoteFile()).startsWith(project.Path + u'\n'));
    EXPECT_FALSE(autosave.Tick()) << "the same state again";
    project.Stamp = 7;
    EXPECT_TRUE(autosave.Tick());
    EXPECT_EQ(project.Writes, 2);

    // The user saved: the copy goes, and an unchanged project is not copied again.
    autosave.Saved();
    project.Changed = false;
    EXPECT_FALSE(QFileInfo::exists(autosave.RecoveryFile()));
    EXPECT_FALSE(QFileInfo::exists(autosave.NoteFile()));
    EXPECT_FALSE(autosave.Tick());

    // A failed write leaves no note behind; switching off removes a copy.
    project.Changed = true;
    project.Stamp = 8;
    project.WriteFails = true;
    EXPECT_FALSE(autosave.Tick());
    EXPECT_FALSE(QFileInfo::exists(autosave.NoteFile()));
    project.WriteFails = false;
    ASSERT_TRUE(autosave.Tick());
    autosave.SetIntervalMinutes(0);
    EXPECT_FALSE(QFileInfo::exists(autosave.RecoveryFile()));
}

TEST(Autosave, NeverWritesOverTheUsersOwnFile)
{
    QTemporaryDir dir;
    TFakeProject project;
    TAutosave autosave(dir.path());
    project.Path = autosave.RecoveryFile();
    project.Changed = true;
    autosave.Attach(project.Source());
    autosave.SetIntervalMinutes(1);
    EXPECT_FALSE(autosave.Tick());
    EXPECT_EQ(project.Writes, 0);
}

// A copy left by a session that ended without Saved or Discard (a crash) is found by the next start; the copy of
// a running session is not.
TEST(Autosave, LeftoversOfEndedSessionsAreOfferedOnce)
{
    QTemporaryDir dir;
    TFakeProject project;
    project.Changed = true;
    QString leftoverFile;
    {
        TAutosave crashed(dir.path());
        crashed.Attach(project.Source());
        crashed.SetIntervalMinutes(1);
        ASSERT_TRUE(crashed.Tick());
        leftoverFile = crashed.RecoveryFile();

        TAutosave running(dir.path());
        running.Attach(project.Source());
        running.SetIntervalMinutes(1);
        ASSERT_TRUE(running.Tick());
        EXPECT_TRUE(TAutosave::FindLeftovers(dir.path()).isEmpty()) << "both sessions still run";
        running.Discard();
    } // "crashed" ends without cleaning up
    const QList<TAutosave::TLeftover> leftovers = TAutosave::FindLeftovers(dir.path());
    ASSERT_EQ(leftovers.size(), 1);
    EXPECT_EQ(leftovers[0].File, leftoverFile);
    EXPECT_EQ(leftovers[0].OriginalPath, project.Path);
    EXPECT_TRUE(leftovers[0].Time.isValid());

    // Opened again to go on working: kept until the new session has its own copy.
    TAutosave next(dir.path());
    next.Attach(project.Source());
    next.SetIntervalMinutes(1);
    next.Adopt(leftovers[0]);
    EXPECT_TRUE(QFileInfo::exists(leftoverFile));
    ASSERT_TRUE(next.Tick());
    EXPECT_FALSE(QFileInfo::exists(leftoverFile));
    next.Discard();
    EXPECT_TRUE(TAutosave::FindLeftovers(dir.path()).isEmpty());
}

// With a real project: the copy opens as the same project, and making it changes nothing of the project itself.
TEST(Autosave, CopyOfARealProjectLeavesItsFileAndFlagsAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Mine.zpj"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/two-pages.zpj"), file));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TGR32_ZelProjectView view;
    ASSERT_TRUE(view.OpenProject(file));
    TGR32_CoreProject& project = view.Project();
    project.SetSaved(false); // as after an edit

    TAutosave autosave(dir.filePath(QStringLiteral("Recovery")));
    autosave.Attach(project);
    autosave.SetIntervalMinutes(5);
    ASSERT_TRUE(autosave.Tick());
    EXPECT_EQ(project.Path(), file);
    EXPECT_FALSE(project.Saved());
    EXPECT_TRUE(TGR32_CoreProject::IsOpenElsewhere(file) || QFileInfo::exists(TGR32_CoreProject::LockFileName(file)));
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    EXPECT_TRUE(ReadNote(autosave.NoteFile()).startsWith(file + u'\n'));

    TGR32_ZelProjectView copy;
    ASSERT_TRUE(copy.OpenProject(autosave.RecoveryFile()));
    EXPECT_EQ(copy.Project().Pages().ActivePagesCount(), project.Pages().ActivePagesCount());
}
