#include "TManagerFolder.h"

#include "TZelFile.h"
#include "TZelLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

const QChar Sep = QDir::separator();

// Name order of every listing: case-insensitive first, so that the order is the same on every file system, then
// case-sensitive, so that names differing only in case still come in a fixed order.
bool NameLess(const QString& A, const QString& B)
{
    const int ci = A.compare(B, Qt::CaseInsensitive);
    return ci != 0 ? ci < 0 : A < B;
}

// A component made of dots and blanks only, with at least two dots, names the parent folder: "..", and on
// systems that drop trailing dots and blanks also "...", ".. " and the like.
bool IsParentRef(const QString& AComponent)
{
    int dots = 0;
    for (const QChar c : AComponent) {
        if (c == u'.')
            ++dots;
        else if (c != u' ')
            return false;
    }
    return dots >= 2;
}

bool IsSeparator(QChar AChar)
{
    return AChar == u'/' || AChar == u'\\';
}

bool HasDrive(const QString& APath)
{
    return APath.size() >= 2 && APath[1] == u':' && APath[0].isLetter() && APath[0].unicode() < 128;
}

// Rooted anywhere but in a resource root: "/x", "\x", "\\server\share\x", "C:\x" and the drive-relative "C:x".
bool IsAbsoluteName(const QString& AName)
{
    return (!AName.isEmpty() && IsSeparator(AName[0])) || HasDrive(AName);
}

// The components of a relative folder name; empty and "." components are dropped. False when one of them names
// the parent folder.
bool SplitFolder(const QString& AFolder, QStringList& AParts)
{
    AParts.clear();
    QString part;
    const auto flush = [&]() {
        if (IsParentRef(part))
            return false;
        if (!part.isEmpty() && part != QLatin1String("."))
            AParts.append(part);
        part.clear();
        return true;
    };
    for (const QChar c : AFolder) {
        if (!IsSeparator(c))
            part.append(c);
        else if (!flush())
            return false;
    }
    return flush();
}

// A name split into its folder components and its file name (the text after the last separator, possibly empty).
// With ASkipDrive a leading drive ("C:") is not part of the folder.
bool SplitName(const QString& AName, bool ASkipDrive, QStringList& AParts, QString& AFile)
{
    QString rest = AName;
    if (ASkipDrive && HasDrive(rest))
        rest = rest.mid(2);
    qsizetype cut = rest.size() - 1;
    while (cut >= 0 && !IsSeparator(rest[cut]))
        --cut;
    AFile = rest.mid(cut + 1);
    return !IsParentRef(AFile) && SplitFolder(rest.left(cut + 1), AParts);
}

