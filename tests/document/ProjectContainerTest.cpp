// Project files: saving and loading the container, duplicates, the temporary folder, the open-project lock,
// damaged and hostile files (past the bounds on what a file may make us allocate), temporary folders of killed
// processes, stored names that reach into another project, and the modified flag of a project nobody changed.
#include "DocumentFixture.h"
#include "ProjectSamples.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Text.h"
#include "TestFiles.h"
#include "TThreadLoader.h"
#include "TZelArchive.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The members of an archive: name → bytes.
std::map<QString, QByteArray> Members(const QString& AArchive)
{
    // Members are unpacked into this scratch folder and read into memory, because the folder is
    // deleted when dir goes out of scope on return. A failed Decompress yields an empty map, so a
    // missing member then makes .at() throw, and gtest reports that as a failure.
    QTemporaryDir dir;
    TZelArchive archive;
    std::map<QString, QByteArray> members;
    if (!archive.Decompress(AArchive, dir.path()))
        return members;
    // Keyed by each entry's stored name. A later entry with an equal name overwrites an earlier
    // one in the map.
    for (const TZelArchiveEntry& e : archive.Entries())
        members[e.Name] = ReadAll(e.Path);
    return members;
}

// std::map keeps its keys sorted by QString ordering. The list is therefore in that sorted order,
// not in archive order, and the expected lists in the tests are written in sorted order too.
QStringList Names(const std::map<QString, QByteArray>& AMembers)
{
    QStringList names;
    for (const auto& m : AMembers)
        names << m.first;
    return names;
}

// Counts only regular files, hidden and system ones included, in every subfolder. Folders add
// nothing, so a folder that holds only empty subfolders counts as zero.
int FileCount(const QString& AFolder)
{
    int n = 0;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// A project with a temporary folder of its own, the photos in a scratch folder and the installed "Data" folder.
class ProjectContainer : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so every test starts with the shared TThreadLoader
    // instance inactive, whatever an earlier test left.
    void SetUp() override { TThreadLoader::Instance().SetActive(false); }
    // ClearMissingFiles is a static call, so whatever TGR32_Bitmap keeps about missing files is
    // class-wide. Clearing it after each test keeps one test's missing photos from showing up in
    // the next.
    void TearDown() override { TGR32_Bitmap::ClearMissingFiles(); }

    // AProgram names the temporary folders: a test that watches them being swept uses a name of its own, since
    // the other tests of this file run beside it in other processes and sweep the folders of their own name.
    static std::unique_ptr<TGR32_CoreProject> NewProject(const QString& AProgram = QStringLiteral("Container"))
    {
        auto project = std::make_unique<TGR32_CoreProject>();
        project->SetCanvasSize({800, 600});
        project->SetCompanyName(QStringLiteral("PlimsorTests"));
        project->SetProgramName(AProgram);
        // Called only after the names are set, so it works on the temporary folder that AProgram
        // names. A later project with the same program name is what sweeps the folders of killed
        // processes of that name.
        project->ClearTemp();
        return project;
    }
    // Archives go into FDir, while photos and unpacked or hand-built members go into FFiles. This
    // keeps each saved file apart from its sources.
    QString File(const QString& AName) const { return FDir.filePath(AName); }

    // The sample collage saved, unpacked into a folder of its members.
    QString UnpackedCollage()
    {
        // The unpacked collage is made once per test. The first call saves collage.zpj into FDir
        // and unpacks it, and later calls find the folder and reuse both. The bounds test relies
        // on this when it loads the collage.zpj that its first WithDocument call wrote.
        const QString folder = FFiles.filePath(QStringLiteral("collage"));
        if (QFileInfo::exists(folder))
            return folder;
        auto project = NewProject();
        ProjectSamples::MakeCollage(*project, FFiles.path());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot appear
        // in a function returning a QString. A failure is recorded and the path is still returned.
        EXPECT_TRUE(project->Save(File(QStringLiteral("collage.zpj"))));
        TZelArchive archive;
        EXPECT_TRUE(archive.Decompress(File(QStringLiteral("collage.zpj")), folder));
        return folder;
    }
    // The collage packed again after AEdit changed its members' folder.
    QString Repacked(const QString& AName, const std::function<void(const QString& AFolder)>& AEdit)
    {
        const QString folder = FFiles.filePath(AName);
        // Removes a folder left by an earlier call with the same name, so files from a previous
        // edit never end up in this archive.
        QDir(folder).removeRecursively();
        const QString source = UnpackedCollage();
        QDir().mkpath(folder);
        // Copies only the top-level files into the fresh folder. AEdit then changes this copy, and
        // the cached unpacked collage stays as it was saved for the next case.
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        AEdit(folder);
        TZelArchive archive;
        // The file list is taken after AEdit, so files it added become members and files it
        // deleted are left out. Each file is stored under its bare file name.
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            archive.AddFile(folder + QLatin1Char('/') + name, name);
        const QString file = File(AName + QStringLiteral(".zpj"));
        EXPECT_TRUE(archive.Compress(file)) << archive.ErrorString().toStdString();
        return file;
    }
    // The collage with its Project.son changed by AEdit.
    QString WithDocument(const QString& AName, const std::function<void(TZelSonTag* ARoot)>& AEdit)
    {
        // An ASSERT that fails inside this lambda returns only from the lambda. The test is marked
        // failed, but Repacked still packs the folder with the document as it stands.
        return Repacked(AName, [&](const QString& AFolder) {
            TZelSon son;
            const QString path = AFolder + QStringLiteral("/Project.son");
            ASSERT_TRUE(son.LoadFrom(path));
            AEdit(son.Root());
            ASSERT_TRUE(son.SaveTo(path));
        });
    }

    // Members are constructed in declaration order and destroyed in reverse, so FFolders exists
    // before both temporary folders and outlives them.
    TDataFolders FFolders;
    // Holds the archives that File() names, and also the folder that the damaged-archive test
    // requires to stay empty. It is removed with all its contents when the fixture ends.
    QTemporaryDir FDir;
    // Holds source photos, unpacked and repacked member folders, and hand-written lists, kept
    // apart from the archives in FDir.
    QTemporaryDir FFiles;
};

} // namespace

