#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <shared_mutex>

// Which root lists take part in a lookup, and which folders below them are candidates.
enum TManagerFolderFlagBit : unsigned {
    mffBase = 1,       // the installation's roots (read-only data)
    mffAdvance = 2,    // the user's roots (writable; the user's additions and copies of configuration files)
    mffTemp = 4,       // the temporary roots (one per open project)
    mffRootFolder = 8, // the folder itself is a candidate
    mffSubFolder = 16, // its direct sub-folders are candidates
    mffRecursive = 32, // with mffSubFolder: sub-folders at any depth
    mffOverride = 64,  // candidates are taken whether they exist or not
};
Q_DECLARE_FLAGS(TManagerFolderFlag, TManagerFolderFlagBit)
Q_DECLARE_OPERATORS_FOR_FLAGS(TManagerFolderFlag)

// Turns relative resource names ("Image/Blank.png", "Config/Env.son") into real files and full paths back into
// relative names. Three ordered lists of roots take part, always in this order: the temporary roots, then the
// user's roots, then the installation's roots; so a project's own copy shadows the user's copy, which shadows the
// installed file. Writing goes to the user's root through mffAdvance | mffOverride, so configuration files are
// created there even when they do not exist yet.
//
// Names:
// - "\" and "/" are both separators, in names and in roots; results use the system's separator. Roots always end
//   with a separator.
// - Names are matched with their exact case first; a name that exists nowhere with its exact case is then matched
//   case-insensitively, component by component, so that resources written on a system that ignores case
//   ("image/blank.PNG") still find their files ("Image/Blank.png"). An exact match anywhere beats a case-insensitive
//   match in an earlier root; among several case-insensitive matches in one folder the first by name wins.
// - Folder listings are ordered by name (case-insensitively, then case-sensitively), so results never depend on the
//   file system. Walks at any depth (mffRecursive, FindFile) list links to folders but do not enter them, so a link
//   cycle cannot make them endless.
// - A name with a ".." component (also "..." or ".. ", which some systems read as "..") never resolves:
//   PathCollapse gives an empty string and EnumPath no candidates. Names with dots inside ("a..b.png") are ordinary.
//
// Names read from documents and other files the user did not type must go through ResolveResourceName, never
// through PathCollapse: PathCollapse hands back absolute names (the full paths of the user's own photos) unchanged,
// which is right for paths the program made but would let a document name any file on the machine.
//
// Thread safety: every method may be called from any thread. Picture-loading threads resolve names while the main
// thread adds and removes temporary roots; lookups work on a copy of the lists taken under a lock.
class TManagerFolder
{
public:
    TManagerFolder() = default;
    TManagerFolder(const TManagerFolder&) = delete;
    TManagerFolder& operator=(const TManagerFolder&) = delete;

    // The program's instance. It starts with empty lists; start-up calls SetDefaultRoots.
    static TManagerFolder& Global();

    // Empties the installation's and the user's lists and sets one root each: the "Data" folder beside the program
    // (or, installed, "../share/plimsor/Data" from the program's folder) and the user data folder (the log's
    // folder). The temporary roots are kept.
    void SetDefaultRoots();
    static QString DefaultBaseRoot();
    static QString DefaultAdvanceRoot();

    // The root lists. Setters and adders clean each root up (made absolute, system separators, one trailing
    // separator); empty entries are dropped.
    QStringList BaseFolder() const;
    QStringList AdvanceFolder() const;
    QStringList TempFolder() const;
    void SetBaseFolder(const QStringList& AFolders);
    void SetAdvanceFolder(const QStringList& AFolders);
    void SetTempFolder(const QStringList& AFolders);
    void AddBaseFolder(const QString& AFolder);
    void AddAdvanceFolder(const QString& AFolder);
    // A project view registers its temporary folder while it lives. Adding a root twice needs two removals, so
    // two views sharing a folder do not unregister each other; removing a root that is not there does nothing.
    void AddTempFolder(const QString& AFolder);
    void RemoveTempFolder(const QString& AFolder);

