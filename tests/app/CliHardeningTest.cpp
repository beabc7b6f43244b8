// plimsor-cli against hostile projects, full disks and interruptions: clean refusals (exit 2), the system's reason
// when the output can't be written (exit 3), and nothing half-written left behind.
#include "CliRunner.h"
#include "RawZip.h"
#include "TestFiles.h"
#include "TZelArchive.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Joins the fixture folder, the projects subfolder and AName; the name is read as Latin-1, so only
// plain ASCII sample names come through unchanged.
QString Sample(const char* AName)
{
    return FixtureDir() + QStringLiteral("/projects/") + QString::fromLatin1(AName);
}

// plimsor-cli with its own runtime folder, so a test sees every temporary folder it makes.
TCliResult RunCliIn(const QString& ARuntime, const QStringList& AArgs)
{
    // The third argument carries environment settings for the child; only XDG_RUNTIME_DIR is set,
    // to ARuntime, and 120000 is passed as RunCli's second argument.
    return RunCli(AArgs, 120000, {{QStringLiteral("XDG_RUNTIME_DIR"), ARuntime}});
}

// The sample collage with its members changed by AEdit, packed again as AFile.
QString EditedCollage(const QString& AFolder, const QString& AName, const std::function<void(const QString&)>& AEdit)
{
    // The members are unpacked into AFolder/AName and the packed result sits beside that folder as
    // AFolder/AName.zpj, so each call needs its own AName.
    const QString folder = AFolder + QStringLiteral("/") + AName;
    TZelArchive unpack;
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; a failed unpack is recorded and packing still goes on.
    EXPECT_TRUE(unpack.Decompress(Sample("collage.zpj"), folder));
    AEdit(folder);
    TZelArchive pack;
    // Every file under the folder is added with its relative name as the member name, so files
    // AEdit adds or replaces go into the archive as well.
    for (const auto& file : FolderFiles(folder))
        pack.AddFile(folder + QLatin1Char('/') + file.first, file.first);
    const QString result = folder + QStringLiteral(".zpj");
    EXPECT_TRUE(pack.Compress(result)) << pack.ErrorString().toStdString();
    return result;
}

QString EditedDocument(const QString& AFolder, const QString& AName, const std::function<void(TZelSonTag*)>& AEdit)
{
    // The edit runs on the unpacked Project.son: it is loaded, its tag tree is handed to AEdit
    // from the root, and it is saved back before the collage is packed again.
    return EditedCollage(AFolder, AName, [&](const QString& AMembers) {
        TZelSon son;
        // An ASSERT here only returns from the lambda, so on failure the collage is repacked
        // unchanged and the test records the failure.
        ASSERT_TRUE(son.LoadFrom(AMembers + QStringLiteral("/Project.son")));
        AEdit(son.Root());
        ASSERT_TRUE(son.SaveTo(AMembers + QStringLiteral("/Project.son")));
    });
}

// A small tmpfs mounted for the test's lifetime (as root); Mounted() is false where mounting is not permitted.
class TSmallDisk
{
public:
    // FPath is created whether or not the disk can be mounted; the mount is attempted only for
    // root and counts only if it ends within 10000 ms with a normal exit and code 0.
    explicit TSmallDisk(const QString& ASize)
    {
        FPath = FDir.filePath(QStringLiteral("disk"));
        QDir().mkpath(FPath);
        // Non-root: FMounted stays false, so Mounted() tells the caller to skip.
        if (::geteuid() != 0)
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + ASize, QStringLiteral("tmpfs"), FPath});
        FMounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~TSmallDisk()
    {
        // Only a disk this object mounted is unmounted; -l detaches it even if a file on it is
        // still open. FDir is destroyed after this body, so its folder is removed only once the
        // tmpfs is gone.
        if (FMounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FPath});
    }
    bool Mounted() const { return FMounted; }
    const QString& Path() const { return FPath; }
    // Fills the disk up to the last byte.
    void Fill()
    {
        // The open result is not checked; if it fails, every write fails at once and the loops end
        // immediately.
        QFile filler(FPath + QStringLiteral("/filler"));
        filler.open(QIODevice::WriteOnly);
        // 64 << 10 is 65536 bytes. Each write is flushed so a full disk shows up at that write and
        // not later in QFile's buffer; once a chunk no longer fits, single bytes take the last
        // free space.
        const QByteArray chunk(64 << 10, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1 && filler.flush()) {
        }
    }

