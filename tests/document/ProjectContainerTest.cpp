// Project files: saving and loading the container, duplicates, the temporary folder, the open-project lock, and
// damaged files.
#include "DocumentFixture.h"
#include "ProjectSamples.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_PictureLayer.h"
#include "TThreadLoader.h"
#include "TZelArchive.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& APath, const QByteArray& ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
}

// The members of an archive: name → bytes.
std::map<QString, QByteArray> Members(const QString& AArchive)
{
    QTemporaryDir dir;
    TZelArchive archive;
    std::map<QString, QByteArray> members;
    if (!archive.Decompress(AArchive, dir.path()))
        return members;
    for (const TZelArchiveEntry& e : archive.Entries())
        members[e.Name] = ReadAll(e.Path);
    return members;
}

QStringList Names(const std::map<QString, QByteArray>& AMembers)
{
    QStringList names;
    for (const auto& m : AMembers)
        names << m.first;
    return names;
}

// A project with a temporary folder of its own, the photos in a scratch folder and the installed "Data" folder.
class ProjectContainer : public ::testing::Test
{
protected:
    void SetUp() override { TThreadLoader::Instance().SetActive(false); }
    void TearDown() override { TGR32_Bitmap::ClearMissingFiles(); }

    static std::unique_ptr<TGR32_CoreProject> NewProject()
    {
        auto project = std::make_unique<TGR32_CoreProject>();
        project->SetCanvasSize({800, 600});
        project->SetCompanyName(QStringLiteral("PlimsorTests"));
        project->SetProgramName(QStringLiteral("Container"));
        project->ClearTemp();
        return project;
    }
    QString File(const QString& AName) const { return FDir.filePath(AName); }

    TDataFolders FFolders;
    QTemporaryDir FDir;
    QTemporaryDir FFiles;
};

} // namespace

TEST_F(ProjectContainer, OnePhotoInTwoSlotsIsStoredOnceAndShownByBoth)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*project, QStringLiteral("P"), 400, 300, 0xFFFFFFFF);
    const QString photo = ProjectSamples::Photo(FFiles.path(), QStringLiteral("a.jpg"), 1);
    auto* first = ProjectSamples::AddPhoto(page, photo, {0, 0, 100, 100});
    auto* second = ProjectSamples::AddPhoto(page, photo, {100, 0, 200, 100});
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));

    const auto members = Members(File(QStringLiteral("p.zpj")));
    const QString firstName = first->Picture().GetNewSavedName(), secondName = second->Picture().GetNewSavedName();
    EXPECT_EQ(Names(members),
              (QStringList{firstName, QStringLiteral("Project.son"), QStringLiteral("dublicates.txt")}));
    EXPECT_EQ(members.at(QStringLiteral("dublicates.txt")), (firstName + "\r\n" + secondName + "\r\n").toUtf8());

    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("p.zpj"))));
    const TGR32_LayerCollection& layers = loaded->ActivePage()->Layers();
    ASSERT_EQ(layers.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString name = static_cast<TGR32_PictureLayer*>(layers.Items(i))->Picture().Name();
        EXPECT_TRUE(name.startsWith(QDir::toNativeSeparators(loaded->TempFolder()))) << name.toStdString();
        EXPECT_EQ(ReadAll(name), ReadAll(photo));
    }
}