TEST_F(ProjectContainer, OnePhotoInTwoSlotsIsStoredOnceAndShownByBoth)
{
    auto project = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*project, QStringLiteral("P"), 400, 300, 0xFFFFFFFF);
    const QString photo = ProjectSamples::Photo(FFiles.path(), QStringLiteral("a.jpg"), 1);
    auto* first = ProjectSamples::AddPhoto(page, photo, {0, 0, 100, 100});
    // Both slots are given the very same photo path.
    auto* second = ProjectSamples::AddPhoto(page, photo, {100, 0, 200, 100});
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));

    const auto members = Members(File(QStringLiteral("p.zpj")));
    // The saved names are read after Save, which assigns them. Only the first is stored as a
    // member; the second exists only in the duplicate list.
    const QString firstName = first->Picture().GetNewSavedName(), secondName = second->Picture().GetNewSavedName();
    EXPECT_EQ(Names(members),
              (QStringList{firstName, QStringLiteral("Project.son"), QStringLiteral("dublicates.txt")}));
    // The list is UTF-8 text in pairs of CRLF-ended lines: first the stored member, then the name
    // to restore as a copy of it.
    EXPECT_EQ(members.at(QStringLiteral("dublicates.txt")), (firstName + "\r\n" + secondName + "\r\n").toUtf8());

    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("p.zpj"))));
    const TGR32_LayerCollection& layers = loaded->ActivePage()->Layers();
    ASSERT_EQ(layers.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString name = static_cast<TGR32_PictureLayer*>(layers.Items(i))->Picture().Name();
        // Picture names use native separators, so the temporary folder is converted before
        // comparing. Each slot points at a restored file inside the loaded project's own folder,
        // holding the photo's bytes.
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
    // XOR with a nonzero value always changes the byte, so c has exactly a's length and differs
    // from it in one byte in the middle.
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x55);
    const QString c = FFiles.filePath(QStringLiteral("c.jpg"));
    ASSERT_TRUE(WriteAll(c, other));
    ProjectSamples::AddPhoto(page, a, {0, 0, 100, 100});
    ProjectSamples::AddPhoto(page, b, {100, 0, 200, 100});
    ProjectSamples::AddPhoto(page, c, {200, 0, 300, 100});
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));
    // Four members: Project.son, dublicates.txt, a and c. b matched a byte for byte, so it appears
    // only as a copy in the list.
    EXPECT_EQ(Members(File(QStringLiteral("p.zpj"))).size(), 4u); // son, list, a (b left out), c

    auto loaded = NewProject();
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("p.zpj"))));
    const TGR32_LayerCollection& layers = loaded->ActivePage()->Layers();
    QStringList files;
    for (int i = 0; i < layers.Count(); ++i)
        files << static_cast<TGR32_PictureLayer*>(layers.Items(i))->Picture().Name();
    ASSERT_EQ(files.size(), 3);
    // a and b come back as two separate files with equal bytes, not as one shared name.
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
    // The clipart points at an installed resource. After the save it is referenced in Project.son
    // by its resource name and no member is stored for it.
    clipart->Picture().SetName(installed);
    // A photo deleted after it was placed (its folder still exists) must not make the save fail.
    const QString gone = ProjectSamples::Photo(FFiles.path(), QStringLiteral("gone.jpg"), 2);
    ProjectSamples::AddPhoto(page, gone, {0, 0, 50, 50});
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));

    const auto members = Members(File(QStringLiteral("p.zpj")));
    // No photo member at all: the installed image is only referenced, and the removed photo is
    // dropped, which leaves the duplicate list empty.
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
    // The flags are first set to unsaved and modified, so it can be seen that the failed save
    // leaves them as they were.
    project->SetSaved(false);
    project->SetModifed(true);
    // The target folder does not exist, so the write fails and LastError must carry a message.
    EXPECT_FALSE(project->Save(File(QStringLiteral("missing/folder/p.zpj"))));
    EXPECT_FALSE(project->LastError().isEmpty());
    EXPECT_EQ(project->Path(), file);
    EXPECT_FALSE(project->Saved());
    EXPECT_TRUE(project->Modifed());
    EXPECT_EQ(ReadAll(file), before);

    // A page template holds one page and leaves the project a new one.
    const QString templ = File(QStringLiteral("t.ztm"));
    // After the template save, the project's path becomes the title string of a new project and
    // the project counts as saved. The template itself holds one page whose caption matches the
    // first page.
    ASSERT_TRUE(project->Save(templ, pstTemplate, -1, false));
    EXPECT_EQ(project->Path(), QStringLiteral("Новый проект"));
    EXPECT_TRUE(project->Saved());
    auto loaded = NewProject();
    // Loading the template gives the new-project title as the path, not the template's file name.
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
    // The names are compared first and the document next, so a failure shows which part drifted.
    // The final map comparison then also checks every photo's bytes.
    EXPECT_EQ(Names(second), Names(first));
    EXPECT_EQ(second.at(QStringLiteral("Project.son")), first.at(QStringLiteral("Project.son")));
    EXPECT_TRUE(second == first);

    // And once more from a file that was itself loaded: nothing drifts.
    auto again = NewProject();
    ASSERT_TRUE(again->Load(File(QStringLiteral("2.zpj"))));
    // Saved over the very file it was loaded from; the result must still equal the first save,
    // member for member.
    ASSERT_TRUE(again->Save(File(QStringLiteral("2.zpj"))));
    EXPECT_TRUE(Members(File(QStringLiteral("2.zpj"))) == first);
}

