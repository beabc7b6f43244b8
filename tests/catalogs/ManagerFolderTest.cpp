/*
 * Tests for TManagerFolder, which maps relative resource names onto three ordered lists of root
 * folders: temporary, user ("advance") and installation ("base"). TManagerFolderFlag bits choose
 * which lists a call searches. The fixture makes one root of each kind inside a temporary folder.
 * The tests cover lookup order, case-insensitive fallback, refusal of names that leave the roots,
 * listing order, cutting roots off full paths, seeding user copies with Synchronization, and
 * lookups made while another thread changes the temporary roots.
 */
#include "TManagerFolder.h"

#include "ManagerTestSupport.h"
#include "TManagerProject.h"
#include "TZelLog.h"
#include "TZelSon.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Expected paths use native separators, because results come back that way whether the input used
// "/" or "\".
QString Native(const QString& APath)
{
    return QDir::toNativeSeparators(APath);
}

// The three root lists. The shadowing test shows they are searched in the order temp, then user,
// then base.
const TManagerFolderFlag AllRoots = mffTemp | mffAdvance | mffBase;

// Three roots below one temporary folder: "temp/", "user/" and "base/".
class ManagerFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        for (const char* root : {"temp", "user", "base"})
            ASSERT_TRUE(QDir().mkpath(Path(QString::fromLatin1(root))));
        // Each list is set through its own setter, so each holds exactly one root.
        FFolders.SetTempFolder({Path(QStringLiteral("temp"))});
        FFolders.SetAdvanceFolder({Path(QStringLiteral("user"))});
        FFolders.SetBaseFolder({Path(QStringLiteral("base"))});
    }

    // Path builds a native absolute path under the temporary folder. Temp, User and Base each add
    // the prefix of their root.
    QString Path(const QString& ARelative) const { return Native(FDir.path() + QStringLiteral("/") + ARelative); }
    QString Temp(const QString& ARelative = {}) const { return Path(QStringLiteral("temp/") + ARelative); }
    QString User(const QString& ARelative = {}) const { return Path(QStringLiteral("user/") + ARelative); }
    QString Base(const QString& ARelative = {}) const { return Path(QStringLiteral("base/") + ARelative); }

    // The list starts with a stale entry. Since no expected list contains it, EnumPath must
    // replace the list rather than append to it.
    QStringList Enum(const QString& APath, TManagerFolderFlag AFlag) const
    {
        QStringList list{QStringLiteral("stale entry")};
        FFolders.EnumPath(list, APath, AFlag);
        return list;
    }

    QTemporaryDir FDir;
    TManagerFolder FFolders;
};

} // namespace

// With mffOverride, the result is where the user copy would be written: the first candidate root
// plus the name, whether or not the file exists there.
TEST_F(ManagerFolder, OverrideNamesTheUserCopyEvenWhenItDoesNotExist)
{
    MakeFile(Base(QStringLiteral("Config/Env.son")));
    for (const QString& name : {QStringLiteral("Config/Env.son"), QStringLiteral("Config\\Env.son")}) {
        EXPECT_EQ(FFolders.PathCollapse(name, mffAdvance | mffOverride), User(QStringLiteral("Config/Env.son")));
        // The first candidate wins even when only a later root has the file.
        EXPECT_EQ(FFolders.PathCollapse(name, mffAdvance | mffBase | mffOverride),
                  User(QStringLiteral("Config/Env.son")));
    }
    // A folder name (empty file name) gives the folder.
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Frame/User/"), mffAdvance | mffOverride),
              User(QStringLiteral("Frame/User/")));
    // A user copy spelt in another case is the file to write over, not a sibling of it.
    MakeFile(User(QStringLiteral("config/ENV.son")));
    // An existing user copy in another case is returned as it is spelt on disk.
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Config/Env.son"), mffAdvance | mffOverride),
              User(QStringLiteral("config/ENV.son")));
}