private:
    // Declared first, so it is destroyed last, after the destructor has unmounted the disk inside
    // it.
    QTemporaryDir FDir;
    QString FPath;
    bool FMounted = false;
};

} // namespace

// Hostile projects are refused as damaged or too large, by every command that reads a project, and the command's
// temporary folder is gone when it ends.
TEST(CliHardening, HostileProjectsAreRefusedAsDamagedOrTooLarge)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Owner-only read, write and search on the runtime folder, set before any run uses it as
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString files = dir.filePath(QStringLiteral("files"));
    struct TCase {
        const char* What;
        QString File;
        // Archive-level refusals must also stop unpack; the others are sound archives whose
        // contents only the readers refuse.
        bool ArchiveRefused = false; // refused as an archive (so unpack refuses it too), not for what it says
    };
    std::vector<TCase> cases;
    // crc is passed to DeflatedZeros and then given as the member's checksum, so each member's
    // stated checksum comes from that call.
    quint32 crc = 0;
    {
        const QString file = dir.filePath(QStringLiteral("ratio.zpj"));
        RawZipWriter zip(file);
        // Method 8 is deflate; 300 << 20 is 314572800 zero bytes declared and really held,
        // compressed to very little, so the refusal rests on the ratio.
        zip.Add("Project.son", 8, DeflatedZeros(300 << 20, crc), crc, 300u << 20);
        zip.Finish();
        cases.push_back({"zip bomb by ratio", file, true});
    }
    {
        const QString file = dir.filePath(QStringLiteral("declared.zpj"));
        RawZipWriter zip(file);
        // Only 100 zeros are stored, but the declared size is 0xFFFFFF00, just under 4 GiB, so the
        // refusal has to come from the declared size alone.
        zip.Add("Project.son", 8, DeflatedZeros(100, crc), crc, 0xFFFFFF00u);
        zip.Finish();
        cases.push_back({"zip bomb by declared size", file, true});
    }
    {
        const QString file = dir.filePath(QStringLiteral("count.zpj"));
        RawZipWriter zip(file);
        // Stored members (method 0) with no data, a zero checksum and size zero; only their count,
        // one million, can get them refused.
        for (int i = 0; i < 1000000; ++i)
            zip.Add(QByteArray::number(i), 0, {}, 0, 0);
        zip.Finish();
        cases.push_back({"a million empty members", file, true});
    }
    // A 1 MiB noise file plus a dublicates.txt naming it in 20,000 CRLF-separated pairs with
    // copyN.jpg; making every copy would take 20,000 × 1 MiB.
    cases.push_back({"one photo copied 20,000 times", EditedCollage(files, QStringLiteral("dups"), [](const QString& F) {
                         QByteArray noise(1 << 20, Qt::Uninitialized);
                         for (qsizetype i = 0; i < noise.size(); ++i)
                             noise[i] = char((i * 2654435761u) >> 13);
                         ASSERT_TRUE(WriteAll(F + QStringLiteral("/big.jpg"), noise));
                         QByteArray list;
                         for (int i = 0; i < 20000; ++i)
                             list += "big.jpg\r\ncopy" + QByteArray::number(i) + ".jpg\r\n";
                         ASSERT_TRUE(WriteAll(F + QStringLiteral("/dublicates.txt"), list));
                     })});
    cases.push_back({"a tag bomb", EditedCollage(files, QStringLiteral("tags"), [](const QString& F) {
                         // Replaces Project.son with a root holding 3,000,000 empty child tags,
                         // about 12 MB of "<a/>" alone.
                         QByteArray son = "<TGR32_ZelProjectView>";
                         son += QByteArray("<a/>").repeated(3000000);
                         son += "</TGR32_ZelProjectView>";
                         ASSERT_TRUE(WriteAll(F + QStringLiteral("/Project.son"), son));
                     })});
    cases.push_back({"a text of a million characters",
                     EditedDocument(files, QStringLiteral("text"), [](TZelSonTag* ARoot) {
                         TZelSonTag* text = FindTag(ARoot, QStringLiteral("Text"), QStringLiteral("Лето 2026"));
                         ASSERT_NE(text, nullptr);
                         // The found text's value becomes one million 'W' characters.
                         text->SetValue(QString(1000000, QLatin1Char('W')));
                     })});
    cases.push_back({"a frame border of 100,000 per cent",
                     EditedDocument(files, QStringLiteral("frame"), [](TZelSonTag* ARoot) {
                         TZelSonTag* frame = FindTag(ARoot, QStringLiteral("Frame"));
                         ASSERT_NE(frame, nullptr);
                         TZelSonTag* size = FindTag(frame, QStringLiteral("Size"));
                         ASSERT_NE(size, nullptr);
                         // The frame's Size becomes 100000, which the case calls per cent.
                         size->SetValue(QStringLiteral("100000"));
                     })});

    // Each case goes through info, render of page 1 and unpack, all in the same runtime folder,
    // which is checked after every run.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString out = dir.filePath(QStringLiteral("out.png"));
        for (const QStringList& args :
             {QStringList{QStringLiteral("info"), c.File},
              QStringList{QStringLiteral("render"), c.File, QStringLiteral("--page"), QStringLiteral("1"),
                          QStringLiteral("--out"), out},
              QStringList{QStringLiteral("unpack"), c.File, dir.filePath(QStringLiteral("unpacked"))}}) {
            const TCliResult r = RunCliIn(runtime, args);
            // For a sound archive, unpack must succeed; the folder is removed so the next case's
            // check that no unpacked folder exists still holds.
            if (args[0] == QLatin1String("unpack") && !c.ArchiveRefused) {
                // Unpacking only writes the members; what they say is for the reader to judge.
                EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
                QDir(dir.filePath(QStringLiteral("unpacked"))).removeRecursively();
                continue;
            }
            EXPECT_EQ(r.Code, 2) << args[0].toStdString() << ": " << r.Err.toStdString();
            EXPECT_TRUE(r.Err.contains(QLatin1String("damaged or too large"))) << r.Err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            // A refused unpack must not leave even an empty target folder.
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("unpacked"))));
            // Whatever the command made under XDG_RUNTIME_DIR must be gone when it ends.
            EXPECT_TRUE(FolderFiles(runtime).empty()) << "temporary files left: " << FolderFiles(runtime).size();
        }
    }
}

