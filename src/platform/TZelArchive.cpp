#include "TZelArchive.h"

#include "TZelLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString ZipError(zip_t* AZip)
{
    return QString::fromLocal8Bit(zip_strerror(AZip));
}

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
    QString name = AName;
    name.replace(u'\\', u'/');
    if (name.isEmpty()) {
        AReason = QStringLiteral("empty name");
        return {};
    }
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':')) {
        AReason = QStringLiteral("absolute path");
        return {};
    }
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            AReason = QStringLiteral("path leaves the target folder (\"..\")");
            return {};
        }
        if (part == QLatin1String("."))
            continue;
        if (part.contains(QChar(0)) || part.contains(u':')) {
            AReason = QStringLiteral("invalid character in name");
            return {};
        }
        parts.append(part);
    }
    if (parts.isEmpty())
        AReason = QStringLiteral("empty name");
    return parts;
}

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
    return QFileInfo(APath).isSymLink();
}

class TOutFile
{
public:
    // Opens APath for writing without ever following a symbolic link at its last component.
    bool Open(const QString& APath)
    {
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(APath);
        FFd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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
        while (ASize > 0) {
            const ssize_t n = ::write(FFd, AData, size_t(ASize));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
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
        if (FFd < 0)
            return true;
        const int rc = ::close(FFd);
        FFd = -1;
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

private:
#ifdef Q_OS_UNIX
    int FFd = -1;
#else
    QFile FFile;
#endif
};

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

bool TZelArchive::IsCompressedFormat(const QString& AName)
{
    static const QStringList compressed = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"),  QStringLiteral("jpe"),    QStringLiteral("jfif"),
        QStringLiteral("png"),  QStringLiteral("gif"),   QStringLiteral("webp"),   QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("avif"),  QStringLiteral("jp2"),    QStringLiteral("j2k"),
        QStringLiteral("jpx"),  QStringLiteral("zip"),   QStringLiteral("zpj"),    QStringLiteral("ztm"),
        QStringLiteral("gz"),   QStringLiteral("7z"),    QStringLiteral("mp3"),    QStringLiteral("mp4"),
        QStringLiteral("mask"), QStringLiteral("frame"), QStringLiteral("texture")};
    return compressed.contains(QFileInfo(AName).suffix().toLower());
}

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
    // libzip writes into a temporary file beside AFileName and renames it only when everything was written.
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip) {
        FError = QStringLiteral("cannot create \"%1\": %2").arg(AFileName, ZipErrorCode(code));
        return false;
    }
    for (const TZelArchiveEntry& e : FEntries) {
        QString name = e.Name;
        name.replace(u'\\', u'/');
        if (!QFileInfo(e.Path).isFile()) {
            FError = QStringLiteral("cannot read \"%1\"").arg(e.Path);
            return false;
        }
        zip_source_t* source = zip_source_file(zip.get(), QFile::encodeName(e.Path).constData(), 0, -1);
        if (!source) {
            FError = QStringLiteral("cannot read \"%1\": %2").arg(e.Path, ZipError(zip.get()));
            return false;
        }
        const zip_int64_t index =
            zip_file_add(zip.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            FError = QStringLiteral("cannot add \"%1\": %2").arg(name, ZipError(zip.get()));
            return false;
        }
        const bool store = e.Compression == TZelCompression::Store ||
                           (e.Compression == TZelCompression::Auto && IsCompressedFormat(name));
        zip_set_file_compression(zip.get(), zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 6);
    }
    if (zip_close(zip.get()) != 0) {
        FError = QStringLiteral("cannot write \"%1\": %2").arg(AFileName, ZipError(zip.get()));
        return false; // the unique_ptr discards the half-made archive
    }
    zip.release();
    return true;
}

bool TZelArchive::Decompress(const QString& AFileName, const QString& AFolder)
{
    FEntries.clear();
    FSkipped.clear();
    FError.clear();

    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        FError = QStringLiteral("cannot open archive \"%1\": %2").arg(AFileName, ZipErrorCode(code));
        return false;
    }
    if (!QDir().mkpath(AFolder)) {
        FError = QStringLiteral("cannot create folder \"%1\"").arg(AFolder);
        return false;
    }
    const QString root = QDir(AFolder).absolutePath();
    std::vector<TZelArchiveEntry> written;
    auto fail = [&](const QString& AWhy) {
        FError = AWhy;
        for (const TZelArchiveEntry& e : written)
            QFile::remove(e.Path);
        return false;
    };
    auto skip = [&](const QString& AName, const QString& AWhy) {
        FSkipped.append(AName + QStringLiteral(": ") + AWhy);
        TZelLog::Write(QStringLiteral("Archive \"%1\": member \"%2\" skipped: %3").arg(AFileName, AName, AWhy));
    };

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    std::vector<char> buffer(1 << 20);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(QStringLiteral("damaged archive \"%1\": %2").arg(AFileName, ZipError(zip.get())));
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
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');

        // Walk the folder parts below the target, refusing to pass through any symbolic link.
        QString path = root;
        bool unsafe = false;
        const qsizetype folderParts = isFolder ? parts.size() : parts.size() - 1;
        for (qsizetype p = 0; p < folderParts && !unsafe; ++p) {
            path += u'/' + parts[p];
            const QFileInfo fi(path);
            if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
                unsafe = true;
            else if (!fi.exists() && !QDir().mkdir(path))
                return fail(QStringLiteral("cannot create folder \"%1\"").arg(path));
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

        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!in)
            return fail(QStringLiteral("cannot read \"%1\" in \"%2\": %3").arg(name, AFileName, ZipError(zip.get())));
        TOutFile out;
        if (!out.Open(path)) {
            if (IsLink(path)) { // appeared between the check and the open
                skip(name, QStringLiteral("would be written through a symbolic link"));
                continue;
            }
            return fail(QStringLiteral("cannot write \"%1\"").arg(path));
        }
        written.push_back({path, name, TZelCompression::Auto});
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return fail(QStringLiteral("damaged member \"%1\" in \"%2\": %3")
                                .arg(name, AFileName, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            if (!out.Write(buffer.data(), n))
                return fail(QStringLiteral("cannot write \"%1\"").arg(path));
        }
        if (!out.Close())
            return fail(QStringLiteral("cannot write \"%1\"").arg(path));
    }
    FEntries = std::move(written);
    return true;
}