// Without override, a name found in no searched root comes back unchanged apart from its
// separators.
TEST_F(ManagerFolder, NameFoundNowhereComesBackAsItIs)
{
    MakeFile(Base(QStringLiteral("Config/Env.son")));
    const QString ownPhoto = Path(QStringLiteral("Photos/IMG_0001.jpg"));
    MakeFile(ownPhoto);
    // mffRootFolder alone selects no root list, and mffAdvance alone searches only the user root,
    // which is empty. In both cases Config/Env.son, which exists only in base, is not found.
    const struct {
        QString Name;
        TManagerFolderFlag Flag;
        QString Expected;
    } cases[] = {
        {QStringLiteral("Image/Missing.png"), AllRoots, Native(QStringLiteral("Image/Missing.png"))},
        {QStringLiteral("Image\\Missing.png"), AllRoots, Native(QStringLiteral("Image/Missing.png"))},
        // The full path of the user's own photo is not below any root: it stays as it is.
        {ownPhoto, AllRoots, ownPhoto},
        // No root list flagged: nothing is searched.
        {QStringLiteral("Config/Env.son"), mffRootFolder, Native(QStringLiteral("Config/Env.son"))},
        {QStringLiteral("Config/Env.son"), mffAdvance, Native(QStringLiteral("Config/Env.son"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(FFolders.PathCollapse(c.Name, c.Flag), c.Expected);
    }
    // Names read from documents never come back unresolved: a missing resource is a missing file.
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("Image/Missing.png"), AllRoots), QString());
    // Unlike PathCollapse, ResolveResourceName gives an empty string for a name it cannot find.
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("Config/Env.son"), AllRoots),
              Base(QStringLiteral("Config/Env.son")));
}

// The same name exists in all three roots, so each flag set returns the first root, in temp, user,
// base order, that it includes.
TEST_F(ManagerFolder, TemporaryRootsShadowTheUsersWhichShadowTheInstallation)
{
    const QString name = QStringLiteral("Image/Blank.png");
    MakeFile(Temp(name));
    MakeFile(User(name));
    MakeFile(Base(name));
    EXPECT_EQ(FFolders.PathCollapse(name, AllRoots), Temp(name));
    EXPECT_EQ(FFolders.PathCollapse(name, mffAdvance | mffBase), User(name));
    EXPECT_EQ(FFolders.PathCollapse(name, mffBase), Base(name));

    // Removing the temp root, and then deleting the user file, lets the next root show through.
    FFolders.RemoveTempFolder(Path(QStringLiteral("temp")));
    EXPECT_EQ(FFolders.PathCollapse(name, AllRoots), User(name));
    ASSERT_TRUE(QFile::remove(User(name)));
    EXPECT_EQ(FFolders.PathCollapse(name, AllRoots), Base(name));

    // Within one list, roots are searched in list order.
    FFolders.AddBaseFolder(Path(QStringLiteral("base2")));
    // base2 is appended after base. Base still wins for a name both hold, and base2 answers only
    // names that base lacks.
    MakeFile(Path(QStringLiteral("base2/Image/Blank.png")));
    MakeFile(Path(QStringLiteral("base2/Image/Only2.png")));
    EXPECT_EQ(FFolders.PathCollapse(name, mffBase), Base(name));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Image/Only2.png"), mffBase),
              Path(QStringLiteral("base2/Image/Only2.png")));
}