// On a full disk every command that writes exits 3 with the system's reason, and the previous output is intact with
// nothing half-written beside it.
TEST(CliHardening, AFullDiskFailsEveryWritingCommandAndKeepsThePreviousOutput)
{
    // An 8 MiB tmpfs, so filling it is quick.
    TSmallDisk disk(QStringLiteral("8m"));
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    QTemporaryDir dir;
    const QString d = disk.Path() + QLatin1Char('/');
    // Inputs live outside the small disk.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(0xFF336699);
    const QString image = dir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(photo.save(image));
    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    // The unpacked collage and the son text are made before the disk is filled and live outside
    // it, so only the outputs meet the full disk.
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), unpacked}).Code, 0);
    const QString sonText = dir.filePath(QStringLiteral("t.son.txt"));
    ASSERT_TRUE(WriteAll(sonText, "Root\n  Name = value\n"));

    const QString data = BinDir() + QStringLiteral("/Data/");
    struct TCommand {
        QStringList Args;
        QString Out;
    };
    const std::vector<TCommand> commands = {
        {{QStringLiteral("render"), Sample("collage.zpj"), QStringLiteral("--page"), QStringLiteral("1"),
          QStringLiteral("--out"), d + QStringLiteral("page.png")},
         d + QStringLiteral("page.png")},
        {{QStringLiteral("image"), QStringLiteral("convert"), image, d + QStringLiteral("conv.bmp")},
         d + QStringLiteral("conv.bmp")},
        {{QStringLiteral("filter"), image, d + QStringLiteral("filt.bmp"), QStringLiteral("--filter"),
          QStringLiteral("TGR32_NegativeFilter")},
         d + QStringLiteral("filt.bmp")},
        {{QStringLiteral("shape"), QStringLiteral("render"), data + QStringLiteral("LayerShape/Star.son"),
          d + QStringLiteral("shape.png"), QStringLiteral("--size"), QStringLiteral("400x400")},
         d + QStringLiteral("shape.png")},
        {{QStringLiteral("text"), QStringLiteral("render"), data + QStringLiteral("Text/Text.son"),
          d + QStringLiteral("text.png"), QStringLiteral("--index"), QStringLiteral("0"), QStringLiteral("--size"),
          QStringLiteral("400x200")},
         d + QStringLiteral("text.png")},
        {{QStringLiteral("son"), QStringLiteral("build"), sonText, d + QStringLiteral("out.son")},
         d + QStringLiteral("out.son")},
        {{QStringLiteral("pack"), unpacked, d + QStringLiteral("out.zpj")}, d + QStringLiteral("out.zpj")},
    };
    // Each target gets "previous output" before the disk fills, so a command that replaced or
    // truncated it would show.
    for (const TCommand& c : commands)
        ASSERT_TRUE(WriteAll(c.Out, "previous output"));
    disk.Fill();
    // The snapshot holds the filler and the previous outputs; comparing it after all runs catches
    // any file left beside the targets.
    const auto before = FolderFiles(disk.Path());

    for (const TCommand& c : commands) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        const TCliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, 3) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QLatin1String("No space left on device"))) << r.Err.toStdString();
        EXPECT_EQ(ReadAll(c.Out), "previous output");
    }
    // Unpacking into a new folder on the full disk must fail with 3 and leave that folder absent.
    const TCliResult unpack = RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), d + QStringLiteral("new")});
    EXPECT_EQ(unpack.Code, 3) << unpack.Err.toStdString();
    EXPECT_TRUE(unpack.Err.contains(QLatin1String("No space left on device"))) << unpack.Err.toStdString();
    EXPECT_TRUE(FolderFiles(disk.Path()) == before) << "partial files were left on the disk";
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("new")));
}

