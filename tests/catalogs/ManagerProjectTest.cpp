/*
 * Tests a recent-projects list that is kept most-recent-first and capped at a depth, and its round
 * trip through a tag-tree file. The fixture makes real project files in a temporary folder,
 * because Refresh and LoadSon drop entries whose files are gone. WriteList builds a list file by
 * hand so that odd Depth values, and their place before or after the entries, can be fed to
 * LoadSon. Loading never gives entries beyond the depth, and a failed load leaves the list empty.
 */
#include "TManagerProject.h"

#include "ManagerTestSupport.h"
#include "TZelSon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ManagerProject : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no helper builds paths under a
    // folder that was never made.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // An existing project file, so that Refresh keeps it.
    QString Project(const QString& ABaseName)
    {
        // Project("a") gives "<tmp>/a.zpj", and MakeFile writes it with one byte of content.
        const QString path = FDir.filePath(ABaseName + QStringLiteral(".zpj"));
        MakeFile(path);
        return path;
    }
    QString File(const QString& AName) const { return FDir.filePath(AName); }

    // A recent-projects file with the given "Depth" value (none when null) placed before or after the entries.
    QString WriteList(const QStringList& AOldestFirst, const QString& ADepth, bool ADepthLast = false)
    {
        TZelSon son;
        TZelSonTag* root = son.Root();
        // LoadSon only takes entries from a root with this name; OnlyItsOwnFilesAreRead shows that
        // another root name adds nothing.
        root->SetName(QStringLiteral("ManagerProject"));
        // A null ADepth writes no Depth tag at all, while an empty but non-null string would still
        // write one.
        if (!ADepth.isNull() && !ADepthLast)
            root->AddString(QStringLiteral("Depth"), ADepth);
        for (const QString& path : AOldestFirst)
            root->AddString(QStringLiteral("Project"), path);
        if (!ADepth.isNull() && ADepthLast)
            root->AddString(QStringLiteral("Depth"), ADepth);
        // Every call uses the same name, so each case in DepthFromAFileIsKeptSane overwrites the
        // previous case's file.
        const QString name = File(QStringLiteral("Projects.son"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(son.SaveTo(name));
        return name;
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(ManagerProject, KeepsTheMostRecentFirstWithinItsDepth)
{
    TManagerProject projects;
    QStringList p;
    for (int i = 1; i <= 6; ++i) {
        // These paths need not exist: AddProject keeps them without checking, and only Refresh and
        // LoadSon look at the disk.
        p.append(QStringLiteral("/home/u/Plimsor/p%1.zpj").arg(i));
        projects.AddProject(p.last());
    }
    EXPECT_EQ(projects.List(), (QStringList{p[5], p[4], p[3], p[2], p[1]})); // the sixth dropped the oldest

    // Opening one again moves it to the front under its new spelling, without a second entry.
    const QString again = p[2].toUpper();
    // The upper-cased path replaces p[2] rather than adding a sixth entry, so matching ignores
    // case and the new spelling is the one kept.
    projects.AddProject(again);
    EXPECT_EQ(projects.List(), (QStringList{again, p[5], p[4], p[3], p[1]}));

    // A null string, a string of spaces and a string of whitespace control characters are all
    // ignored, so the count stays 5.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n")})
        projects.AddProject(blank);
    EXPECT_EQ(projects.Count(), 5);

    // Shrinking the depth cuts from the oldest end: of the five entries only `again` and p[5]
    // remain.
    projects.SetDepth(2);
    EXPECT_EQ(projects.List(), (QStringList{again, p[5]}));
    // Zero is raised to MinDepth, which leaves a single entry here.
    projects.SetDepth(0);
    EXPECT_EQ(projects.Depth(), TManagerProject::MinDepth);
    EXPECT_EQ(projects.List(), QStringList{again});
    projects.SetDepth(100000);
    EXPECT_EQ(projects.Depth(), TManagerProject::MaxDepth);
}

TEST_F(ManagerProject, FileListsTheOldestFirstAndReadsBackInTheSameOrder)
{
    const QString a = Project(QStringLiteral("a")), b = Project(QStringLiteral("b")), c = Project(QStringLiteral("c"));
    TManagerProject projects;
    for (const QString& path : {a, b, c})
        projects.AddProject(path);
    // No argument and no earlier LoadSon means there is no file name to write to.
    EXPECT_FALSE(projects.SaveSon()); // nothing loaded, no name given

    const QString name = File(QStringLiteral("Config/sub/Projects.son")); // folders made on the way
    ASSERT_TRUE(projects.SaveSon(name));
    TZelSon son;
    ASSERT_TRUE(son.LoadFrom(name));
    const TZelSonTag* root = son.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("ManagerProject"));
    QStringList tags;
    // Walks the root's children in file order: Depth (the default 5) comes first, then the
    // projects oldest first, which is the reverse of List().
    for (const TZelSonTag* tag = root->FirstTag(); tag; tag = tag->Next())
        tags.append(tag->Name() + QStringLiteral("=") + tag->Value());
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Depth=5"), QStringLiteral("Project=") + a,
                                 QStringLiteral("Project=") + b, QStringLiteral("Project=") + c}));

    TManagerProject loaded;
    ASSERT_TRUE(loaded.LoadSon(name));
    // Reading reverses the order again, which restores most-recent-first.
    EXPECT_EQ(loaded.List(), (QStringList{c, b, a}));
    EXPECT_EQ(loaded.Name(), name);

    // Saving without a name writes back to the file it came from.
    const QString d = Project(QStringLiteral("d"));
    loaded.AddProject(d);
    ASSERT_TRUE(loaded.SaveSon());
    TManagerProject again;
    ASSERT_TRUE(again.LoadSon(name));
    EXPECT_EQ(again.List(), (QStringList{d, c, b, a}));
}