// Matching in another case is a fallback, used only when no searched root has the exact spelling.
TEST_F(ManagerFolder, NamesInAnotherCaseAreFoundWhenNoExactOneExists)
{
    MakeFile(Base(QStringLiteral("Image/Blank.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("image/blank.PNG"), AllRoots),
              Base(QStringLiteral("Image/Blank.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("IMAGE\\BLANK.PNG"), AllRoots),
              Base(QStringLiteral("Image/Blank.png")));

    // An exact match in a later root beats a case-insensitive one in an earlier root...
    MakeFile(Temp(QStringLiteral("image/BLANK.png")));
    // Temp now holds image/BLANK.png. For "Image/Blank.png", the exact file in base beats the
    // other-case file in the earlier temp root. The temp file is itself the exact match for its
    // own spelling.
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Image/Blank.png"), AllRoots),
              Base(QStringLiteral("Image/Blank.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("image/BLANK.png"), AllRoots),
              Temp(QStringLiteral("image/BLANK.png")));
    // ...and without any exact match the root order decides.
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("IMAGE/blank.png"), AllRoots),
              Temp(QStringLiteral("image/BLANK.png")));

    // Several spellings in one folder: the exact one, otherwise the first by name.
    MakeFile(Base(QStringLiteral("Mask/a.png")));
    // Both spellings exist side by side in one folder. "mask/a.PNG" matches neither exactly and
    // gets A.png, which comes first in that name order.
    MakeFile(Base(QStringLiteral("Mask/A.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Mask/a.png"), mffBase), Base(QStringLiteral("Mask/a.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("Mask/A.png"), mffBase), Base(QStringLiteral("Mask/A.png")));
    EXPECT_EQ(FFolders.PathCollapse(QStringLiteral("mask/a.PNG"), mffBase), Base(QStringLiteral("Mask/A.png")));

    // Folders too.
    EXPECT_EQ(Enum(QStringLiteral("MASK"), mffBase | mffRootFolder), QStringList{Base(QStringLiteral("Mask/"))});
}

// Names taken from documents may resolve only below a root. Both ResolveResourceName and
// PathCollapse return empty for any name that would leave one.
TEST_F(ManagerFolder, DocumentNamesNeverLeaveTheRoots)
{
    // A file right beside the roots: "base/../secret.txt" exists.
    const QString secret = Path(QStringLiteral("secret.txt"));
    // The secret file sits beside the roots, so an escaping name would reach a real file.
    MakeFile(secret);
    MakeFile(Base(QStringLiteral("Image/Blank.png")));
    MakeFile(Base(QStringLiteral("Image/a..b.png")));
    MakeFile(Base(QStringLiteral("..hidden/x.png")));

    // Four flag sets: plain lookup, recursive subfolder search, override to the user root, and all
    // roots with override. Every escaping name must give an empty result under each of them.
    const TManagerFolderFlag flags[] = {mffBase, mffBase | mffSubFolder | mffRecursive, mffAdvance | mffOverride,
                                        AllRoots | mffOverride};
    // Parent references: no form resolves them.
    const QString escaping[] = {
        QStringLiteral("../secret.txt"),
        QStringLiteral("..\\secret.txt"),
        QStringLiteral("Image/../../secret.txt"),
        QStringLiteral("Image\\..\\..\\secret.txt"),
        QStringLiteral(".."),
        QStringLiteral("Image/.."),
        QStringLiteral("Image/../"),
        QStringLiteral("Image/... /x.png"),
        QStringLiteral("Image/.. /../secret.txt"),
    };
    // The list includes ".." as a whole name, as a final part with or without a trailing
    // separator, and components differing from ".." only by trailing dots or spaces.
    for (const TManagerFolderFlag flag : flags) {
        for (const QString& name : escaping) {
            SCOPED_TRACE(name.toStdString() + " flag " + std::to_string(flag.toInt()));
            EXPECT_EQ(FFolders.ResolveResourceName(name, flag), QString());
            EXPECT_EQ(FFolders.PathCollapse(name, flag), QString());
        }
    }
    // EnumPath refuses the same names and gives an empty list, even with override.
    EXPECT_EQ(Enum(QStringLiteral("Image/.."), mffBase | mffRootFolder | mffOverride), QStringList());

    // Absolute names: documents may not name them; the program's own full paths still come back unchanged.
    const QString absolute[] = {
        secret,
        QStringLiteral("/etc/passwd"),
        QStringLiteral("\\etc\\passwd"),
        QStringLiteral("\\\\server\\share\\x.png"),
        QStringLiteral("//server/share/x.png"),
        QStringLiteral("C:\\Windows\\win.ini"),
        QStringLiteral("c:/Windows/win.ini"),
        QStringLiteral("C:secret.txt"),
    };
    // The absolute forms are a Unix root, a backslash root, UNC paths with either separator, a
    // drive with either separator, and a drive-relative name.
    for (const TManagerFolderFlag flag : flags) {
        for (const QString& name : absolute) {
            SCOPED_TRACE(name.toStdString() + " flag " + std::to_string(flag.toInt()));
            EXPECT_EQ(FFolders.ResolveResourceName(name, flag), QString());
        }
    }
    EXPECT_EQ(FFolders.PathCollapse(secret, AllRoots), secret);
    // An empty name resolves to nothing, even with override.
    EXPECT_EQ(FFolders.ResolveResourceName(QString(), AllRoots | mffOverride), QString());

    // Dots inside names are not parent references.
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("Image/./Blank.png"), mffBase),
              Base(QStringLiteral("Image/Blank.png")));
    // "a..b" and "..hidden" contain two dots but are not ".." components. A "." component is
    // simply dropped.
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("Image/a..b.png"), mffBase),
              Base(QStringLiteral("Image/a..b.png")));
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("..hidden\\x.png"), mffBase),
              Base(QStringLiteral("..hidden/x.png")));
    // Override accepts a name that does not yet exist and returns its place in the user root.
    EXPECT_EQ(FFolders.ResolveResourceName(QStringLiteral("Config/New.son"), mffAdvance | mffOverride),
              User(QStringLiteral("Config/New.son")));
}