TEST_F(ProjectContainer, FilesThatAreNoProjectFailAndLeaveAnEmptyProject)
{
    const QString folder = FFiles.filePath(QStringLiteral("src"));
    // Each member is first written to a file under src/<archive name>/ and then added under its
    // bare name, so the archive holds exactly the given members.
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
    // A well-formed document whose root tag carries another class name: readable, but not a
    // project.
    son.Root()->SetName(QStringLiteral("TSomethingElse"));
    son.SaveTo(FFiles.filePath(QStringLiteral("other.son")));
    WriteAll(File(QStringLiteral("text.zpj")), "this is not an archive");
    // The cases, in order: plain text, a missing file, an archive without Project.son, a document
    // with the wrong root, and 300 bytes of 0xFF as the document.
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
        // The good two-page project is loaded before each case, so the failing load has pages to
        // clear. An empty project afterwards shows the failure reset it rather than leaving it as
        // it was.
        ASSERT_TRUE(project->Load(File(QStringLiteral("good.zpj"))));
        EXPECT_FALSE(project->Load(file)) << file.toStdString();
        EXPECT_EQ(project->Pages().Count(), 0) << file.toStdString();
        // No page stays active and no path is kept, so the project is not tied to the file that
        // failed.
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
    // The good archive's bytes feed the truncation and flip cases. Its Project.son is extracted
    // once, so every hand-built archive carries a real document.
    const QByteArray bytes = ReadAll(good);
    const QString son = FFiles.filePath(QStringLiteral("Project.son"));
    ASSERT_TRUE(WriteAll(son, Members(good).at(QStringLiteral("Project.son"))));

    // Member names that leave the folder, written straight into an archive.
    const QString outside = FDir.filePath(QStringLiteral("outside"));
    // The outside folder sits under FDir and must stay empty after every case.
    QDir().mkpath(outside);
    const QString evilFile = FFiles.filePath(QStringLiteral("evil.jpg"));
    WriteAll(evilFile, "evil");
    // Each archive holds the real document, the given list stored as dublicates.txt, and every
    // evil name as a member with the bytes "evil".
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
    // Seven ".." steps followed by an absolute path. A name joined to the temporary folder with
    // its dots followed would climb to the root and land in outside.
    const QString escape = QStringLiteral("../../../../../../..") + outside + QStringLiteral("/slip.jpg");
    // When Loads is false, the load must fail and leave no pages. When it is true, the load is
    // only allowed to succeed. The outside check applies either way.
    struct TCase {
        QString File;
        bool Loads;
    };
    // dup1 to dup3 name a copy or a stored member outside the folder, dup4 has an odd number of
    // lines, and dup6 is binary. dup5 (a stored name that is no member) and dup7 (a copy in
    // subfolders) may load.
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
        // Prefixes of 0, 10 and 30 bytes, a third, a half, and all but the last 30 or the last 1
        // byte. Each must fail and leave no pages.
        const QString file = File(QStringLiteral("cut%1.zpj").arg(cut));
        WriteAll(file, bytes.left(cut));
        cases.push_back({file, false});
    }
    // About 40 positions spread over the file, the step being a fortieth of its size and at least
    // 1. For a 4,000-byte file, bytes 0, 100, …, 3,900 are each XORed with 0xA5, which always
    // changes them.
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
        // Finds each central directory header by its signature and continues 4 bytes past each
        // hit. The 4-byte fields at offsets 20 and 24 are overwritten in place with equal-length
        // bytes, so later offsets stay valid. The bound check skips a signature too close to the
        // end.
        for (qsizetype at = huge.indexOf("PK\x01\x02"); at >= 0; at = huge.indexOf("PK\x01\x02", at + 4))
            for (int field : {20, 24})
                if (at + field + 4 <= huge.size())
                    huge.replace(at + field, 4, QByteArray(4, '\xFF'));
        const QString file = File(QStringLiteral("huge.zpj"));
        WriteAll(file, huge);
        cases.push_back({file, false});
    }

    // One project takes every case in turn, so each load starts from whatever the previous case
    // left behind.
    auto project = NewProject();
    for (const TCase& c : cases) {
        const bool loaded = project->Load(c.File);
        if (!c.Loads) {
            EXPECT_FALSE(loaded) << c.File.toStdString();
            EXPECT_EQ(project->Pages().Count(), 0) << c.File.toStdString();
        }
        // Any failed load, whether expected or not, must clear the path.
        if (!loaded) {
            EXPECT_TRUE(project->Path().isEmpty());
        }
        // Checked after every case, hidden entries included, so the first case that writes outside
        // is the one named in the failure.
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.File.toStdString();
    }
    // Built again as dup8 with the same list as dup7, whose copy in nested subfolders must load
    // and be restored.
    ASSERT_TRUE(project->Load(
        withMembers(QStringLiteral("dup8.zpj"), {QStringLiteral("a.jpg")}, "a.jpg\r\nsub/dir/b.jpg\r\n")));
    // TempFolder ends with '/', so the member path is appended directly. The copy holds the bytes
    // of the stored a.jpg, which is the evil file.
    EXPECT_EQ(ReadAll(project->TempFolder() + QStringLiteral("sub/dir/b.jpg")), QByteArray("evil"));
}