QStringList Listing(const QString& AFolder, QDir::Filters AKind)
{
    QStringList names =
        QDir(AFolder).entryList(AKind | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

// The entry of AFolder (ending with a separator) called AName, of the wanted kind: the exact name when it exists;
// otherwise, with ACaseInsensitive, the first entry in name order equal to it ignoring case. Empty when none.
QString MatchEntry(const QString& AFolder, const QString& AName, bool AWantFolder, bool ACaseInsensitive)
{
    const QFileInfo info(AFolder + AName);
    if (info.exists() && info.isDir() == AWantFolder)
        return AName;
    if (!ACaseInsensitive)
        return {};
    const QStringList names = Listing(AFolder, AWantFolder ? QDir::Dirs : QDir::Files);
    for (const QString& name : names) {
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

// ARoot followed by the folder components, each matched as MatchEntry does, ending with a separator. Components
// past the first one not found are appended as given; AExists tells whether the whole folder was found.
QString ResolveFolder(const QString& ARoot, const QStringList& AParts, bool ACaseInsensitive, bool& AExists)
{
    QString path = ARoot;
    AExists = TZelFile::ExistFolder(ARoot);
    for (const QString& part : AParts) {
        if (AExists) {
            const QString match = MatchEntry(path, part, true, ACaseInsensitive);
            if (!match.isEmpty()) {
                path += match + Sep;
                continue;
            }
            AExists = false;
        }
        path += part + Sep;
    }
    return path;
}

// The sub-folders of AFolder in name order, each before its own sub-folders when ARecursive. Links to folders are
// listed but not entered, so a link cycle cannot make the walk endless.
void AddSubFolders(QStringList& AList, const QString& AFolder, bool ARecursive)
{
    const QStringList names = Listing(AFolder, QDir::Dirs);
    for (const QString& name : names) {
        const QString sub = AFolder + name + Sep;
        AList.append(sub);
        if (ARecursive && !QFileInfo(AFolder + name).isSymLink())
            AddSubFolders(AList, sub, true);
    }
}

QStringList Candidates(const QStringList& ARoots, const QStringList& AParts, TManagerFolderFlag AFlag,
                       bool ACaseInsensitive)
{
    QStringList list;
    for (const QString& root : ARoots) {
        bool exists = false;
        const QString folder = ResolveFolder(root, AParts, ACaseInsensitive, exists);
        if ((AFlag.testFlag(mffRootFolder) && exists) || AFlag.testFlag(mffOverride))
            list.append(folder);
        if (AFlag.testFlag(mffSubFolder) && exists)
            AddSubFolders(list, folder, AFlag.testFlag(mffRecursive));
    }
    return list;
}

// Depth-first search of AFolder for a file called AName; the first exact match ends the search, the first
// case-insensitive one is remembered in ACaseMatch.
bool SearchTree(const QString& AFolder, const QString& AName, QString& AFound, QString& ACaseMatch)
{
    const QStringList files = TZelFile::GetFiles(AFolder);
    for (const QString& file : files) {
        if (file == AName) {
            AFound = AFolder + file;
            return true;
        }
        if (ACaseMatch.isEmpty() && file.compare(AName, Qt::CaseInsensitive) == 0)
            ACaseMatch = AFolder + file;
    }
    const QStringList folders = Listing(AFolder, QDir::Dirs);
    for (const QString& folder : folders) {
        if (QFileInfo(AFolder + folder).isSymLink())
            continue;
        if (SearchTree(AFolder + folder + Sep, AName, AFound, ACaseMatch))
            return true;
    }
    return false;
}

} // namespace

TManagerFolder& TManagerFolder::Global()
{
    static TManagerFolder instance;
    return instance;
}

QString TManagerFolder::DefaultBaseRoot()
{
    // The build folder keeps "Data" beside the programs; an installation puts the programs in "bin" and the data in
    // "share/plimsor/Data" of the same prefix.
    const QString programs = QCoreApplication::applicationDirPath();
    const QString beside = programs + QStringLiteral("/Data/");
    const QString installed = programs + QStringLiteral("/../share/plimsor/Data/");
    if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir())
        return NormalizeRoot(installed);
    return NormalizeRoot(beside);
}

QString TManagerFolder::DefaultAdvanceRoot()
{
    return NormalizeRoot(TZelLog::DefaultFolder());
}

void TManagerFolder::SetDefaultRoots()
{
    const QString base = DefaultBaseRoot();
    const QString advance = DefaultAdvanceRoot();
    std::unique_lock lock(FLock);
    FBase = QStringList{base};
    FAdvance = QStringList{advance};
}

QString TManagerFolder::NormalizeSeparators(const QString& APath)
{
    QString path = APath;
    for (QChar& c : path) {
        if (IsSeparator(c))
            c = Sep;
    }
    return path;
}

QString TManagerFolder::NormalizeRoot(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty())
        return {};
    QString path = AFolder;
    path.replace(u'\\', u'/');
    path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!path.endsWith(Sep))
        path += Sep;
    return path;
}

QStringList TManagerFolder::NormalizeRoots(const QStringList& AFolders)
{
    QStringList roots;
    for (const QString& folder : AFolders) {
        const QString root = NormalizeRoot(folder);
        if (!root.isEmpty())
            roots.append(root);
    }
    return roots;
}

QStringList TManagerFolder::BaseFolder() const
{
    std::shared_lock lock(FLock);
    return FBase;
}