// Listings go root by root, user before base. Within a root, each folder comes before its
// subfolders, ordered by name ignoring case, with "A" ahead of "a". The link "loop" is listed but
// not entered, so the recursion stops.
TEST_F(ManagerFolder, ListingsFollowNameOrder)
{
    for (const char* folder : {"Frame/b", "Frame/C", "Frame/A/z", "Frame/a", "Frame/A/y"})
        ASSERT_TRUE(QDir().mkpath(Base(QString::fromLatin1(folder))));
    ASSERT_TRUE(QDir().mkpath(User(QStringLiteral("Frame/m"))));
    // A link back up the tree is listed but not entered.
    ASSERT_TRUE(QFile::link(Base(QStringLiteral("Frame")), Base(QStringLiteral("Frame/loop"))));

    const TManagerFolderFlag both = mffAdvance | mffBase;
    // mffRootFolder adds the folder itself, mffSubFolder its direct subfolders, and mffRecursive
    // their subfolders in turn. Every entry ends with a separator.
    EXPECT_EQ(Enum(QStringLiteral("Frame"), both | mffRootFolder | mffSubFolder | mffRecursive),
              (QStringList{User(QStringLiteral("Frame/")), User(QStringLiteral("Frame/m/")),
                           Base(QStringLiteral("Frame/")), Base(QStringLiteral("Frame/A/")),
                           Base(QStringLiteral("Frame/A/y/")), Base(QStringLiteral("Frame/A/z/")),
                           Base(QStringLiteral("Frame/a/")), Base(QStringLiteral("Frame/b/")),
                           Base(QStringLiteral("Frame/C/")), Base(QStringLiteral("Frame/loop/"))}));
    // Without mffRootFolder and mffRecursive, only the direct subfolders in base are listed.
    EXPECT_EQ(Enum(QStringLiteral("Frame\\"), mffBase | mffSubFolder),
              (QStringList{Base(QStringLiteral("Frame/A/")), Base(QStringLiteral("Frame/a/")),
                           Base(QStringLiteral("Frame/b/")), Base(QStringLiteral("Frame/C/")),
                           Base(QStringLiteral("Frame/loop/"))}));
    // Missing folders are candidates only with mffOverride (alone it is enough).
    EXPECT_EQ(Enum(QStringLiteral("Missing"), AllRoots | mffRootFolder | mffSubFolder), QStringList());
    // With mffOverride, a missing folder is returned at its place in the first root, even without
    // mffRootFolder.
    EXPECT_EQ(Enum(QStringLiteral("Missing"), mffTemp | mffOverride), QStringList{Temp(QStringLiteral("Missing/"))});
    // An empty name with mffRootFolder lists the root itself.
    EXPECT_EQ(Enum(QString(), mffAdvance | mffRootFolder), QStringList{User()});

    // FindFile walks folder by folder in the same order; an exact name anywhere beats another case earlier.
    MakeFile(Base(QStringLiteral("Frame/b/x.png")));
    MakeFile(Base(QStringLiteral("Frame/A/z/x.png")));
    MakeFile(User(QStringLiteral("Frame/m/X.PNG")));
    // FindFile keeps only the file name and searches the folders of the given roots in listing
    // order. Base Frame/A/z is reached before Frame/b, so its exact x.png wins, and the other-case
    // user file loses. With no exact match anywhere, the first other-case file in that order is
    // returned. A name found nowhere comes back with native separators.
    EXPECT_EQ(FFolders.FindFile(QStringLiteral("Old/Place/x.png"), both), Base(QStringLiteral("Frame/A/z/x.png")));
    EXPECT_EQ(FFolders.FindFile(QStringLiteral("X.PNG"), both), User(QStringLiteral("Frame/m/X.PNG")));
    EXPECT_EQ(FFolders.FindFile(QStringLiteral("x.Png"), both), User(QStringLiteral("Frame/m/X.PNG")));
    EXPECT_EQ(FFolders.FindFile(QStringLiteral("Old\\nothing.png"), both), Native(QStringLiteral("Old/nothing.png")));
}