TEST_F(ProjectContainer, DuplicateListsAreUtf8WithAWindows1251Fallback)
{
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/");
    // The stored photo. Every list names it first, and each case must restore a copy with its
    // bytes.
    WriteAll(root + QStringLiteral("Фото.jpg"), "photo");
    QStringEncoder ansi("windows-1251");
    ASSERT_TRUE(ansi.isValid());
    // Lists in UTF-8 with CRLF, in Windows-1251 read through the fallback, and in UTF-8 with a
    // byte-order mark, LF line ends and no final newline.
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
    // Writing gives UTF-8 with CRLF after each name and no byte-order mark, the first form read
    // above.
    ASSERT_TRUE(TGR32_CoreProject::WriteDuplicates(root + QStringLiteral("list.txt"),
                                                   {{QStringLiteral("Фото.jpg"), QStringLiteral("Я.jpg")}}));
    EXPECT_EQ(ReadAll(root + QStringLiteral("list.txt")), QStringLiteral("Фото.jpg\r\nЯ.jpg\r\n").toUtf8());

    // A copy is never written through a symbolic link planted in the folder.
    QTemporaryDir elsewhere;
    // A link inside root pointing at a folder outside it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("link")));
    WriteAll(root + QStringLiteral("dublicates.txt"), "Фото.jpg\r\nlink/x.jpg\r\n");
    // A copy whose path passes through the link makes the whole restore fail, and nothing is
    // created in the linked folder.
    EXPECT_FALSE(TGR32_CoreProject::RestoreDuplicates(root));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("x.jpg"))));
}