TEST_F(ProjectContainer, DifferentFilesWithEqualBytesAreStoredOnceAndRestoredAsTwo)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*project, QStringLiteral("P"), 400, 300, 0xFFFFFFFF);
    const QString a = ProjectSamples::Photo(FFiles.path(), QStringLiteral("a.jpg"), 1);
    const QString b = FFiles.filePath(QStringLiteral("b.jpg"));
    ASSERT_TRUE(QFile::copy(a, b));
    // Same size, other bytes: never taken for a duplicate.
    QByteArray other = ReadAll(a);
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x55);
    const QString c = FFiles.filePath(QStringLiteral("c.jpg"));
    ASSERT_TRUE(WriteAll(c, other));
    ProjectSamples::AddPhoto(page, a, {0, 0, 100, 100});
    ProjectSamples::AddPhoto(page, b, {100, 0, 200, 100});
    ProjectSamples::AddPhoto(page, c, {200, 0, 300, 100});
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));
    EXPECT_EQ(Members(File(QStringLiteral("p.zpj"))).size(), 4u); // son, list, a (b left out), c

    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("p.zpj"))));
    const TGR32_LayerCollection& layers = loaded->ActivePage()->Layers();
    QStringList files;
    for (int i = 0; i < layers.Count(); ++i)
        files << static_cast<TGR32_PictureLayer*>(layers.Items(i))->Picture().Name();
    ASSERT_EQ(files.size(), 3);
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(ReadAll(files[0]), ReadAll(a));
    EXPECT_EQ(ReadAll(files[1]), ReadAll(a));
    EXPECT_EQ(ReadAll(files[2]), other);
}

TEST_F(ProjectContainer, InstalledResourcesAreNotStoredAndMissingFilesAreLeftOut)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*project, QStringLiteral("P"), 400, 300, 0xFFFFFFFF);
    const QString installed =
        TManagerFolder::Global().ResolveResourceName(QStringLiteral("LayerShape/Star.png"), mffBase | mffRootFolder);
    ASSERT_FALSE(installed.isEmpty());
    auto* clipart = new TGR32_ClipartLayer(&page->Layers());
    clipart->Picture().SetName(installed);
    // A photo deleted after it was placed (its folder still exists) must not make the save fail.
    const QString gone = ProjectSamples::Photo(FFiles.path(), QStringLiteral("gone.jpg"), 2);
    ProjectSamples::AddPhoto(page, gone, {0, 0, 50, 50});
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));

    const auto members = Members(File(QStringLiteral("p.zpj")));
    EXPECT_EQ(Names(members), (QStringList{QStringLiteral("Project.son"), QStringLiteral("dublicates.txt")}));
    EXPECT_TRUE(members.at(QStringLiteral("dublicates.txt")).isEmpty());
    EXPECT_TRUE(members.at(QStringLiteral("Project.son")).contains("LayerShape/Star.png"));
}

TEST_F(ProjectContainer, PathAndFlagsAfterSavesAndTemplates)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::CollagePage(*project, FFiles.path(), QStringLiteral("One"));
    ProjectSamples::AddPage(*project, QStringLiteral("Two"), 400, 300, 0xFF000000);
    const QString file = File(QStringLiteral("p.zpj"));
    ASSERT_TRUE(project->Save(file));
    EXPECT_EQ(project->Path(), file);
    EXPECT_EQ(project->SaveCount(), 1);

    // A failed save (no such folder) changes neither the path nor the flags, and keeps the previous file.
    const QByteArray before = ReadAll(file);
    project->SetSaved(false);
    project->SetModifed(true);
    EXPECT_FALSE(project->Save(File(QStringLiteral("missing/folder/p.zpj"))));
    EXPECT_FALSE(project->LastError().isEmpty());
    EXPECT_EQ(project->Path(), file);
    EXPECT_FALSE(project->Saved());
    EXPECT_TRUE(project->Modifed());
    EXPECT_EQ(ReadAll(file), before);

    // A page template holds one page and leaves the project a new one.
    const QString templ = File(QStringLiteral("t.ztm"));
    ASSERT_TRUE(project->Save(templ, pstTemplate, -1, false));
    EXPECT_EQ(project->Path(), QStringLiteral("Новый проект"));
    EXPECT_TRUE(project->Saved());
    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(templ, false));
    EXPECT_EQ(loaded->Path(), QStringLiteral("Новый проект"));
    ASSERT_EQ(loaded->Pages().Count(), 1);
    EXPECT_EQ(loaded->Pages().Items(0)->Caption(), page->Caption());
}

