/*
 * Writes a file through a partial beside the target, then renames it into place, so the target is
 * either the old file or the complete new one. Open makes "<target>.<pid>.XXXXXX" and records it
 * in a fixed slot table; the handler that InstallSignalCleanup installs unlinks every registered
 * partial before re-raising the signal. Commit closes the partial, fsyncs it by name, renames it
 * and syncs the folder. Cancel, a failed step and the destructor unlink the partial and free its
 * slot. Open also removes partials left by processes that no longer run.
 */
#include "TZelAtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

// The partials being written, for the signal handler: fixed slots of plain bytes, so the handler only reads memory
// and calls unlink (both safe inside a signal handler).
constexpr int KSlots = 32;
// Counts the terminating NUL; a longer path is not registered.
constexpr size_t KPathBytes = 4096;
// Claimed reserves the slot for one writer; Used tells the handler that Path holds a complete
// string.
struct TSlot {
    std::atomic<bool> Claimed{false};
    std::atomic<bool> Used{false};
    char Path[KPathBytes];
};
std::array<TSlot, KSlots> GSlots;

// Returns -1 when the path is too long or all 32 slots are taken; the file still works, but no
// signal cleanup covers it.
int RegisterPartial(const QByteArray& APath)
{
    if (size_t(APath.size()) >= KPathBytes)
        return -1;
    for (int i = 0; i < KSlots; ++i) {
        bool expected = false;
        // Claimed first, published (Used) last: the handler never sees a half-copied path.
        if (!GSlots[i].Claimed.compare_exchange_strong(expected, true))
            continue;
        // The +1 copies the QByteArray's terminating NUL as well.
        std::memcpy(GSlots[i].Path, APath.constData(), size_t(APath.size()) + 1);
        GSlots[i].Used.store(true);
        return i;
    }
    return -1;
}

#ifdef Q_OS_UNIX
#ifdef __linux__
// Removes "<partial>.*" beside the partial: a library that writes by name (the ZIP library) makes its own temporary
// there. Only calls that are safe in a signal handler: open, the raw getdents64 system call, unlink, close.
void RemoveLibraryTemporaries(const char* APartial)
{
    const char* slash = std::strrchr(APartial, '/');
    if (!slash)
        return;
    char folder[KPathBytes];
    // "/tmp/out.pdf.123.Ab12Cd" gives the folder "/tmp" and the base "out.pdf.123.Ab12Cd"; a
    // partial directly under "/" gives an empty folder, which is opened as "/".
    const size_t folderLength = size_t(slash - APartial);
    std::memcpy(folder, APartial, folderLength);
    folder[folderLength] = 0;
    const char* base = slash + 1;
    const size_t baseLength = std::strlen(base);
    const int fd = ::open(folderLength ? folder : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char buffer[8192];
    for (;;) {
        // Returns 0 at the end of the folder and a negative value on error; either ends the loop.
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        for (long offset = 0; offset < n;) {
            // struct linux_dirent64: d_ino (8), d_off (8), d_reclen (2), d_type (1), d_name.
            unsigned short length = 0;
            std::memcpy(&length, buffer + offset + 16, sizeof(length));
            const char* name = buffer + offset + 19;
            // The base must be followed by a dot, so the partial itself and unrelated names are
            // left alone.
            if (std::strncmp(name, base, baseLength) == 0 && name[baseLength] == '.' &&
                folderLength + 1 + std::strlen(name) < KPathBytes) {
                char path[KPathBytes];
                std::memcpy(path, folder, folderLength);
                path[folderLength] = '/';
                std::strcpy(path + folderLength + 1, name);
                ::unlink(path);
            }
            // d_reclen is the length of the whole record, including padding, so adding it moves to
            // the next entry.
            offset += length;
        }
    }
    ::close(fd);
}
#endif

void RemovePartialsAndReraise(int ASignal)
{
    for (TSlot& slot : GSlots)
        if (slot.Used.load()) {
            ::unlink(slot.Path);
#ifdef __linux__
            RemoveLibraryTemporaries(slot.Path);
#endif
        }
    ::signal(ASignal, SIG_DFL);
    ::raise(ASignal);
}

bool ProcessRuns(qint64 APid)
{
    if (APid <= 0)
        return false;
    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user.
    return ::kill(pid_t(APid), 0) == 0 || errno == EPERM;
}
#endif

QByteArray Native(const QString& APath)
{
    return QFile::encodeName(APath);
}

} // namespace

// Made absolute at once, so a later change of the current folder doesn't move the target.
TZelAtomicFile::TZelAtomicFile(const QString& ATarget) : FTarget(QFileInfo(ATarget).absoluteFilePath()) {}

TZelAtomicFile::~TZelAtomicFile()
{
    Cancel();
}

QString TZelAtomicFile::SystemReason(int AErrno)
{
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

void TZelAtomicFile::Fail(const QString& AWhat, int AErrno)
{
    FErrno = AErrno;
    FError = AErrno ? QStringLiteral("%1: %2").arg(AWhat, SystemReason(AErrno)) : AWhat;
}

// Used is cleared before Claimed, so the handler stops reading the path before another writer can
// take the slot.
void TZelAtomicFile::Unregister()
{
    if (FSlot >= 0) {
        GSlots[FSlot].Used.store(false);
        GSlots[FSlot].Claimed.store(false);
    }
    FSlot = -1;
}

bool TZelAtomicFile::Open()
{
    // Calling Open again discards the previous partial.
    Cancel();
    FError.clear();
    FErrno = 0;
    RemoveStalePartials(FTarget);
#ifdef Q_OS_UNIX
    // The pid in the name lets RemoveStalePartials tell whose partial it is; mkostemp replaces the
    // six X's and creates the file exclusively.
    QByteArray pattern = Native(FTarget + QStringLiteral(".%1.XXXXXX").arg(QCoreApplication::applicationPid()));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), errno);
        return false;
    }
    // mkostemp makes the file private; the result gets the mode a new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FFd = fd;
    FPartial = QFile::decodeName(pattern);
    FSlot = RegisterPartial(pattern);
    return true;