TEST_F(ManagerProject, ProjectsThatAreGoneAreDropped)
{
    const QString a = Project(QStringLiteral("a")), b = Project(QStringLiteral("b")), c = Project(QStringLiteral("c"));
    TManagerProject projects;
    for (const QString& path : {a, b, c})
        projects.AddProject(path);
    ASSERT_TRUE(QFile::remove(b));
    // Refresh checks each entry on disk and drops b, keeping the order of the others.
    projects.Refresh();
    EXPECT_EQ(projects.List(), (QStringList{c, a}));

    const QString name = File(QStringLiteral("Projects.son"));
    ASSERT_TRUE(projects.SaveSon(name));
    // a is removed after the save, so the file still lists it, but LoadSon drops it on reading.
    ASSERT_TRUE(QFile::remove(a));
    TManagerProject loaded;
    ASSERT_TRUE(loaded.LoadSon(name));
    EXPECT_EQ(loaded.List(), QStringList{c});
}

TEST_F(ManagerProject, OnlyItsOwnFilesAreRead)
{
    const QString a = Project(QStringLiteral("a"));
    TManagerProject projects;
    projects.AddProject(a);

    EXPECT_FALSE(projects.LoadSon(File(QStringLiteral("missing.son"))));
    EXPECT_EQ(projects.Count(), 0);

    const QString corrupt = File(QStringLiteral("corrupt.son"));
    MakeFile(corrupt, QByteArray("\x01\x02 not a tag tree", 18));
    // Added again so that the clearing by the corrupt load below can be seen.
    projects.AddProject(a);
    EXPECT_FALSE(projects.LoadSon(corrupt));
    EXPECT_EQ(projects.Count(), 0);

    // A tag tree of another kind is read (true) but contributes nothing, and is not remembered for saving.
    TZelSon other;
    other.Root()->SetName(QStringLiteral("TGR32_ZelProjectView"));
    other.Root()->AddString(QStringLiteral("Project"), a);
    const QString otherName = File(QStringLiteral("other.son"));
    ASSERT_TRUE(other.SaveTo(otherName));
    EXPECT_TRUE(projects.LoadSon(otherName));
    EXPECT_EQ(projects.Count(), 0);
    EXPECT_TRUE(projects.Name().isEmpty());
    EXPECT_FALSE(projects.SaveSon());
}

TEST_F(ManagerProject, DepthFromAFileIsKeptSane)
{
    QStringList oldestFirst;
    for (int i = 1; i <= 4; ++i)
        oldestFirst.append(Project(QStringLiteral("p%1").arg(i)));
    const struct {
        const char* Depth;
        bool Last;
        int Expected;
    } cases[] = {
        {"3", false, 3},
        {"2", true, 2}, // written after the entries, it still limits them
        {"0", false, 1},
        {"-7", false, 1},
        {"-9223372036854775808", false, 1},
        {"$FFFFFFFFFFFFFFFF", false, 1},
        {"4294967297", false, 100}, // would be 1 if cut to 32 bits before the limit
        {"1000", false, 100},
        {"abc", false, TManagerProject::DefaultDepth},
        {nullptr, false, TManagerProject::DefaultDepth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Depth ? c.Depth : "no Depth tag");
        const QString name = WriteList(oldestFirst, c.Depth ? QString::fromLatin1(c.Depth) : QString(), c.Last);
        TManagerProject projects;
        // Every case still loads successfully, including an unreadable Depth or no Depth tag,
        // which fall back to DefaultDepth.
        ASSERT_TRUE(projects.LoadSon(name));
        EXPECT_EQ(projects.Depth(), c.Expected);
        QStringList expected;
        // The newest entries, capped by the expected depth: Expected 2 gives p4 and p3, and
        // Expected 100 gives all four.
        for (int i = 3; i >= 0 && expected.size() < c.Expected; --i)
            expected.append(oldestFirst[i]);
        EXPECT_EQ(projects.List(), expected);
    }
}
