/*
 * Packs listed files into a ZIP through libzip, and unpacks a ZIP into a folder within the path
 * and size bounds the class promises. Compress opens every input first, then builds the archive at
 * the partial path of a TZelAtomicFile, and commits it only after zip_close succeeds. Decompress
 * reads the member count from the end record before opening the archive, then checks every
 * declared size before writing. It then walks the members: each name passes SafeParts and the
 * symbolic-link tests, folders are made one level at a time, and file bytes stream through
 * TOutFile while the real counts are checked again. Each file and folder a Decompress makes is
 * recorded, so the fail lambda can remove them.
 */
#include "TZelArchive.h"

#include "TZelAtomicFile.h"
#include "TZelLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <limits>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// zip_strerror reports the last error recorded on the archive handle, so call this right after the
// libzip call that failed.
QString ZipError(zip_t* AZip)
{
    return QString::fromLocal8Bit(zip_strerror(AZip));
}

// For a code returned by zip_open, when no archive handle exists; the zip_error_t is finalised
// after the lookup so its storage is released.
QString ZipErrorCode(int ACode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, ACode);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Splits a member name into safe folder parts, or returns an empty list with a reason when the name could reach
// outside the target folder. Both "/" and "\" separate parts (archives made on Windows may use either).
QStringList SafeParts(const QString& AName, QString& AReason)
{
    // Backslashes become slashes first, so "a\..\b" is checked exactly like "a/../b".
    QString name = AName;
    name.replace(u'\\', u'/');
    if (name.isEmpty()) {
        AReason = QStringLiteral("empty name");
        return {};
    }
    // A leading slash, or a drive letter such as "C:" or "C:x", makes the name absolute.
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':')) {
        AReason = QStringLiteral("absolute path");
        return {};
    }
    QStringList parts;
    // Empty parts are dropped, so "a//b/" gives ["a", "b"].
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            AReason = QStringLiteral("path leaves the target folder (\"..\")");
            return {};
        }
        // "./a/./b" gives ["a", "b"].
        if (part == QLatin1String("."))
            continue;
        // A colon is refused in every part, not only the second character, so no later part can
        // name a drive.
        if (part.contains(QChar(0)) || part.contains(u':')) {
            AReason = QStringLiteral("invalid character in name");
            return {};
        }
        parts.append(part);
    }
    // Names such as "./" or "/." end with no parts; the caller treats an empty list as refused, so
    // the reason is filled in here.
    if (parts.isEmpty())
        AReason = QStringLiteral("empty name");
    return parts;
}

// On archives made on Unix, the upper 16 bits of the external attributes hold st_mode; the
// file-type bits (0170000) equal 0120000 for a symbolic link. Members from other systems, or whose
// attributes can't be read, count as not links.
bool IsSymLinkEntry(zip_t* AZip, zip_uint64_t AIndex)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(AZip, AIndex, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    const unsigned mode = (attributes >> 16) & 0170000u;
    return mode == 0120000u; // S_IFLNK
}

// A path component is a symbolic link (or a non-folder where a folder is needed): unsafe to pass through.
bool IsLink(const QString& APath)
{
    // isSymLink looks at the path itself without following its last component, and is true even
    // for a dangling link.
    return QFileInfo(APath).isSymLink();
}