TEST_F(ProjectContainer, TemporaryFoldersArePrivateOwnAndNeverFollowLinks)
{
    auto first = NewProject();
    auto second = NewProject();
    const QString folder = first->TempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Two projects in one process get different folders.
    EXPECT_NE(folder, second->TempFolder());
    // The folder ends with a separator, so callers append member names to it directly.
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(folder.startsWith(QStringLiteral("/tmp/PlimsorTests")));
    // No permission bit for group or others is set, so only the owner can list or enter the
    // folder.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // The global folder manager lists the folder, with native separators.
    EXPECT_TRUE(TManagerFolder::Global().TempFolder().contains(QDir::toNativeSeparators(folder)));

    // Emptying removes a planted link, never what it points to; the folder keeps its name.
    QTemporaryDir victim;
    WriteAll(victim.filePath(QStringLiteral("keep.txt")), "keep");
    // A link to an outside folder and a plain file are planted in the temporary folder before it
    // is emptied.
    ASSERT_TRUE(QFile::link(victim.path(), folder + QStringLiteral("link")));
    WriteAll(folder + QStringLiteral("junk.jpg"), "junk");
    first->ClearTemp();
    // Emptying keeps the same folder name, removes the link itself and leaves the file behind it
    // untouched.
    EXPECT_EQ(first->TempFolder(), folder);
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFileInfo::exists(victim.filePath(QStringLiteral("keep.txt"))));

    // Destroying the project removes its folder and takes it off the manager's list; the linked
    // folder's file survives this too.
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
    // No open mark before the first save. Saving gives the project the path, and with it the mark.
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(file));
    ASSERT_TRUE(project->Save(file));
    EXPECT_TRUE(TGR32_CoreProject::IsOpenElsewhere(file));
    // Other programs may still read and replace the file.
    EXPECT_FALSE(ReadAll(file).isEmpty());
    // The mark does not stop the file being read or copied.
    ASSERT_TRUE(QFile::copy(file, File(QStringLiteral("copy.zpj"))));

    auto other = NewProject();
    ASSERT_TRUE(other->Load(File(QStringLiteral("copy.zpj"))));
    // Loading a file marks it open as well.
    EXPECT_TRUE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("copy.zpj"))));
    // A template save gives up the lock with the path; a failed load too.
    ASSERT_TRUE(other->Save(File(QStringLiteral("t.ztm")), pstTemplate, -1, false));
    // After a template save the project keeps no path, so the copy loses its mark and the template
    // never gets one.
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("copy.zpj"))));
    EXPECT_FALSE(TGR32_CoreProject::IsOpenElsewhere(File(QStringLiteral("t.ztm"))));

    // Destroying the project releases the mark on its file.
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
    // 64 MiB of varying bytes, so the child is still writing when the parent sees a large partial
    // file.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    // Each photo is one byte shorter than the one before, so no two are equal and none is dropped
    // as a duplicate; all four are stored.
    for (int i = 0; i < 4; ++i) {
        const QString photo = FFiles.filePath(QStringLiteral("big%1.jpg").arg(i));
        ASSERT_TRUE(WriteAll(photo, noise.left(noise.size() - i)));
        ProjectSamples::AddPhoto(page, photo, {0, 0, 10, 10});
    }
    // The buffer is released before forking; the child needs only the files on disk.
    noise.clear();
    // True once FDir holds a file that is not a lock file, is named big.zpj followed by at least
    // one more character, and is larger than 8 MiB. That means the save is writing beside the real
    // file, not into it.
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
    // The child saves the same project. _exit ends it without running atexit handlers or the test
    // program's static destructors.
    if (child == 0)
        _exit(project->Save(file) ? 0 : 1);
    bool seen = false;
    // Polls up to 20,000 times with 500 µs pauses, at least ten seconds in all, for the partial
    // file to appear.
    for (int i = 0; i < 20000 && !seen; ++i) {
        seen = partial();
        if (!seen)
            usleep(500);
    }
    // Killed whether or not the partial file was seen. SIGKILL cannot be caught, so the save gets
    // no chance to finish or tidy up.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(seen) << "the save ended before it could be killed";
    // Confirms the child died from the signal instead of finishing its save.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(file), previous);
    auto loaded = NewProject();
    // The earlier one-page file still loads.
    EXPECT_TRUE(loaded->Load(file, false));
    EXPECT_EQ(loaded->Pages().Count(), 1);
}