// Exit codes say whose fault it was, with the system's reason: a folder that can't be made is 3 (and no empty
// folders are left), an input that can't be read is 2.
TEST(CliHardening, ExitCodesTellBadInputFromUnwritableOutput)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(WriteAll(blocker, "a file where a folder would go"));
    // Making a folder below a regular file fails with ENOTDIR, counted as an output fault, exit 3.
    const TCliResult unpack = RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), blocker + QStringLiteral("/a/b")});
    EXPECT_EQ(unpack.Code, 3) << unpack.Err.toStdString();
    EXPECT_TRUE(unpack.Err.contains(QLatin1String("Not a directory"))) << unpack.Err.toStdString();
    // Neither new nor new/inner exists; unpack must make both levels and succeed.
    const TCliResult nested =
        RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), dir.filePath(QStringLiteral("new/inner"))});
    EXPECT_EQ(nested.Code, 0) << nested.Err.toStdString();

    // Root reads files regardless of mode, so the unreadable-input half would not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    const QString unpacked = dir.filePath(QStringLiteral("u"));
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), unpacked}).Code, 0);
    // The last entry FolderFiles lists for the unpacked folder; its name is relative, so it is
    // joined to the folder below.
    const QString photo = FolderFiles(unpacked).rbegin()->first;
    // Write permission for the owner only, no read: pack can't read this input, so it must exit 2
    // with the system's reason and write no o.zpj.
    QFile::setPermissions(unpacked + QLatin1Char('/') + photo, QFileDevice::WriteOwner);
    const TCliResult pack = RunCli({QStringLiteral("pack"), unpacked, dir.filePath(QStringLiteral("o.zpj"))});
    EXPECT_EQ(pack.Code, 2) << pack.Err.toStdString();
    EXPECT_TRUE(pack.Err.contains(QLatin1String("Permission denied"))) << pack.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("o.zpj"))));
}