// Writes one unpacked member. On Unix it uses a raw descriptor, so the open can refuse a link at
// the last component and keep errno for Reason; elsewhere it uses QFile after a separate link
// check. The destructor closes whatever is still open.
class TOutFile
{
public:
    // Opens APath for writing without ever following a symbolic link at its last component.
    bool Open(const QString& APath)
    {
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(APath);
        // A file already there is replaced, never written into: it may be a hard link of another member (restored
        // duplicates are linked), and truncating it would change that one too.
        struct stat st;
        // lstat, not stat: a symbolic link here is not a regular file, so it is left in place for
        // O_NOFOLLOW to refuse rather than removed.
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(native.constData());
        // O_EXCL after the unlink means the file is always newly made; if something appears in
        // between, the open fails instead of writing into it. O_NOFOLLOW makes a link at the last
        // component fail.
        FFd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        FErrno = FFd >= 0 ? 0 : errno;
        return FFd >= 0;
#else
        if (IsLink(APath))
            return false;
        FFile.setFileName(APath);
        return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
#endif
    }
    bool Write(const char* AData, qint64 ASize)
    {
#ifdef Q_OS_UNIX
        // write may store fewer bytes than asked, or be interrupted by a signal (EINTR); the loop
        // resumes from where it stopped until all ASize bytes are written.
        while (ASize > 0) {
            const ssize_t n = ::write(FFd, AData, size_t(ASize));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                FErrno = errno;
                return false;
            }
            AData += n;
            ASize -= n;
        }
        return true;
#else
        return FFile.write(AData, ASize) == ASize;
#endif
    }
    bool Close()
    {
#ifdef Q_OS_UNIX
        // A descriptor already closed or never opened counts as success, so the destructor after
        // an explicit Close does nothing.
        if (FFd < 0)
            return true;
        const int rc = ::close(FFd);
        // FFd is reset before the result is examined, so a failed close is never repeated on a
        // descriptor number that may have been reused.
        FFd = -1;
        if (rc != 0)
            FErrno = errno;
        return rc == 0;
#else
        FFile.close();
        return FFile.error() == QFileDevice::NoError;
#endif
    }
    ~TOutFile()
    {
        Close();
    }
    // The system's reason for the last failure.
    QString Reason() const
    {
#ifdef Q_OS_UNIX
        return FErrno ? TZelAtomicFile::SystemReason(FErrno) : QStringLiteral("unknown reason");
#else
        return FFile.errorString();
#endif
    }

private:
#ifdef Q_OS_UNIX
    int FFd = -1;
    int FErrno = 0;
#else
    QFile FFile;
#endif
};

// zip_discard drops an archive without writing it, so each early return leaves no output from
// libzip; only after a successful zip_close is the handle released.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// ZIP stores every multi-byte field little-endian.
quint32 Le32(const uchar* AData)
{
    return quint32(AData[0]) | quint32(AData[1]) << 8 | quint32(AData[2]) << 16 | quint32(AData[3]) << 24;
}
quint64 Le64(const uchar* AData)
{
    return quint64(Le32(AData)) | quint64(Le32(AData + 4)) << 32;
}

// The member count the archive's end record declares, read before the archive is opened: opening parses the
// whole central directory, which for millions of members alone takes seconds and hundreds of megabytes.
// -1 when there is no readable end record (the archive is then left to the ZIP library to judge).
qint64 DeclaredMemberCount(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    // The end record is 22 bytes followed by a comment of at most 0xFFFF bytes, so it lies within
    // the last 22 + 65535 bytes.
    const qint64 tail = std::min<qint64>(size, 22 + 0xFFFF);
    if (tail < 22 || !file.seek(size - tail))
        return -1;
    const QByteArray bytes = file.read(tail);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Searched backwards from the last place a whole record fits, so the record nearest the end
    // wins.
    for (qint64 i = bytes.size() - 22; i >= 0; --i) {
        if (Le32(data + i) != 0x06054b50u)
            continue;
        // Offset 10 holds the total member count in two bytes; 0xFFFF means the real count is in
        // the ZIP64 end record.
        const quint32 count = quint32(data[i + 10]) | quint32(data[i + 11]) << 8;
        if (count != 0xFFFF)
            return count;
        // ZIP64: the locator just before the end record points at the ZIP64 end record.
        if (i < 20 || Le32(data + i - 20) != 0x07064b50u)
            return -1;
        // The locator is 20 bytes, with the 8-byte position of the ZIP64 end record at its offset
        // 8; that record is 56 bytes, with the total count at offset 32.
        const qint64 recordOffset = qint64(Le64(data + i - 20 + 8));
        QByteArray record;
        if (recordOffset < 0 || !file.seek(recordOffset) || (record = file.read(56)).size() != 56)
            return -1;
        const auto* r = reinterpret_cast<const uchar*>(record.constData());
        if (Le32(r) != 0x06064b50u)
            return -1;
        const quint64 count64 = Le64(r + 32);
        // Clamped so that a huge count still compares as above MaxMembers instead of turning
        // negative.
        return count64 > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                     : qint64(count64);
    }
    return -1;
}

QString TooLarge(const QString& AFileName, const QString& AWhy)
{
    return QStringLiteral("archive \"%1\" is damaged or too large: %2").arg(AFileName, AWhy);
}

} // namespace