QStringList TManagerFolder::AdvanceFolder() const
{
    std::shared_lock lock(FLock);
    return FAdvance;
}

QStringList TManagerFolder::TempFolder() const
{
    std::shared_lock lock(FLock);
    return FTemp;
}

void TManagerFolder::SetBaseFolder(const QStringList& AFolders)
{
    const QStringList roots = NormalizeRoots(AFolders);
    std::unique_lock lock(FLock);
    FBase = roots;
}

void TManagerFolder::SetAdvanceFolder(const QStringList& AFolders)
{
    const QStringList roots = NormalizeRoots(AFolders);
    std::unique_lock lock(FLock);
    FAdvance = roots;
}

void TManagerFolder::SetTempFolder(const QStringList& AFolders)
{
    const QStringList roots = NormalizeRoots(AFolders);
    std::unique_lock lock(FLock);
    FTemp = roots;
}

void TManagerFolder::AddBaseFolder(const QString& AFolder)
{
    const QString root = NormalizeRoot(AFolder);
    if (root.isEmpty())
        return;
    std::unique_lock lock(FLock);
    FBase.append(root);
}

void TManagerFolder::AddAdvanceFolder(const QString& AFolder)
{
    const QString root = NormalizeRoot(AFolder);
    if (root.isEmpty())
        return;
    std::unique_lock lock(FLock);
    FAdvance.append(root);
}

void TManagerFolder::AddTempFolder(const QString& AFolder)
{
    const QString root = NormalizeRoot(AFolder);
    if (root.isEmpty())
        return;
    std::unique_lock lock(FLock);
    FTemp.append(root);
}

void TManagerFolder::RemoveTempFolder(const QString& AFolder)
{
    const QString root = NormalizeRoot(AFolder);
    std::unique_lock lock(FLock);
    const qsizetype index = FTemp.lastIndexOf(root);
    if (index >= 0)
        FTemp.removeAt(index);
}

namespace {
// The temporary root of the project whose names this thread resolves now (see TTempScope); empty otherwise.
thread_local QString GScopedTemp;
thread_local bool GTempScoped = false;
} // namespace

TManagerFolder::TTempScope::TTempScope(const QString& AFolder) : FOld(GScopedTemp), FOldScoped(GTempScoped)
{
    GScopedTemp = NormalizeRoot(AFolder);
    GTempScoped = true;
}

TManagerFolder::TTempScope::~TTempScope()
{
    GScopedTemp = FOld;
    GTempScoped = FOldScoped;
}

QStringList TManagerFolder::Roots(TManagerFolderFlag AFlag) const
{
    QStringList roots;
    std::shared_lock lock(FLock);
    if (AFlag.testFlag(mffTemp) && GTempScoped) {
        if (!GScopedTemp.isEmpty())
            roots += GScopedTemp;
    } else if (AFlag.testFlag(mffTemp))
        roots += FTemp;
    if (AFlag.testFlag(mffAdvance))
        roots += FAdvance;
    if (AFlag.testFlag(mffBase))
        roots += FBase;
    return roots;
}

void TManagerFolder::EnumPath(QStringList& AList, const QString& APath, TManagerFolderFlag AFlag) const
{
    AList.clear();
    QStringList parts;
    if (!SplitFolder(APath, parts))
        return;
    AList = Candidates(Roots(AFlag), parts, AFlag, true);
}