TEST_F(ProjectContainer, SaveLoadSaveWritesTheSameDocumentAndMembers)
{
    auto project = NewProject();
    ProjectSamples::MakeTwoPages(*project, FFiles.path());
    // A photo from the user's resource folder is stored under its resource name.
    ASSERT_TRUE(project->Save(File(QStringLiteral("1.zpj"))));
    const auto first = Members(File(QStringLiteral("1.zpj")));

    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("1.zpj"))));
    ASSERT_TRUE(loaded->Save(File(QStringLiteral("2.zpj"))));
    const auto second = Members(File(QStringLiteral("2.zpj")));
    EXPECT_EQ(Names(second), Names(first));
    EXPECT_EQ(second.at(QStringLiteral("Project.son")), first.at(QStringLiteral("Project.son")));
    EXPECT_TRUE(second == first);

    // And once more from a file that was itself loaded: nothing drifts.
    auto again = NewProject();
    ASSERT_TRUE(again->Load(File(QStringLiteral("2.zpj"))));
    ASSERT_TRUE(again->Save(File(QStringLiteral("2.zpj"))));
    EXPECT_TRUE(Members(File(QStringLiteral("2.zpj"))) == first);
}

TEST_F(ProjectContainer, FilesThatAreNoProjectFailAndLeaveAnEmptyProject)
{
    const QString folder = FFiles.filePath(QStringLiteral("src"));
    const auto archiveOf = [&](const QString& AName, const std::map<QString, QByteArray>& AMembers) {
        TZelArchive archive;
        for (const auto& m : AMembers) {
            const QString path = folder + QStringLiteral("/") + AName + QStringLiteral("/") + m.first;
            WriteAll(path, m.second);
            archive.AddFile(path, m.first);
        }
        const QString file = File(AName);
        EXPECT_TRUE(archive.Compress(file));
        return file;
    };
    TZelSon son;
    son.Root()->SetName(QStringLiteral("TSomethingElse"));
    son.SaveTo(FFiles.filePath(QStringLiteral("other.son")));
    WriteAll(File(QStringLiteral("text.zpj")), "this is not an archive");
    const QString cases[] = {
        File(QStringLiteral("text.zpj")),
        File(QStringLiteral("absent.zpj")),
        archiveOf(QStringLiteral("noson.zpj"), {{QStringLiteral("a.jpg"), "x"}}),
        archiveOf(QStringLiteral("root.zpj"),
                  {{QStringLiteral("Project.son"), ReadAll(FFiles.filePath(QStringLiteral("other.son")))}}),
        archiveOf(QStringLiteral("garbage.zpj"), {{QStringLiteral("Project.son"), QByteArray(300, '\xFF')}}),
    };
    auto project = NewProject();
    ProjectSamples::MakeTwoPages(*project, FFiles.path());
    ASSERT_TRUE(project->Save(File(QStringLiteral("good.zpj"))));
    for (const QString& file : cases) {
        ASSERT_TRUE(project->Load(File(QStringLiteral("good.zpj"))));
        EXPECT_FALSE(project->Load(file)) << file.toStdString();
        EXPECT_EQ(project->Pages().Count(), 0) << file.toStdString();
        EXPECT_EQ(project->ActivePage(), nullptr);
        EXPECT_TRUE(project->Path().isEmpty());
        EXPECT_FALSE(project->LastError().isEmpty());
    }
}