// pack takes no file through a link (a link to a secret file must not put it into the archive), and info names the
// picture names it refused.
TEST(CliHardening, PackNeverFollowsLinksAndInfoNamesUnsafePictures)
{
    QTemporaryDir dir;
    const QString unpacked = dir.filePath(QStringLiteral("u"));
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), unpacked}).Code, 0);
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(WriteAll(secret, "secret\r\nsecret.jpg\r\n"));
    QFile::remove(unpacked + QStringLiteral("/dublicates.txt"));
    // Both dublicates.txt and linked.jpg become links to the same outside file; pack must still
    // succeed and no member may hold that file's text.
    ASSERT_TRUE(QFile::link(secret, unpacked + QStringLiteral("/dublicates.txt")));
    ASSERT_TRUE(QFile::link(secret, unpacked + QStringLiteral("/linked.jpg")));
    const QString packed = dir.filePath(QStringLiteral("p.zpj"));
    const TCliResult pack = RunCli({QStringLiteral("pack"), unpacked, packed});
    EXPECT_EQ(pack.Code, 0) << pack.Err.toStdString();
    TZelArchive archive;
    ASSERT_TRUE(archive.Decompress(packed, dir.filePath(QStringLiteral("check"))));
    for (const auto& member : FolderFiles(dir.filePath(QStringLiteral("check"))))
        EXPECT_FALSE(member.second.contains("secret")) << member.first.toStdString();

    // A picture named outside the project.
    const QString evil = EditedDocument(dir.path(), QStringLiteral("evil"), [](TZelSonTag* ARoot) {
        TZelSonTag* picture = FindTag(ARoot, QStringLiteral("Picture"));
        ASSERT_NE(picture, nullptr);
        TZelSonTag* name = FindTag(picture, QStringLiteral("Name"));
        ASSERT_NE(name, nullptr);
        // The picture's name climbs out of the project; info must exit 0, print the name and not
        // report that no files are missing.
        name->SetValue(QStringLiteral("../../../etc/passwd"));
    });
    const TCliResult info = RunCli({QStringLiteral("info"), evil});
    EXPECT_EQ(info.Code, 0) << info.Err.toStdString();
    EXPECT_TRUE(info.Out.contains(QLatin1String("../../../etc/passwd"))) << info.Out.toStdString();
    EXPECT_FALSE(info.Out.contains(QLatin1String("Missing files: none"))) << info.Out.toStdString();
}

// Interrupted writes leave nothing beside the target; a partial left by a killed run goes with the next run.
TEST(CliHardening, InterruptedWritesLeaveNoPartials)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("big"));
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), folder}).Code, 0);
    // 64 << 20 is 64 MiB; the three copies are 0, 1 and 2 bytes shorter so each file differs, and
    // the pack runs long enough to be caught mid-write.
    QByteArray noise(64 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteAll(folder + QStringLiteral("/big%1.jpg").arg(i), noise.left(noise.size() - i)));
    // Frees the 64 MiB buffer before the child processes run.
    noise.clear();
    const QString out = dir.filePath(QStringLiteral("out.zpj"));
    const auto partials = [&] {
        // Every partial beside the target matches out.zpj.*, hidden ones included.
        return QDir(dir.path()).entryList({QStringLiteral("out.zpj.*")}, QDir::Files | QDir::Hidden);
    };
    // A partial of a process that is gone.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    int status = 0;
    waitpid(gone, &status, 0);
    // A leftover in the partial-name form out.zpj.<pid>.<suffix> of that finished process; the
    // first interrupted run must already remove it.
    ASSERT_TRUE(WriteAll(QStringLiteral("%1.%2.Ab12Cd").arg(out).arg(gone), "stale"));

    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess p;
        p.start(BinDir() + QStringLiteral("/plimsor-cli"), {QStringLiteral("pack"), folder, out});
        ASSERT_TRUE(p.waitForStarted());
        bool writing = false;
        // Polls at most 20000 times with 500 µs sleeps until some partial passes 4 MiB, so the
        // signal lands during writing; the loop also stops if the child ends on its own.
        for (int i = 0; i < 20000 && !writing && p.state() == QProcess::Running; ++i) {
            for (const QString& name : partials())
                writing = writing || QFileInfo(dir.filePath(name)).size() > (4 << 20);
            if (!writing)
                usleep(500);
        }
        ::kill(pid_t(p.processId()), sig);
        p.waitForFinished();
        EXPECT_TRUE(writing) << "the pack ended before it could be interrupted";
        // CrashExit means the child ended by the signal rather than with an exit code; even so, no
        // partial and no target may remain.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(partials(), QStringList()) << "partial files were left";
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A run without interruption still succeeds and leaves no partial beside out.zpj.
    ASSERT_EQ(RunCli({QStringLiteral("pack"), folder, out}).Code, 0);
    EXPECT_EQ(partials(), QStringList());
}