// Writes the sample projects of tests/data/projects/ (used by the end-to-end tests of plimsor-cli). Run with
// PLIMSOR_UPDATE_SAMPLES=1 to make them anew; otherwise only checks that the committed ones still load.
TEST_F(ProjectContainer, SampleFiles)
{
    const QString folder = FixtureDir() + QStringLiteral("/projects/");
    // Only when the variable is set are the three samples written anew into that folder; the load
    // checks below run in either case.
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
    // Each sample is listed with the number of pages it must load with.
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

// Each file asks for far more than any real project: it is refused as damaged or too large, the project is left
// empty and its temporary folder holds nothing of it.
TEST_F(ProjectContainer, FilesPastTheBoundsAreRefusedAsDamagedOrTooLarge)
{
    struct TCase {
        const char* What;
        QString File;
    };
    std::vector<TCase> cases;
    // Each case changes one value of the collage's document, or writes member data past a bound.
    // Every one must be refused with the same message.
    cases.push_back({"a text of a million characters", WithDocument(QStringLiteral("text"), [](TZelSonTag* ARoot) {
                         TZelSonTag* text = FindTag(ARoot, QStringLiteral("Text"), QStringLiteral("Лето 2026"));
                         ASSERT_NE(text, nullptr);
                         // A million-character value replaces the value of the text tag found by
                         // its current value.
                         text->SetValue(QString(1000000, QLatin1Char('W')));
                     })});
    cases.push_back({"a frame border of 100,000 per cent", WithDocument(QStringLiteral("frame"), [](TZelSonTag* ARoot) {
                         TZelSonTag* frame = FindTag(ARoot, QStringLiteral("Frame"));
                         ASSERT_NE(frame, nullptr);
                         TZelSonTag* size = FindTag(frame, QStringLiteral("Size"));
                         ASSERT_NE(size, nullptr);
                         size->SetValue(QStringLiteral("100000"));
                     })});
    cases.push_back({"a tag bomb", Repacked(QStringLiteral("tags"), [](const QString& AFolder) {
                         // Written as bytes: building the tree in memory would itself take the gigabytes.
                         QByteArray son = "<TGR32_ZelProjectView>";
                         // TZelSon::MaxTags + 10 empty tags inside the root, ten past the tag
                         // bound.
                         son += QByteArray("<a/>").repeated(int(TZelSon::MaxTags) + 10);
                         son += "</TGR32_ZelProjectView>";
                         ASSERT_TRUE(WriteAll(AFolder + QStringLiteral("/Project.son"), son));
                     })});
    cases.push_back({"too many pages", WithDocument(QStringLiteral("pages"), [](TZelSonTag* ARoot) {
                         TZelSonTag* pages = FindTag(ARoot, QStringLiteral("Pages"));
                         ASSERT_NE(pages, nullptr);
                         // Adds MaxPages copies of the first page's tag to the pages already
                         // there, so the count passes MaxPages by the number of pages the collage
                         // has.
                         const QString pageClass = pages->FirstTag()->Name();
                         for (int i = 0; i < TGR32_PageCollection::MaxPages; ++i)
                             pages->CreateTag(pageClass);
                     })});
    cases.push_back({"too many layers", WithDocument(QStringLiteral("layers"), [](TZelSonTag* ARoot) {
                         TZelSonTag* layers = FindTag(ARoot, QStringLiteral("Layers"));
                         ASSERT_NE(layers, nullptr);
                         const QString layerClass = layers->FirstTag()->Name();
                         // The same for layers: MaxLayers more tags of the first layer's class on
                         // top of the existing ones.
                         for (int i = 0; i < TGR32_CorePage::MaxLayers; ++i)
                             layers->CreateTag(layerClass);
                     })});
    cases.push_back({"a filter list of a thousand filters", WithDocument(QStringLiteral("filters"), [](TZelSonTag* ARoot) {
                         TZelSonTag* filters = FindTag(ARoot, QStringLiteral("Filters"));
                         ASSERT_NE(filters, nullptr);
                         for (int i = 0; i < 1000; ++i)
                             filters->CreateTag(QStringLiteral("TGR32_NegativeFilter"));
                     })});
    cases.push_back({"a shape contour a thousand times its size",
                     WithDocument(QStringLiteral("contour"), [](TZelSonTag* ARoot) {
                         TZelSonTag* length = FindTag(ARoot, QStringLiteral("ContureLength"));
                         ASSERT_NE(length, nullptr);
                         length->SetValue(QStringLiteral("100000"));
                     })});
    cases.push_back({"one photo copied 20,000 times", Repacked(QStringLiteral("dups"), [](const QString& AFolder) {
                         // A 1 MiB member with 20,000 copy pairs. Restored as plain copies, these
                         // would need about 20 GiB.
                         QByteArray noise(1 << 20, Qt::Uninitialized);
                         for (qsizetype i = 0; i < noise.size(); ++i)
                             noise[i] = char((i * 2654435761u) >> 13);
                         ASSERT_TRUE(WriteAll(AFolder + QStringLiteral("/big.jpg"), noise));
                         QByteArray list;
                         for (int i = 0; i < 20000; ++i)
                             list += "big.jpg\r\ncopy" + QByteArray::number(i) + ".jpg\r\n";
                         ASSERT_TRUE(WriteAll(AFolder + QStringLiteral("/dublicates.txt"), list));
                     })});
    cases.push_back({"too many duplicate pairs", Repacked(QStringLiteral("pairs"), [](const QString& AFolder) {
                         QByteArray list;
                         // The loop runs from 0 through MaxDuplicates inclusive, writing
                         // MaxDuplicates + 1 pairs, one past the bound. The stored name is no
                         // member, so the count alone has to cause the refusal.
                         for (int i = 0; i <= TGR32_CoreProject::MaxDuplicates; ++i)
                             list += "none.jpg\r\ncopy" + QByteArray::number(i) + ".jpg\r\n";
                         ASSERT_TRUE(WriteAll(AFolder + QStringLiteral("/dublicates.txt"), list));
                     })});

    auto project = NewProject();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The good collage is loaded before each case, so the refused load has pages and temporary
        // files to clear. FileCount then shows the folder holds no file of either.
        ASSERT_TRUE(project->Load(File(QStringLiteral("collage.zpj"))));
        EXPECT_FALSE(project->Load(c.File));
        EXPECT_TRUE(project->LastError().contains(QLatin1String("damaged or too large")))
            << project->LastError().toStdString();
        EXPECT_EQ(project->Pages().Count(), 0);
        EXPECT_EQ(FileCount(project->TempFolder()), 0);
    }
    // The same document within the bounds still loads.
    ASSERT_TRUE(project->Load(File(QStringLiteral("collage.zpj"))));
}

// A frame border set past the bound by the program itself (not read from a file) draws within the bound.
TEST_F(ProjectContainer, AHugeFrameBorderDrawsWithoutCrashing)
{
    auto project = NewProject();
    ProjectSamples::MakeCollage(*project, FFiles.path());
    TGR32_LayerCollection& layers = project->ActivePage()->Layers();
    TGR32_PictureLayer* framed = nullptr;
    // Takes the first picture layer with its frame enabled. dynamic_cast gives nullptr for layers
    // of other classes, so those are skipped.
    for (int i = 0; i < layers.Count() && !framed; ++i)
        if (auto* p = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i)); p && p->Frame().Enable())
            framed = p;
    ASSERT_NE(framed, nullptr);
    // Set through the program rather than read from a file, so the loading bounds never see it;
    // Rebuild and painting must still complete.
    framed->Frame().SetSize(100000);
    framed->Rebuild();
    TGR32_Bitmap page;
    ASSERT_TRUE(page.SetSize(400, 300, 0xFFFFFFFF));
    // PaintTo must report success on a 400 × 300 page.
    EXPECT_TRUE(project->ActivePage()->PaintTo(page, QRect(0, 0, 400, 300)));
}