// PathExpand turns a full path into a relative one by cutting the first flagged root that prefixes
// it, comparing case-insensitively. A path under none of the flagged roots comes back unchanged.
TEST_F(ManagerFolder, ExpandCutsTheFirstMatchingRoot)
{
    const QString file = User(QStringLiteral("Frame/A/x.png"));
    EXPECT_EQ(FFolders.PathExpand(file, mffAdvance), Native(QStringLiteral("Frame/A/x.png")));
    EXPECT_EQ(FFolders.PathExpand(QString(file).replace(u'/', u'\\'), mffAdvance),
              Native(QStringLiteral("Frame/A/x.png")));
    // Only the root is compared without case. The remaining part keeps the case of the input.
    EXPECT_EQ(FFolders.PathExpand(file.toUpper(), mffAdvance), Native(QStringLiteral("FRAME/A/X.PNG")));
    EXPECT_EQ(FFolders.PathExpand(file, mffBase | mffTemp), file);
    // Only the leading root is cut; the same text further in is part of the name.
    const QString nested = Base(QStringLiteral("copy")) + Base(QStringLiteral("x.png"));
    // Only the leading copy of the base root is cut.
    EXPECT_EQ(FFolders.PathExpand(nested, mffBase), Native(QStringLiteral("copy")) + Base(QStringLiteral("x.png")));

    // A temporary root inside the user's root is tried first.
    FFolders.SetTempFolder({User(QStringLiteral("Projects/One"))});
    const QString unpacked = User(QStringLiteral("Projects/One/p.png"));
    // The temp root lies inside the user root and is tried first, giving "p.png". With the user
    // root alone, the longer relative path remains.
    EXPECT_EQ(FFolders.PathExpand(unpacked, mffTemp | mffAdvance), QStringLiteral("p.png"));
    EXPECT_EQ(FFolders.PathExpand(unpacked, mffAdvance), Native(QStringLiteral("Projects/One/p.png")));

    // CheckPath tells whether a path lies under a flagged root, ignoring case. user2 shares the
    // text "user" with a root but is not inside it.
    EXPECT_TRUE(FFolders.CheckPath(file, mffAdvance));
    EXPECT_TRUE(FFolders.CheckPath(file.toUpper(), mffAdvance));
    EXPECT_FALSE(FFolders.CheckPath(file, mffBase | mffTemp));
    EXPECT_FALSE(FFolders.CheckPath(Path(QStringLiteral("user2/x.png")), AllRoots)); // a sibling, not inside

    for (const char* folder : {"Frame/Modern", "Frame/Classic"})
        ASSERT_TRUE(QDir().mkpath(Base(QString::fromLatin1(folder))));
    for (const char* folder : {"Frame/Mine", "Frame/classic"})
        ASSERT_TRUE(QDir().mkpath(User(QString::fromLatin1(folder))));
    // EnumPath followed by EnumExpand gives the relative subfolder names across roots, sorted by
    // name. The user's "classic" and the base "Classic" merge into one entry, spelt "Classic".
    QStringList groups;
    FFolders.EnumPath(groups, QStringLiteral("Frame"), mffAdvance | mffBase | mffSubFolder);
    FFolders.EnumExpand(groups, mffAdvance | mffBase);
    EXPECT_EQ(groups, (QStringList{Native(QStringLiteral("Frame/Classic/")), Native(QStringLiteral("Frame/Mine/")),
                                   Native(QStringLiteral("Frame/Modern/"))}));
}