#else
    // Here every Write reopens the partial by name in append mode.
    FPartial = FTarget + QStringLiteral(".%1.partial").arg(QCoreApplication::applicationPid());
    QFile f(FPartial);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(QStringLiteral("cannot write \"%1\": %2").arg(FTarget, f.errorString()), 0);
        FPartial.clear();
        return false;
    }
    return true;
#endif
}

bool TZelAtomicFile::Write(const char* AData, qint64 ASize)
{
#ifdef Q_OS_UNIX
    if (FFd < 0) {
        Fail(QStringLiteral("cannot write \"%1\": not open").arg(FTarget), 0);
        return false;
    }
    while (ASize > 0) {
        const ssize_t n = ::write(FFd, AData, size_t(ASize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), errno);
            return false;
        }
        AData += n;
        ASize -= n;
    }
    return true;
#else
    QFile f(FPartial);
    if (!f.open(QIODevice::Append) || f.write(AData, ASize) != ASize) {
        Fail(QStringLiteral("cannot write \"%1\": %2").arg(FTarget, f.errorString()), 0);
        return false;
    }
    return true;
#endif
}

bool TZelAtomicFile::Commit()
{
    if (FPartial.isEmpty()) {
        Fail(QStringLiteral("cannot write \"%1\": not open").arg(FTarget), 0);
        return false;
    }
#ifdef Q_OS_UNIX
    if (FFd >= 0) {
        // The descriptor is closed before the sync, and a close error fails the commit, since some
        // write errors appear only at close.
        const int rc = ::close(FFd);
        FFd = -1;
        if (rc != 0) {
            Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), errno);
            Cancel();
            return false;
        }
    }
    // Reopened by name: a library writing by name may have replaced the partial since it was made.
    const QByteArray partial = Native(FPartial);
    const int fd = ::open(partial.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Synced before the rename, so after a crash the target holds either the old content or the
    // complete new content.
    if (fd < 0 || ::fsync(fd) != 0) {
        Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), errno);
        if (fd >= 0)
            ::close(fd);
        Cancel();
        return false;
    }
    ::close(fd);
    // The partial lies in the target's folder, so rename replaces the target in a single step.
    if (::rename(partial.constData(), Native(FTarget).constData()) != 0) {
        Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), errno);
        Cancel();
        return false;
    }
    // The slot is freed only after the rename, because the partial's name no longer exists then.
    Unregister();
    FPartial.clear();
    // Syncing the folder makes the rename itself durable; its result is not checked.
    SyncFolderOf(FTarget);
    return true;
#else
    // The target is removed first, because QFile::rename does not replace an existing file.
    QFile::remove(FTarget);
    if (!QFile::rename(FPartial, FTarget)) {
        Fail(QStringLiteral("cannot write \"%1\"").arg(FTarget), 0);
        Cancel();
        return false;
    }
    FPartial.clear();
    return true;
#endif
}

void TZelAtomicFile::Cancel()
{
#ifdef Q_OS_UNIX
    // Repeated calls find FFd at -1 and FPartial empty, and do nothing more.
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    if (!FPartial.isEmpty())
        ::unlink(Native(FPartial).constData());
#else
    if (!FPartial.isEmpty())
        QFile::remove(FPartial);
#endif
    Unregister();
    FPartial.clear();
}

void TZelAtomicFile::RemoveStalePartials(const QString& ATarget)
{
#ifdef Q_OS_UNIX
    const QFileInfo target(ATarget);
    const QDir folder = target.absoluteDir();
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QStringList names =
        folder.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // "<target>.<pid>.XXXXXX", or a library's own temporary made beside it ("<target>.<pid>.XXXXXX.YYYYYY").
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('.'));
        // "out.pdf.4321.Ab12Cd" gives ["4321", "Ab12Cd"]; a library temporary such as
        // "…Ab12Cd.Xy34Ef" passes as well.
        if (parts.size() < 2 || parts[1].size() != 6)
            continue;
        bool isPid = false;
        const qint64 pid = parts[0].toLongLong(&isPid);
        // The partials of a running process, this one included, are kept.
        if (!isPid || pid <= 0 || ProcessRuns(pid))
            continue;
        const QString path = folder.filePath(name);
        // Only plain files of our own; never through a link.
        struct stat st;
        if (::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(Native(path).constData());
    }
#else
    Q_UNUSED(ATarget);
#endif
}

void TZelAtomicFile::InstallSignalCleanup()
{
#ifdef Q_OS_UNIX
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = RemovePartialsAndReraise;
    sigemptyset(&action.sa_mask);
    // Only these three signals are covered; the default action of any other fatal signal leaves
    // the partials behind.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
#endif
}

bool TZelAtomicFile::SyncFolderOf(const QString& APath)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = Native(QFileInfo(APath).absolutePath());
    // A folder's entries, including a rename, are flushed by fsyncing a descriptor opened on the
    // folder itself.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(APath);
    return true;
#endif
}