// A duplicate list restores every copy with the stored member's bytes, as a link where the disk allows.
TEST_F(ProjectContainer, DuplicatesAreRestoredOncePerCopy)
{
    QTemporaryDir folder;
    const QString root = folder.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteAll(root + QStringLiteral("a.jpg"), "photo bytes"));
    // An existing file at a copy's path, with other bytes, that the restore must replace.
    ASSERT_TRUE(WriteAll(root + QStringLiteral("sub/old.jpg"), "stale bytes"));
    QByteArray list = "a.jpg\r\nsub/old.jpg\r\n";
    // The first pair plus 5,000 more gives 5,001 copies of a.jpg.
    for (int i = 0; i < 5000; ++i)
        list += "a.jpg\r\ncopies/c" + QByteArray::number(i) + ".jpg\r\n";
    ASSERT_TRUE(WriteAll(root + QStringLiteral("dublicates.txt"), list));
    ASSERT_TRUE(TGR32_CoreProject::RestoreDuplicates(root, 1000));
    EXPECT_EQ(ReadAll(root + QStringLiteral("sub/old.jpg")), "photo bytes");
    for (int i : {0, 1234, 4999})
        EXPECT_EQ(ReadAll(root + QStringLiteral("copies/c%1.jpg").arg(i)), "photo bytes") << i;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("a.jpg")).constData(), &st), 0);
    // a.jpg's own name plus 5,001 links makes 5,002 in all. Every copy, the replaced sub/old.jpg
    // included, shares a.jpg's data.
    EXPECT_EQ(st.st_nlink, nlink_t(5002)) << "each copy is a link of the stored member";

    // Unpacking again over a linked copy replaces it; the stored member keeps its bytes.
    TZelArchive archive;
    // The archive holds one member, copies/c0.jpg, with other bytes, and is unpacked over the
    // folder that holds the restored copies.
    ASSERT_TRUE(WriteAll(folder.filePath(QStringLiteral("new.jpg")), "other bytes"));
    archive.AddFile(folder.filePath(QStringLiteral("new.jpg")), QStringLiteral("copies/c0.jpg"));
    QTemporaryDir zipFolder;
    ASSERT_TRUE(archive.Compress(zipFolder.filePath(QStringLiteral("t.zip"))));
    ASSERT_TRUE(archive.Decompress(zipFolder.filePath(QStringLiteral("t.zip")), folder.path()));
    EXPECT_EQ(ReadAll(root + QStringLiteral("copies/c0.jpg")), "other bytes");
    // Writing into the linked file in place would have changed a.jpg too; it keeps its own bytes.
    EXPECT_EQ(ReadAll(root + QStringLiteral("a.jpg")), "photo bytes");
}

// A process that is killed leaves its temporary folder (with copies of the photos); the next start removes it.
// The folder of a program that still runs is kept.
TEST_F(ProjectContainer, TemporaryFoldersOfKilledProcessesGoAtTheNextStart)
{
    const QString program = QStringLiteral("ContainerKilled");
    struct TChild {
        pid_t Pid = -1;
        QString Folder;
    };
    // Each child makes a project under the program name, puts a photo copy in its folder, reports
    // the folder path through the pipe and then waits.
    const auto spawn = [&]() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        TChild child;
        child.Pid = fork();
        if (child.Pid == 0) {
            close(fds[0]);
            // A forked child starts from the parent's random state: moved on, so the folder names it makes differ
            // from those the parent makes next (separate programs never share it).
            QRandomGenerator::global()->discard(quint64(getpid()) * 64);
            auto project = NewProject(program);
            WriteAll(project->TempFolder() + QStringLiteral("photo.jpg"), "a copy of a photo");
            const QByteArray folder = QFile::encodeName(project->TempFolder()) + '\n';
            // A short write ends the child with status 1, and the parent then reads an incomplete
            // or empty line.
            if (write(fds[1], folder.constData(), size_t(folder.size())) != folder.size())
                _exit(1);
            // pause keeps the child alive, folder and all, until the parent kills it.
            for (;;)
                pause();
        }
        // The parent closes its write end, so read returns 0 if the child dies before writing.
        close(fds[1]);
        QByteArray line;
        char c = 0;
        // Reads one byte at a time up to the newline that ends the single path line.
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(fds[0]);
        child.Folder = QFile::decodeName(line);
        return child;
    };
    TChild killed = spawn(), running = spawn();
    ASSERT_GT(killed.Pid, 0);
    ASSERT_GT(running.Pid, 0);
    ASSERT_TRUE(QFileInfo(killed.Folder + QStringLiteral("photo.jpg")).isFile());
    ASSERT_TRUE(QFileInfo(running.Folder + QStringLiteral("photo.jpg")).isFile());
    // Only the first child is killed; the second keeps running.
    kill(killed.Pid, SIGKILL);
    int status = 0;
    waitpid(killed.Pid, &status, 0);
    EXPECT_TRUE(QFileInfo::exists(killed.Folder)) << "a killed process cleans nothing itself";

    // Making a project under the same program name sweeps what processes that no longer run left
    // behind. That is the killed child's folder, plus the lock file named after the folder without
    // its final '/'. The running child's folder stays.
    auto next = NewProject(program);
    EXPECT_FALSE(QFileInfo::exists(killed.Folder));
    EXPECT_FALSE(QFileInfo::exists(killed.Folder.chopped(1) + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo(running.Folder + QStringLiteral("photo.jpg")).isFile());

    // Once the second child is killed too, the next project made sweeps its folder as well.
    kill(running.Pid, SIGKILL);
    waitpid(running.Pid, &status, 0);
    auto last = NewProject(program);
    EXPECT_FALSE(QFileInfo::exists(running.Folder));
}

