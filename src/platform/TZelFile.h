#pragma once

#include <QString>
#include <QStringList>

// File and folder operations used by documents, archives and resource catalogs.
// Paths may use "/" or the system separator. None of these throw; each reports success.
class TZelFile
{
public:
    static bool ExistFile(const QString& APath);   // a file (not a folder) is there
    static bool ExistFolder(const QString& APath); // a folder is there
    // An empty file (an existing one is emptied); with AMakeFolders, missing parent folders are made first.
    static bool CreateFile(const QString& APath, bool AMakeFolders = true);
    // The folder; with AMakeParents, missing parents too. True when the folder exists afterwards.
    static bool CreateFolder(const QString& APath, bool AMakeParents = true);
    // The folder, with its contents when AWithContents (otherwise only when empty). Symbolic links inside are
    // removed, never followed. True when the folder is gone afterwards (also when it was never there).
    static bool DeleteFolder(const QString& APath, bool AWithContents = true);
    static bool DeleteFile(const QString& APath); // true when the file is gone afterwards
    // Copies ASource to ADestination; with AReplace an existing destination is replaced. The destination is
    // written under a temporary name first, so a failed copy never leaves a half-written file.
    static bool CopyFile(const QString& ADestination, const QString& ASource, bool AReplace = true);
    // Names (without folder) of the files in the folder, not of sub-folders, sorted by name
    // (case-insensitively, then case-sensitively) so the order never depends on the file system.
    static QStringList GetFiles(const QString& AFolder);
};