// A damaged-archive corpus built here: truncated files, members that try to leave the folder, bad duplicate
// lists and absurd declared sizes. None may crash the loader or write outside the temporary folder.
TEST_F(ProjectContainer, DamagedArchivesNeverCrashOrWriteOutside)
{
    auto source = NewProject();
    ProjectSamples::MakeCollage(*source, FFiles.path());
    const QString good = File(QStringLiteral("good.zpj"));
    ASSERT_TRUE(source->Save(good));
    const QByteArray bytes = ReadAll(good);
    const QString son = FFiles.filePath(QStringLiteral("Project.son"));
    ASSERT_TRUE(WriteAll(son, Members(good).at(QStringLiteral("Project.son"))));

    // Member names that leave the folder, written straight into an archive.
    const QString outside = FDir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString evilFile = FFiles.filePath(QStringLiteral("evil.jpg"));
    WriteAll(evilFile, "evil");
    const auto withMembers = [&](const QString& AName, const QStringList& AEvil, const QByteArray& ADuplicates) {
        TZelArchive archive;
        archive.AddFile(son, QStringLiteral("Project.son"));
        const QString list = FFiles.filePath(AName + QStringLiteral(".txt"));
        WriteAll(list, ADuplicates);
        archive.AddFile(list, QStringLiteral("dublicates.txt"));
        for (const QString& evil : AEvil)
            archive.AddFile(evilFile, evil);
        const QString file = File(AName);
        EXPECT_TRUE(archive.Compress(file));
        return file;
    };
    const QString escape = QStringLiteral("../../../../../../..") + outside + QStringLiteral("/slip.jpg");
    struct TCase {
        QString File;
        bool Loads;
    };
    std::vector<TCase> cases = {
        {withMembers(QStringLiteral("slip1.zpj"), {escape}, {}), false},
        {withMembers(QStringLiteral("slip2.zpj"), {outside + QStringLiteral("/abs.jpg")}, {}), false},
        {withMembers(QStringLiteral("slip3.zpj"), {QStringLiteral("a/../../b.jpg")}, {}), false},
        {withMembers(QStringLiteral("dup1.zpj"), {QStringLiteral("a.jpg")}, "a.jpg\r\n" + escape.toUtf8() + "\r\n"),
         false},
        {withMembers(QStringLiteral("dup2.zpj"), {QStringLiteral("a.jpg")},
                     "a.jpg\r\n" + (outside + QStringLiteral("/abs.jpg")).toUtf8() + "\r\n"),
         false},
        {withMembers(QStringLiteral("dup3.zpj"), {QStringLiteral("a.jpg")}, "../Project.son\r\nb.jpg\r\n"), false},
        {withMembers(QStringLiteral("dup4.zpj"), {QStringLiteral("a.jpg")}, "a.jpg\r\nb.jpg\r\nc.jpg\r\n"), false},
        {withMembers(QStringLiteral("dup5.zpj"), {QStringLiteral("a.jpg")}, "missing.jpg\r\nb.jpg\r\n"), true},
        {withMembers(QStringLiteral("dup6.zpj"), {QStringLiteral("a.jpg")}, QByteArray("\xFF\xFE\x00\x01", 4)), false},
        {withMembers(QStringLiteral("dup7.zpj"), {QStringLiteral("a.jpg")}, "a.jpg\r\nsub/dir/b.jpg\r\n"), true},
    };
    // Truncations at many lengths, and single flipped bytes through the file.
    for (qsizetype cut : {qsizetype(0), qsizetype(10), qsizetype(30), bytes.size() / 3, bytes.size() / 2,
                          bytes.size() - 30, bytes.size() - 1}) {
        const QString file = File(QStringLiteral("cut%1.zpj").arg(cut));
        WriteAll(file, bytes.left(cut));
        cases.push_back({file, false});
    }
    for (qsizetype at = 0; at < bytes.size(); at += std::max<qsizetype>(1, bytes.size() / 40)) {
        QByteArray damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0xA5);
        const QString file = File(QStringLiteral("flip%1.zpj").arg(at));
        WriteAll(file, damaged);
        cases.push_back({file, true}); // may load when the byte is in an unused field; must not crash
    }
    // Absurd declared sizes: every size field of the central directory set to 0xFFFFFFFF.
    {
        QByteArray huge = bytes;
        for (qsizetype at = huge.indexOf("PK\x01\x02"); at >= 0; at = huge.indexOf("PK\x01\x02", at + 4))
            for (int field : {20, 24})
                if (at + field + 4 <= huge.size())
                    huge.replace(at + field, 4, QByteArray(4, '\xFF'));
        const QString file = File(QStringLiteral("huge.zpj"));
        WriteAll(file, huge);
        cases.push_back({file, false});
    }

    auto project = NewProject();
    for (const TCase& c : cases) {
        const bool loaded = project->Load(c.File);
        if (!c.Loads) {
            EXPECT_FALSE(loaded) << c.File.toStdString();
            EXPECT_EQ(project->Pages().Count(), 0) << c.File.toStdString();
        }
        if (!loaded) {
            EXPECT_TRUE(project->Path().isEmpty());
        }
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.File.toStdString();
    }
    ASSERT_TRUE(project->Load(
        withMembers(QStringLiteral("dup8.zpj"), {QStringLiteral("a.jpg")}, "a.jpg\r\nsub/dir/b.jpg\r\n")));
    EXPECT_EQ(ReadAll(project->TempFolder() + QStringLiteral("sub/dir/b.jpg")), QByteArray("evil"));
}