    // While it lives, lookups on this thread take AFolder as the only temporary root (an empty folder: none). A
    // project reads its stored names under it, so a name can never resolve into another project's folder.
    class TTempScope
    {
    public:
        explicit TTempScope(const QString& AFolder);
        TTempScope(const TTempScope&) = delete;
        TTempScope& operator=(const TTempScope&) = delete;
        ~TTempScope();

    private:
        QString FOld;
        bool FOldScoped;
    };

    // Empties AList, then, for each flagged list (temporary, user, installation) and each root R in list order,
    // with P = R + APath + separator (R itself for an empty APath): adds P when mffRootFolder is set and P exists, or
    // whenever mffOverride is set; with mffSubFolder, adds the existing sub-folders of P (direct ones, or at any depth
    // with mffRecursive, each folder before its own sub-folders), each ending with a separator.
    void EnumPath(QStringList& AList, const QString& APath, TManagerFolderFlag AFlag) const;

    // Resolves a relative name to a file: the folder part (after a drive colon, up to the last separator) gives
    // the candidate folders (EnumPath with AFlag + mffRootFolder), and the result is the first candidate holding
    // the file name. With mffOverride: the first candidate + the file name, whether it exists or not. With an empty
    // file name: the first candidate folder. When nothing fits: APath itself, with system separators (so the
    // full path of the user's own file comes back unchanged). A name with a ".." component gives "".
    QString PathCollapse(const QString& APath, TManagerFolderFlag AFlag) const;

    // The entry point for names read from documents and data files. Like PathCollapse, but the result is always
    // inside one of the flagged roots or empty: "" for an empty name, for a name with a ".." component, for an
    // absolute name (leading separator, drive letter, network path) and for a name found nowhere (without
    // mffOverride). Callers treat "" as a missing file.
    QString ResolveResourceName(const QString& AName, TManagerFolderFlag AFlag) const;

    // Makes a full path relative again: the first root (temporary with mffTemp, else user with mffAdvance, else
    // installation with mffBase, each list in order) that starts the path, compared without regard to case, is cut
    // off. Otherwise the path is returned unchanged, with system separators.
    QString PathExpand(const QString& APath, TManagerFolderFlag AFlag) const;
    // True when APath starts with one of the roots of the flagged lists (compared without regard to case).
    bool CheckPath(const QString& APath, TManagerFolderFlag AFlag) const;
    // Replaces every entry by its PathExpand form, then sorts by name and drops duplicates (compared without regard
    // to case; the first in order is kept).
    void EnumExpand(QStringList& AList, TManagerFolderFlag AFlag) const;

    // Searches every flagged root (temporary, user, installation) at any depth for a file whose name equals the
    // file name of AFileName; the first found, each root searched folder by folder in name order, wins, with an
    // exact match anywhere preferred to a case-insensitive one. When none is found AFileName is returned unchanged
    // (with system separators).
    QString FindFile(const QString& AFileName, TManagerFolderFlag AFlag) const;

    // Seeds copies: the source is ResolveResourceName(AFileName, AFlagSrc); for each root R of the lists named by
    // AFlagDst, when R + AFileName does not exist (in any case) it is created (with its folders) as a copy of the
    // source. An existing file is never overwritten. Nothing is created when the source does not exist. Names are
    // checked as by ResolveResourceName. True when every destination holds the file afterwards.
    bool Synchronization(const QString& AFileName, TManagerFolderFlag AFlagSrc, TManagerFolderFlag AFlagDst) const;

    // "\" and "/" turned into the system's separator.
    static QString NormalizeSeparators(const QString& APath);

private:
    // The roots of the flagged lists, temporary first, then the user's, then the installation's; a copy, so the
    // file system is never touched under the lock.
    QStringList Roots(TManagerFolderFlag AFlag) const;
    static QString NormalizeRoot(const QString& AFolder);
    static QStringList NormalizeRoots(const QStringList& AFolders);
    QString Collapse(const QString& APath, TManagerFolderFlag AFlag, bool& AFound) const;

    mutable std::shared_mutex FLock;
    QStringList FBase;
    QStringList FAdvance;
    QStringList FTemp;
};