// Synchronization copies a file from the source roots into each target root that lacks it.
TEST_F(ManagerFolder, SynchronizationNeverOverwritesTheUsersCopies)
{
    const QString env = QStringLiteral("Config/Env.son");
    MakeFile(Base(env), "installed");
    EXPECT_TRUE(FFolders.Synchronization(env, mffBase, mffAdvance | mffTemp));
    EXPECT_EQ(ReadFile(User(env)), "installed");
    EXPECT_EQ(ReadFile(Temp(env)), "installed");

    // Base has a newer file, but the user copy already exists, so it is kept.
    MakeFile(Base(env), "newer");
    MakeFile(User(env), "mine");
    EXPECT_TRUE(FFolders.Synchronization(env, mffBase, mffAdvance));
    EXPECT_EQ(ReadFile(User(env)), "mine");

    // A copy spelt in another case is the user's copy too.
    MakeFile(Base(QStringLiteral("Language/RU/Preset.son")), "installed");
    MakeFile(User(QStringLiteral("language/ru/preset.SON")), "mine");
    // The other-case user copy counts as present. No second file is made, and no "Language" folder
    // is created beside "language".
    EXPECT_TRUE(FFolders.Synchronization(QStringLiteral("Language\\RU\\Preset.son"), mffBase, mffAdvance));
    EXPECT_EQ(ReadFile(User(QStringLiteral("language/ru/preset.SON"))), "mine");
    EXPECT_EQ(QDir(User(QStringLiteral("language/ru"))).entryList(QDir::Files),
              QStringList{QStringLiteral("preset.SON")});
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("Language"))));

    // No source: nothing is made, in particular no empty file that would later load as a broken one.
    EXPECT_FALSE(FFolders.Synchronization(QStringLiteral("Config/None.son"), mffBase, mffAdvance));
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("Config/None.son"))));

    // Names are checked as document names are.
    MakeFile(Path(QStringLiteral("secret.txt")));
    // A relative escape and a full path are refused, so nothing lands in the user root.
    EXPECT_FALSE(FFolders.Synchronization(QStringLiteral("../secret.txt"), mffBase, mffAdvance));
    EXPECT_FALSE(FFolders.Synchronization(Path(QStringLiteral("secret.txt")), mffBase, mffAdvance));
    EXPECT_EQ(QDir(User()).entryList(QDir::Files), QStringList());
}

// One thread keeps adding, removing and replacing temporary roots while this thread resolves,
// expands and lists. Each resolve must give the base file or one of the four project copies, and
// expanding the base path must always cut the base root.
TEST_F(ManagerFolder, ResolvesWhileTemporaryRootsComeAndGo)
{
    const QString name = QStringLiteral("Image/Blank.png");
    MakeFile(Base(name));
    QStringList allowed{Base(name)};
    QStringList temps;
    for (int i = 0; i < 4; ++i) {
        temps.append(Path(QStringLiteral("project%1").arg(i)));
        MakeFile(temps.last() + QStringLiteral("/") + name);
        allowed.append(Native(temps.last() + QStringLiteral("/") + name));
    }
    // The run starts with no temporary roots, so early lookups find the base file.
    FFolders.SetTempFolder({});

    // done is written by the worker and read by this loop, hence atomic.
    std::atomic<bool> done{false};
    std::thread views([&] {
        for (int round = 0; round < 300; ++round) {
            for (const QString& temp : temps)
                FFolders.AddTempFolder(temp);
            for (const QString& temp : temps)
                FFolders.RemoveTempFolder(temp);
            FFolders.SetTempFolder({temps[round % 4]});
            FFolders.SetTempFolder({});
        }
        done = true;
    });
    int lookups = 0;
    int wrong = 0;
    do {
        const QString found = FFolders.ResolveResourceName(name, AllRoots);
        if (!allowed.contains(found))
            ++wrong;
        if (FFolders.PathExpand(Base(name), mffBase) != Native(name))
            ++wrong;
        QStringList folders;
        // The listing result is not checked. The call only runs EnumPath while the roots change.
        FFolders.EnumPath(folders, QStringLiteral("Image"), mffTemp | mffRootFolder);
        ++lookups;
    } while (!done);
    views.join();
    EXPECT_EQ(wrong, 0) << "of " << lookups << " lookups";
    // The worker's last step empties the temp list.
    EXPECT_EQ(FFolders.TempFolder(), QStringList());
}