TEST_F(ProjectContainer, DuplicateListsAreUtf8WithAWindows1251Fallback)
{
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/");
    WriteAll(root + QStringLiteral("Фото.jpg"), "photo");
    QStringEncoder ansi("windows-1251");
    ASSERT_TRUE(ansi.isValid());
    const struct {
        QByteArray List;
        QString Copy;
    } cases[] = {
        {QStringLiteral("Фото.jpg\r\nКопия.jpg\r\n").toUtf8(), QStringLiteral("Копия.jpg")},
        {QByteArray(ansi.encode(QStringLiteral("Фото.jpg\r\nСнимок.jpg\r\n"))), QStringLiteral("Снимок.jpg")},
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("Фото.jpg\nБез CR.jpg").toUtf8(), QStringLiteral("Без CR.jpg")},
    };
    for (const auto& c : cases) {
        WriteAll(root + QStringLiteral("dublicates.txt"), c.List);
        EXPECT_TRUE(TGR32_CoreProject::RestoreDuplicates(root)) << c.Copy.toStdString();
        EXPECT_EQ(ReadAll(root + c.Copy), QByteArray("photo")) << c.Copy.toStdString();
    }
    ASSERT_TRUE(TGR32_CoreProject::WriteDuplicates(root + QStringLiteral("list.txt"),
                                                   {{QStringLiteral("Фото.jpg"), QStringLiteral("Я.jpg")}}));
    EXPECT_EQ(ReadAll(root + QStringLiteral("list.txt")), QStringLiteral("Фото.jpg\r\nЯ.jpg\r\n").toUtf8());

    // A copy is never written through a symbolic link planted in the folder.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("link")));
    WriteAll(root + QStringLiteral("dublicates.txt"), "Фото.jpg\r\nlink/x.jpg\r\n");
    EXPECT_FALSE(TGR32_CoreProject::RestoreDuplicates(root));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("x.jpg"))));
}

TEST_F(ProjectContainer, TemporaryFoldersArePrivateOwnAndNeverFollowLinks)
{
    auto first = NewProject();
    auto second = NewProject();
    const QString folder = first->TempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, second->TempFolder());
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(folder.startsWith(QStringLiteral("/tmp/PlimsorTests")));
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(TManagerFolder::Global().TempFolder().contains(QDir::toNativeSeparators(folder)));

    // Emptying removes a planted link, never what it points to; the folder keeps its name.
    QTemporaryDir victim;
    WriteAll(victim.filePath(QStringLiteral("keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(victim.path(), folder + QStringLiteral("link")));
    WriteAll(folder + QStringLiteral("junk.jpg"), "junk");
    first->ClearTemp();
    EXPECT_EQ(first->TempFolder(), folder);
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFileInfo::exists(victim.filePath(QStringLiteral("keep.txt"))));

    first.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(TManagerFolder::Global().TempFolder().contains(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(QFileInfo::exists(victim.filePath(QStringLiteral("keep.txt"))));
}

TEST_F(ProjectContainer, AnOpenProjectIsSeenAsOpenUntilItIsClosed)
{
    auto project = NewProject();
    ProjectSamples::AddPage(*project, QStringLiteral("P"), 100, 100, 0xFFFFFFFF);
    const QString file = File(QStringLiteral("open.zpj"));
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(file));
    ASSERT_TRUE(project->Save(file));
    EXPECT_TRUE(TGR32_CoreProject::IsOpenElsewhere(file));
    // Other programs may still read and replace the file.
    EXPECT_FALSE(ReadAll(file).isEmpty());
    ASSERT_TRUE(QFile::copy(file, File(QStringLiteral("copy.zpj"))));

    auto other = NewProject();
    ASSERT_TRUE(other->Load(File(QStringLiteral("copy.zpj"))));
    EXPECT_TRUE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("copy.zpj"))));
    // A template save gives up the lock with the path; a failed load too.
    ASSERT_TRUE(other->Save(File(QStringLiteral("t.ztm")), pstTemplate, -1, false));
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("copy.zpj"))));
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("t.ztm"))));

    project.reset();
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(file));
}