qint64 TZelArchive::UnpackAllowance(qint64 AArchiveSize)
{
    // A negative size counts as 0. For a 10 MiB archive: 10 MiB × 50 = 500 MiB, above the 256 MiB
    // floor and below 64 GiB, so 500 MiB. For 1 MiB: 50 MiB is raised to 256 MiB. Past 64 GiB / 50
    // the cap is taken directly, which also keeps size × 50 from overflowing.
    const qint64 size = std::max<qint64>(AArchiveSize, 0);
    const qint64 relative = size > MaxUnpackedSize / MaxUnpackRatio ? MaxUnpackedSize : size * MaxUnpackRatio;
    return std::min(MaxUnpackedSize, std::max(MinUnpackAllowance, relative));
}

bool TZelArchive::IsCompressedFormat(const QString& AName)
{
    static const QStringList compressed = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"),  QStringLiteral("jpe"),    QStringLiteral("jfif"),
        QStringLiteral("png"),  QStringLiteral("gif"),   QStringLiteral("webp"),   QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("avif"),  QStringLiteral("jp2"),    QStringLiteral("j2k"),
        QStringLiteral("jpx"),  QStringLiteral("zip"),   QStringLiteral("zpj"),    QStringLiteral("ztm"),
        QStringLiteral("gz"),   QStringLiteral("7z"),    QStringLiteral("mp3"),    QStringLiteral("mp4"),
        QStringLiteral("mask"), QStringLiteral("frame"), QStringLiteral("texture")};
    // The suffix is taken after the last dot and lower-cased, so "IMG.JPG" matches and "a.tar.gz"
    // gives "gz".
    return compressed.contains(QFileInfo(AName).suffix().toLower());
}

// The returned reference points into the vector; a later CreateFile or AddFile may reallocate it
// and leave the reference dangling.
TZelArchiveEntry& TZelArchive::CreateFile()
{
    FEntries.emplace_back();
    return FEntries.back();
}

TZelArchiveEntry& TZelArchive::AddFile(const QString& APath, const QString& AName, TZelCompression ACompression)
{
    TZelArchiveEntry& e = CreateFile();
    e.Path = APath;
    e.Name = AName;
    e.Compression = ACompression;
    return e;
}

void TZelArchive::Clear()
{
    FEntries.clear();
    FSkipped.clear();
    FError.clear();
}

bool TZelArchive::Compress(const QString& AFileName)
{
    FError.clear();
    FWriteFailed = false;
    // Every input is checked before anything is written: an unreadable file is bad input, not a write failure.
    for (const TZelArchiveEntry& e : FEntries) {
        QFile in(e.Path);
        // Each file is opened only to test that it can be read, and is closed at the end of the
        // iteration; isFile rules out folders and missing paths.
        if (!QFileInfo(e.Path).isFile() || !in.open(QIODevice::ReadOnly)) {
            FError = QStringLiteral("cannot read \"%1\": %2")
                         .arg(e.Path, QFileInfo(e.Path).isFile() ? in.errorString() : QStringLiteral("no such file"));
            return false;
        }
    }
    // The archive is made under a partial name beside AFileName, flushed, and renamed over it when complete.
    TZelAtomicFile target(AFileName);
    // Marks the failure as the target's side, so WriteFailed() tells it apart from bad input.
    auto writeFailed = [&](const QString& AWhy) {
        FError = AWhy;
        FWriteFailed = true;
        return false;
    };
    if (!target.Open())
        return writeFailed(target.ErrorString());
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(target.PartialPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip)
        return writeFailed(QStringLiteral("cannot create \"%1\": %2").arg(AFileName, ZipErrorCode(code)));
    for (const TZelArchiveEntry& e : FEntries) {
        QString name = e.Name;
        name.replace(u'\\', u'/');
        // The source only records the path, with start 0 and length -1 meaning to the end; the
        // bytes are read during zip_close.
        zip_source_t* source = zip_source_file(zip.get(), QFile::encodeName(e.Path).constData(), 0, -1);
        if (!source) {
            FError = QStringLiteral("cannot read \"%1\": %2").arg(e.Path, ZipError(zip.get()));
            return false;
        }
        const zip_int64_t index =
            zip_file_add(zip.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // Only when zip_file_add succeeds does the archive take the source, so it is freed
            // here.
            zip_source_free(source);
            FError = QStringLiteral("cannot add \"%1\": %2").arg(name, ZipError(zip.get()));
            return false;
        }
        // With Auto, "photos/a.jpg" is stored as it is, while "Project.son" is deflated at level
        // 6.
        const bool store = e.Compression == TZelCompression::Store ||
                           (e.Compression == TZelCompression::Auto && IsCompressedFormat(name));
        zip_set_file_compression(zip.get(), zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 6);
    }
    // zip_close does the actual reading and writing; when it fails the handle remains open, so the
    // deleter still discards it.
    if (zip_close(zip.get()) != 0) {
        const zip_error_t* error = zip_get_error(zip.get());
        const int zipCode = zip_error_code_zip(error);
        const QString why = QStringLiteral("cannot write \"%1\": %2").arg(AFileName, ZipError(zip.get()));
        // A source file that vanished or became unreadable while packing is bad input; anything else is the disk.
        if (zipCode == ZIP_ER_OPEN || zipCode == ZIP_ER_READ || zipCode == ZIP_ER_CHANGED || zipCode == ZIP_ER_NOENT) {
            FError = why;
            return false;
        }
        return writeFailed(why); // the unique_ptr discards the half-made archive; the partial goes with `target`
    }
    // A successful zip_close has already freed the handle; release keeps the deleter from
    // discarding it a second time.
    zip.release();
    // Until Commit renames the partial, an older AFileName is left as it was.
    if (!target.Commit())
        return writeFailed(target.ErrorString());
    return true;
}