// Root spellings are normalised: native separators, repeated trailing separators reduced to one,
// and blank or empty entries dropped. SetDefaultRoots replaces base with Data beside the
// application and user with the default log folder, but keeps the temporary roots. Global returns
// one shared instance.
TEST(ManagerFolderRoots, DefaultRootsAndRootSpelling)
{
    QTemporaryDir dir;
    TManagerFolder folders;
    folders.AddTempFolder(dir.path() + QStringLiteral("/project"));
    folders.SetBaseFolder({dir.path() + QStringLiteral("\\data\\\\"), QStringLiteral("  "), QString()});
    EXPECT_EQ(folders.BaseFolder(), QStringList{Native(dir.path() + QStringLiteral("/data/"))});

    folders.AddAdvanceFolder(dir.path());
    folders.SetDefaultRoots();
    EXPECT_EQ(folders.BaseFolder(),
              QStringList{Native(QCoreApplication::applicationDirPath() + QStringLiteral("/Data/"))});
    EXPECT_EQ(folders.AdvanceFolder(), QStringList{Native(TZelLog::DefaultFolder() + QStringLiteral("/"))});
    EXPECT_EQ(folders.TempFolder(), QStringList{Native(dir.path() + QStringLiteral("/project/"))});
    EXPECT_EQ(&TManagerFolder::Global(), &TManagerFolder::Global());
}

// The installed configuration files seed an empty user folder and read back as the program expects.
TEST(ManagerFolderData, InstalledConfigurationSeedsTheUserFolder)
{
    // An empty user folder is seeded from the Data folder beside the test binary.
    QTemporaryDir user;
    TManagerFolder folders;
    folders.SetBaseFolder({BinDir() + QStringLiteral("/Data")});
    folders.SetAdvanceFolder({user.path()});
    for (const QString& name : {QStringLiteral("Config/Env.son"), QStringLiteral("Config/Projects.son")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(folders.Synchronization(name, mffBase, mffAdvance));
        // Searching user before base finds the copy in the user root, which shows Synchronization
        // wrote it there.
        EXPECT_TRUE(folders.CheckPath(folders.PathCollapse(name, mffAdvance | mffBase), mffAdvance));
    }

    TZelSon env;
    // mffOverride names the user copy, and the Synchronization call above has just created it.
    ASSERT_TRUE(env.LoadFrom(folders.PathCollapse(QStringLiteral("Config/Env.son"), mffAdvance | mffOverride)));
    const TZelSonTag* root = env.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("TGR32_ZelProjectView"));
    QStringList names;
    // Top-level tags are collected in file order.
    for (const TZelSonTag* tag = root->FirstTag(); tag; tag = tag->Next())
        names.append(tag->Name());
    // The transform tools' sections first, in the order the program writes them.
    EXPECT_EQ(names, (QStringList{QStringLiteral("TGR32_TransformSelect"), QStringLiteral("TGR32_TransformLayer"),
                                  QStringLiteral("TGR32_TransformGroupLayer"), QStringLiteral("TGR32_TransformShape"),
                                  QStringLiteral("TGR32_History"), QStringLiteral("SelectedLayer"),
                                  QStringLiteral("DesignQuality"), QStringLiteral("DesignedResampler"),
                                  QStringLiteral("DesignedPixelAccess"), QStringLiteral("DesignedKernel"),
                                  QStringLiteral("ReleaseResampler"), QStringLiteral("ReleasePixelAccess"),
                                  QStringLiteral("ReleaseKernel"), QStringLiteral("LayerAlphaHit"),
                                  QStringLiteral("LayerAlphaHitSize"), QStringLiteral("LayerPictureAutoCrop")}));
    const TZelSonTag* history = root->FindTag(QStringLiteral("TGR32_History"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->FindValue(QStringLiteral("Enable")), QStringLiteral("1"));
    EXPECT_EQ(history->FindValue(QStringLiteral("Depth")), QStringLiteral("100"));
    EXPECT_EQ(root->FindValue(QStringLiteral("DesignQuality")), QStringLiteral("60"));

    // A fresh projects file loads with the default depth and no projects.
    TManagerProject projects;
    EXPECT_TRUE(projects.LoadSon(folders.PathCollapse(QStringLiteral("Config/Projects.son"), mffAdvance)));
    EXPECT_EQ(projects.Depth(), TManagerProject::DefaultDepth);
    EXPECT_EQ(projects.Count(), 0);
}