// A save killed half-way (a child process that is sent SIGKILL while it writes) leaves the previous file intact.
TEST_F(ProjectContainer, KillingASaveLeavesThePreviousFile)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*project, QStringLiteral("Big"), 400, 300, 0xFFFFFFFF);
    const QString file = File(QStringLiteral("big.zpj"));
    ASSERT_TRUE(project->Save(file));
    const QByteArray previous = ReadAll(file);
    // Large stored members, so the child is still writing when it is killed.
    QByteArray noise(64 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < 4; ++i) {
        const QString photo = FFiles.filePath(QStringLiteral("big%1.jpg").arg(i));
        ASSERT_TRUE(WriteAll(photo, noise.left(noise.size() - i)));
        ProjectSamples::AddPhoto(page, photo, {0, 0, 10, 10});
    }
    noise.clear();
    const auto partial = [&] {
        const QStringList entries =
            QDir(FDir.path()).entryList(QStringList{QStringLiteral("big.zpj?*")}, QDir::Files | QDir::Hidden);
        for (const QString& e : entries)
            if (!e.endsWith(QLatin1String(".lock")) && QFileInfo(FDir.filePath(e)).size() > (8 << 20))
                return true;
        return false;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(project->Save(file) ? 0 : 1);
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
        seen = partial();
        if (!seen)
            usleep(500);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(seen) << "the save ended before it could be killed";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(file), previous);
    auto loaded = NewProject();
    EXPECT_TRUE(loaded->Load(file, false));
    EXPECT_EQ(loaded->Pages().Count(), 1);
}

// Writes the sample projects of tests/data/projects/ (used by the end-to-end tests of plimsor-cli). Run with
// PLIMSOR_UPDATE_SAMPLES=1 to make them anew; otherwise only checks that the committed ones still load.
TEST_F(ProjectContainer, SampleFiles)
{
    const QString folder = FixtureDir() + QStringLiteral("/projects/");
    if (qEnvironmentVariableIsSet("PLIMSOR_UPDATE_SAMPLES")) {
        QDir().mkpath(folder);
        auto collage = NewProject();
        ProjectSamples::MakeCollage(*collage, FFiles.path());
        ASSERT_TRUE(collage->Save(folder + QStringLiteral("collage.zpj"), pstNormal, -1, false));
        auto two = NewProject();
        ProjectSamples::MakeTwoPages(*two, FFiles.path());
        ASSERT_TRUE(two->Save(folder + QStringLiteral("two-pages.zpj"), pstNormal, -1, false));
        ASSERT_TRUE(two->Save(folder + QStringLiteral("page.ztm"), pstTemplate, 0, false));
    }
    const struct {
        const char* File;
        int Pages;
    } samples[] = {{"collage.zpj", 1}, {"two-pages.zpj", 2}, {"page.ztm", 1}};
    for (const auto& s : samples) {
        auto project = NewProject();
        EXPECT_TRUE(project->Load(folder + QString::fromLatin1(s.File), false)) << s.File;
        EXPECT_EQ(project->Pages().Count(), s.Pages) << s.File;
    }
}
