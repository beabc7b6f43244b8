#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// How an entry is stored. Photos and other already-compressed files gain nothing from deflating, so Auto stores
// files whose extension names a compressed format and deflates the rest (tag trees, text, uncompressed images).
enum class TZelCompression { Auto, Store, Deflate };

struct TZelArchiveEntry {
    QString Path; // full path of the file on disk
    QString Name; // member name inside the archive; "/" separates folder parts
    TZelCompression Compression = TZelCompression::Auto;
};

// A ZIP archive of files: packs a list of entries into one file and unpacks an archive into a folder.
//
// Unpacking never writes outside the target folder: a member whose name is absolute, holds "..", names a symbolic
// link, or would be written through an existing symbolic link is skipped and listed in Skipped(). Members are
// streamed, never held whole in memory. A corrupt or truncated archive makes Decompress return false; the files and
// folders it had made by then are removed and the entry list is left empty.
//
// Unpacking is bounded, so a small hostile archive cannot fill the disk: the member count, each member and the
// total are limited before anything is written (by the sizes the archive declares) and again while writing (by
// the bytes really produced). The size limits follow the archive's own size (photos hardly compress, so a real
// project unpacks to about its own size) up to absolute caps. An archive past a limit is "damaged or too large".
class TZelArchive
{
public:
    TZelArchive() = default;

    // A new entry whose path and member name the caller sets.
    TZelArchiveEntry& CreateFile();
    TZelArchiveEntry& AddFile(const QString& APath, const QString& AName,
                              TZelCompression ACompression = TZelCompression::Auto);
    const std::vector<TZelArchiveEntry>& Entries() const { return FEntries; }
    void Clear();

    // Writes every entry's file into AFileName (replacing it when the whole archive is written). An entry whose
    // file can't be read makes the whole call fail, leaving any existing AFileName as it was.
    bool Compress(const QString& AFileName);

    // Writes every member into AFolder under its name (folders made as needed). On success Entries() lists what
    // was written (path on disk, member name).
    bool Decompress(const QString& AFileName, const QString& AFolder);

    // Members left out by the last Decompress, each as "name: reason".
    const QStringList& Skipped() const { return FSkipped; }
    // Why the last Compress or Decompress failed.
    const QString& ErrorString() const { return FError; }

    // True when the last failure was writing (the disk, the target folder), not the archive or an input file.
    bool WriteFailed() const { return FWriteFailed; }

    // True for extensions of formats that are already compressed (jpg, png, gif, webp, zip …).
    static bool IsCompressedFormat(const QString& AName);

    // Unpacking limits. A project of 40 pages and 200 photos has a few hundred members; its Project.son, the only
    // member that compresses well, is a few megabytes.
    static constexpr qint64 MaxMembers = 100000;
    static constexpr qint64 MaxUnpackRatio = 50;                      // unpacked bytes per archive byte
    static constexpr qint64 MinUnpackAllowance = qint64(256) << 20;   // what any archive may unpack to
    static constexpr qint64 MaxUnpackedSize = qint64(64) << 30;       // the whole archive, absolute
    static constexpr qint64 MaxMemberSize = qint64(4) << 30;          // one member, absolute
    // The bytes an archive of AArchiveSize bytes may unpack to in all.
    static qint64 UnpackAllowance(qint64 AArchiveSize);

private:
    std::vector<TZelArchiveEntry> FEntries;
    QStringList FSkipped;
    QString FError;
    bool FWriteFailed = false;
};