bool TZelArchive::Decompress(const QString& AFileName, const QString& AFolder)
{
    // Cleared first, so Entries() is empty after any failure.
    FEntries.clear();
    FSkipped.clear();
    FError.clear();
    FWriteFailed = false;

    auto refuse = [&](const QString& AWhy) {
        FError = AWhy;
        return false;
    };
    // A missing file gives size 0, so the allowance falls to MinUnpackAllowance and zip_open
    // reports the real error.
    const qint64 archiveSize = QFileInfo(AFileName).size();
    const qint64 declaredCount = DeclaredMemberCount(AFileName);
    // A result of -1 passes this check and is left to libzip; the count is checked again after
    // opening.
    if (declaredCount > MaxMembers)
        return refuse(TooLarge(AFileName, QStringLiteral("%1 members").arg(declaredCount)));

    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        FError = QStringLiteral("cannot open archive \"%1\": %2").arg(AFileName, ZipErrorCode(code));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count > MaxMembers)
        return refuse(TooLarge(AFileName, QStringLiteral("%1 members").arg(count)));

    // The declared sizes, checked before anything is written.
    const qint64 allowance = UnpackAllowance(archiveSize);
    const qint64 memberLimit = std::min(allowance, MaxMemberSize);
    // count is -1 on error; it is clamped to 0 so the vector is empty.
    std::vector<zip_stat_t> stats(size_t(std::max<zip_int64_t>(count, 0)));
    qint64 declaredTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t& st = stats[size_t(i)];
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return refuse(QStringLiteral("damaged archive \"%1\": %2").arg(AFileName, ZipError(zip.get())));
        // A member of unknown size adds nothing here; the write loop bounds it by memberLimit
        // instead.
        if (!(st.valid & ZIP_STAT_SIZE))
            continue;
        // Each addition is at most memberLimit, and the loop stops once the sum passes allowance,
        // so declaredTotal cannot overflow.
        if (st.size > zip_uint64_t(memberLimit))
            return refuse(TooLarge(AFileName, QStringLiteral("member \"%1\" unpacks to %2 bytes")
                                                    .arg(QString::fromUtf8(st.name))
                                                    .arg(st.size)));
        declaredTotal += qint64(st.size);
        if (declaredTotal > allowance)
            return refuse(TooLarge(AFileName, QStringLiteral("it unpacks to more than %1 bytes").arg(allowance)));
    }

    // The folders this call makes, outermost first, so a failure can take them away again.
    const QString root = QDir(AFolder).absolutePath();
    QStringList madeFolders;
    // For root "/a/b/c" where only "/a" exists, this collects ["/a/b", "/a/b/c"]. A dangling link
    // stops the walk, so it is never counted as made.
    for (QString p = root; !p.isEmpty() && !QFileInfo::exists(p) && !QFileInfo(p).isSymLink();
         p = QFileInfo(p).path()) {
        madeFolders.prepend(p);
        // At the filesystem root path() returns the path itself, which ends the walk.
        if (QFileInfo(p).path() == p)
            break;
    }
    if (!QDir().mkpath(AFolder)) {
        // errno is saved before the rmdir calls below can overwrite it.
        const int error = errno;
        // Deepest first, since rmdir removes only empty folders.
        for (qsizetype i = madeFolders.size() - 1; i >= 0; --i)
            QDir().rmdir(madeFolders[i]);
        FError = QStringLiteral("cannot create folder \"%1\": %2").arg(AFolder, TZelAtomicFile::SystemReason(error));
        FWriteFailed = true;
        return false;
    }
    std::vector<TZelArchiveEntry> written;
    // Whatever this call made goes again: files, then the folders it made, deepest first.
    auto fail = [&](const QString& AWhy, bool AWriting = false) {
        FError = AWhy;
        FWriteFailed = AWriting;
        for (const TZelArchiveEntry& e : written)
            QFile::remove(e.Path);
        for (qsizetype i = madeFolders.size() - 1; i >= 0; --i)
            QDir().rmdir(madeFolders[i]);
        return false;
    };
    auto skip = [&](const QString& AName, const QString& AWhy) {
        FSkipped.append(AName + QStringLiteral(": ") + AWhy);
        TZelLog::Write(QStringLiteral("Archive \"%1\": member \"%2\" skipped: %3").arg(AFileName, AName, AWhy));
    };

    // One 1 MiB buffer is reused for every member.
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t& st = stats[size_t(i)];
        const QString name = QString::fromUtf8(st.name);
        QString reason;
        const QStringList parts = SafeParts(name, reason);
        if (parts.isEmpty()) {
            skip(name, reason);
            continue;
        }
        if (IsSymLinkEntry(zip.get(), zip_uint64_t(i))) {
            skip(name, QStringLiteral("symbolic link"));
            continue;
        }
        // Judged from the raw name, because SafeParts drops the trailing separator.
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');

        // Walk the folder parts below the target, refusing to pass through any symbolic link.
        QString path = root;
        bool unsafe = false;
        // For "a/b/c.txt" the folder parts are "a" and "b"; for "a/b/" they are all the parts.
        const qsizetype folderParts = isFolder ? parts.size() : parts.size() - 1;
        for (qsizetype p = 0; p < folderParts && !unsafe; ++p) {
            path += u'/' + parts[p];
            const QFileInfo fi(path);
            // A link to a folder is refused even though it would also pass isDir.
            if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
                unsafe = true;
            else if (!fi.exists()) {
                if (!QDir().mkdir(path))
                    return fail(QStringLiteral("cannot create folder \"%1\": %2")
                                    .arg(path, TZelAtomicFile::SystemReason(errno)),
                                true);
                // Appended outer before inner, matching the deepest-first removal in fail.
                madeFolders << path;
            }
        }
        if (unsafe) {
            skip(name, QStringLiteral("would be written through a symbolic link or over a file"));
            continue;
        }
        if (isFolder)
            continue;
        path += u'/' + parts.last();
        if (IsLink(path) || QFileInfo(path).isDir()) {
            skip(name, QStringLiteral("would be written through a symbolic link or over a folder"));
            continue;
        }

        // ZipFileCloser closes the member on every return and continue.
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!in)
            return fail(QStringLiteral("cannot read \"%1\" in \"%2\": %3").arg(name, AFileName, ZipError(zip.get())));
        TOutFile out;
        if (!out.Open(path)) {
            // If the open failed because a link now stands there, the member is skipped; any other
            // failure counts as the disk's.
            if (IsLink(path)) { // appeared between the check and the open
                skip(name, QStringLiteral("would be written through a symbolic link"));
                continue;
            }
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(path, out.Reason()), true);
        }
        written.push_back({path, name, TZelCompression::Auto});
        // The bytes really produced are counted too: a member may inflate past the size it declares.
        const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : memberLimit;
        qint64 member = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return fail(QStringLiteral("damaged member \"%1\" in \"%2\": %3")
                                .arg(name, AFileName, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            member += n;
            total += n;
            // A member declaring 1000 bytes that inflates to 1 MiB fails at its first chunk (1 MiB
            // > 1000). The check comes before Write, so a chunk past the limit is never written.
            if (member > declared || member > memberLimit || total > allowance)
                return fail(TooLarge(AFileName, QStringLiteral("member \"%1\" unpacks past its limit").arg(name)));
            if (!out.Write(buffer.data(), n))
                return fail(QStringLiteral("cannot write \"%1\": %2").arg(path, out.Reason()), true);
        }
        // Write errors reported only at close also fail the call.
        if (!out.Close())
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(path, out.Reason()), true);
    }
    // Entries() lists the written files only after a full success.
    FEntries = std::move(written);
    return true;
}