// A project's stored names resolve in its own temporary folder only: a member another open project holds is no
// file of this one.
TEST_F(ProjectContainer, StoredNamesNeverResolveIntoAnotherProjectsFolder)
{
    auto source = NewProject();
    TGR32_CorePage* page = ProjectSamples::AddPage(*source, QStringLiteral("P"), 400, 300, 0xFFFFFFFF);
    auto* photo =
        ProjectSamples::AddPhoto(page, ProjectSamples::Photo(FFiles.path(), QStringLiteral("a.jpg"), 1), {0, 0, 99, 99});
    ASSERT_TRUE(source->Save(File(QStringLiteral("full.zpj"))));
    // The name under which the photo is stored, used to look for it in another project's folder.
    const QString member = photo->Picture().GetNewSavedName();
    // The same document without the photo.
    const QString unpacked = FFiles.filePath(QStringLiteral("full"));
    TZelArchive archive;
    ASSERT_TRUE(archive.Decompress(File(QStringLiteral("full.zpj")), unpacked));
    // An archive holding only Project.son, so its document refers to a member it does not contain.
    TZelArchive without;
    without.AddFile(unpacked + QStringLiteral("/Project.son"), QStringLiteral("Project.son"));
    ASSERT_TRUE(without.Compress(File(QStringLiteral("empty.zpj"))));

    auto holder = NewProject();
    ASSERT_TRUE(holder->Load(File(QStringLiteral("full.zpj"))));
    // holder keeps the member in its own temporary folder while other loads.
    ASSERT_TRUE(QFileInfo(holder->TempFolder() + member).isFile());
    auto other = NewProject();
    // The load succeeds even though the photo is missing. The layer's name must neither point into
    // holder's folder nor name an existing file.
    ASSERT_TRUE(other->Load(File(QStringLiteral("empty.zpj"))));
    const auto* layer = dynamic_cast<TGR32_PictureLayer*>(other->ActivePage()->Layers().Items(0));
    ASSERT_NE(layer, nullptr);
    const QString name = layer->Picture().Name();
    EXPECT_FALSE(name.startsWith(QDir::toNativeSeparators(holder->TempFolder()))) << name.toStdString();
    EXPECT_FALSE(QFileInfo(name).isFile()) << name.toStdString();
}

// Only a change of the document marks a project: not making it, loading it, saving it or switching its history.
TEST_F(ProjectContainer, AProjectIsModifiedOnlyByARealChange)
{
    auto project = NewProject();
    // Switches history off and on, then loads settings whose root carries the project's class name
    // and whose history tag sets Enable to 1. None of this changes the document.
    const auto toggle = [&] {
        project->History().SetEnable(false);
        project->History().SetEnable(true);
        TZelSon env;
        env.Root()->SetName(project->ClassName());
        TZelSonTag* history = env.Root()->CreateTag(QStringLiteral("TGR32_History"));
        history->AddInt(QStringLiteral("Enable"), 1);
        project->LoadEnvSonTags(env.Root());
    };
    toggle();
    EXPECT_FALSE(project->Modifed());

    // Building the collage is a change; the save right after it clears the mark.
    ProjectSamples::MakeCollage(*project, FFiles.path());
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));
    EXPECT_FALSE(project->Modifed());
    toggle();
    EXPECT_FALSE(project->Modifed());

    auto loaded = NewProject();
    // History is enabled before loading, so a load with history running must not mark the project
    // either.
    loaded->History().SetEnable(true);
    ASSERT_TRUE(loaded->Load(File(QStringLiteral("p.zpj"))));
    EXPECT_FALSE(loaded->Modifed());
    // project now holds the loaded one, and the toggles and the change below act on it.
    project.swap(loaded);
    toggle();
    EXPECT_FALSE(project->Modifed());

    // One change marks it; undoing is a change too (the file on disk still differs from what was saved before).
    project->ActivePage()->Layers().Items(0)->SetCaption(QStringLiteral("Renamed"));
    EXPECT_TRUE(project->Modifed());
    ASSERT_TRUE(project->Save(File(QStringLiteral("p.zpj"))));
    EXPECT_FALSE(project->Modifed());
    // Undoing the rename after the save makes the project differ from its saved file again, so it
    // is marked.
    project->History().Undo();
    EXPECT_TRUE(project->Modifed());
}