QString TManagerFolder::Collapse(const QString& APath, TManagerFolderFlag AFlag, bool& AFound) const
{
    AFound = false;
    const QString path = NormalizeSeparators(APath);
    QStringList parts;
    QString file;
    if (!SplitName(path, true, parts, file))
        return {};
    const QStringList roots = Roots(AFlag);
    const TManagerFolderFlag flag = AFlag | mffRootFolder;

    if (flag.testFlag(mffOverride)) {
        const QStringList candidates = Candidates(roots, parts, flag, true);
        if (candidates.isEmpty())
            return path;
        AFound = true;
        const QString& first = candidates.first();
        if (file.isEmpty())
            return first;
        // An existing file spelt in another case is the one to write over, not a sibling of it.
        const QString match = MatchEntry(first, file, false, true);
        return first + (match.isEmpty() ? file : match);
    }

    // Exact names everywhere first: a case-insensitive match only repairs a name that exists nowhere as spelt.
    for (const bool caseInsensitive : {false, true}) {
        const QStringList candidates = Candidates(roots, parts, flag, caseInsensitive);
        for (const QString& folder : candidates) {
            if (file.isEmpty()) {
                AFound = true;
                return folder;
            }
            const QString match = MatchEntry(folder, file, false, caseInsensitive);
            if (!match.isEmpty()) {
                AFound = true;
                return folder + match;
            }
        }
    }
    return path;
}

QString TManagerFolder::PathCollapse(const QString& APath, TManagerFolderFlag AFlag) const
{
    bool found = false;
    return Collapse(APath, AFlag, found);
}

QString TManagerFolder::ResolveResourceName(const QString& AName, TManagerFolderFlag AFlag) const
{
    if (AName.isEmpty() || IsAbsoluteName(AName))
        return {};
    bool found = false;
    const QString path = Collapse(AName, AFlag, found);
    return found ? path : QString();
}

QString TManagerFolder::PathExpand(const QString& APath, TManagerFolderFlag AFlag) const
{
    const QString path = NormalizeSeparators(APath);
    const QStringList roots = Roots(AFlag);
    for (const QString& root : roots) {
        if (path.startsWith(root, Qt::CaseInsensitive))
            return path.mid(root.size());
    }
    return path;
}

bool TManagerFolder::CheckPath(const QString& APath, TManagerFolderFlag AFlag) const
{
    const QString path = NormalizeSeparators(APath);
    const QStringList roots = Roots(AFlag);
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString& root) { return path.startsWith(root, Qt::CaseInsensitive); });
}

void TManagerFolder::EnumExpand(QStringList& AList, TManagerFolderFlag AFlag) const
{
    for (QString& entry : AList)
        entry = PathExpand(entry, AFlag);
    std::sort(AList.begin(), AList.end(), NameLess);
    const auto last = std::unique(AList.begin(), AList.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) == 0;
    });
    AList.erase(last, AList.end());
}

QString TManagerFolder::FindFile(const QString& AFileName, TManagerFolderFlag AFlag) const
{
    const QString path = NormalizeSeparators(AFileName);
    const QString name = path.mid(path.lastIndexOf(Sep) + 1);
    if (name.isEmpty())
        return path;
    QString found;
    QString caseMatch;
    const QStringList roots = Roots(AFlag);
    for (const QString& root : roots) {
        if (SearchTree(root, name, found, caseMatch))
            return found;
    }
    return caseMatch.isEmpty() ? path : caseMatch;
}

bool TManagerFolder::Synchronization(const QString& AFileName, TManagerFolderFlag AFlagSrc,
                                     TManagerFolderFlag AFlagDst) const
{
    QStringList parts;
    QString file;
    if (IsAbsoluteName(AFileName) || !SplitName(AFileName, false, parts, file) || file.isEmpty())
        return false;
    const QString source = ResolveResourceName(AFileName, AFlagSrc);
    if (source.isEmpty() || !TZelFile::ExistFile(source))
        return false;

    bool result = true;
    const QStringList roots = Roots(AFlagDst);
    for (const QString& root : roots) {
        bool exists = false;
        const QString folder = ResolveFolder(root, parts, true, exists);
        if (exists && !MatchEntry(folder, file, false, true).isEmpty())
            continue; // the copy there may be the user's own: never replaced
        const QString target = folder + file;
        if (!TZelFile::CreateFolder(folder) || !TZelFile::CopyFile(target, source, false)) {
            TZelLog::Write(
                QStringLiteral("TManagerFolder.Synchronization: cannot copy \"%1\" to \"%2\"").arg(source, target));
            result = false;
        }
    }
    return result;
}
