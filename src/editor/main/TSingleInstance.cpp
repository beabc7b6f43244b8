/*
 * Lets a later start of the editor hand a file path to the instance already running, over a local
 * socket whose default name is made per user. Start chooses the role while holding a lock file: if
 * a probe connects, this process is Secondary and Send is its client side; otherwise it listens
 * and becomes Primary, or Alone if listening fails. A message is a 4-byte big-endian length
 * followed by the UTF-8 path. The listener keeps the bytes on the socket until the frame is
 * complete, then closes the connection and either emits ActivateRequested for an empty payload or
 * emits the path once AcceptPath has checked it.
 */
#include "TSingleInstance.h"

#include "TZelLog.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

// Bytes received so far from one peer, kept on the socket while its message is incomplete.
const char* const BufferProperty = "plimsorMessage";

QByteArray Frame(const QByteArray& APayload)
{
    QByteArray frame(4, '\0');
    // Example: a 10-byte path goes out as the length 10 in four big-endian bytes followed by the
    // path; an empty payload is just the four-byte header.
    qToBigEndian<quint32>(quint32(APayload.size()), frame.data());
    return frame + APayload;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& AName, QObject* AParent) : QObject(AParent), FName(AName) {}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close(); // removes the socket file
}

QString TSingleInstance::DefaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The user id keeps the names of different users apart when the fallback is the shared
    // temporary folder.
    return folder + QStringLiteral("/plimsor-") + QString::number(::getuid());
}

std::optional<QString> TSingleInstance::AcceptPath(const QByteArray& AMessage, QString* AReason)
{
    const auto refuse = [AReason](const QString& AWhy) -> std::optional<QString> {
        if (AReason)
            *AReason = AWhy;
        return std::nullopt;
    };
    if (AMessage.size() > MaxMessage)
        return refuse(QStringLiteral("message too long"));
    if (AMessage.contains('\0'))
        return refuse(QStringLiteral("not a path (holds a zero byte)"));
    const QString path = QString::fromUtf8(AMessage);
    // fromUtf8 replaces invalid sequences, so bytes that were not valid UTF-8 encode back
    // differently and are refused.
    if (path.toUtf8() != AMessage)
        return refuse(QStringLiteral("not UTF-8 text"));
    if (!QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("not an absolute path"));
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // Compared in lower case, so "A.ZPJ" passes.
    if (suffix != QStringLiteral("zpj") && suffix != QStringLiteral("ztm"))
        return refuse(QStringLiteral("not a project or template file"));
    if (!info.exists())
        return refuse(QStringLiteral("no such file"));
    if (!info.isFile())
        return refuse(QStringLiteral("not a regular file"));
    // Returned cleaned, so "/a/b/../c.zpj" arrives as "/a/c.zpj".
    return QDir::cleanPath(info.absoluteFilePath());
}

TSingleInstance::TRole TSingleInstance::Start()
{
    // A second call returns the role chosen the first time and does not probe again.
    if (FServer)
        return FRole;
    // Two editors started at once would both find no listener and both listen, the second removing the first's
    // socket; the lock makes the look-and-listen one step. A lock left by a crashed process is taken over.
    QLockFile lock(FName + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // Failing to get the lock within 3 s is only logged, and the start goes on without it.
    if (!lock.tryLock(3000))
        TZelLog::Write(QStringLiteral("TSingleInstance: start lock %1 not taken").arg(lock.error()));

    // The lock is held until Start returns, so it covers both the probe and Listen.
    QLocalSocket probe;
    probe.connectToServer(FName);
    if (probe.waitForConnected(1000)) {
        probe.disconnectFromServer();
        FRole = TRole::Secondary;
        return FRole;
    }
    FRole = Listen() ? TRole::Primary : TRole::Alone;
    return FRole;
}

bool TSingleInstance::Listen()
{
    FServer = new QLocalServer(this);
    // Restricts the socket to the current user.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file still there was left by an editor that crashed.
    QLocalServer::removeServer(FName);
    if (!FServer->listen(FName)) {
        TZelLog::Write(QStringLiteral("TSingleInstance: cannot listen on %1: %2").arg(FName, FServer->errorString()));
        // The server is deleted again so that FServer stays null and a later Start tries again.
        delete FServer;
        FServer = nullptr;
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    return true;
}

bool TSingleInstance::Send(const QString& APath, int ATimeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(FName);
    if (!socket.waitForConnected(ATimeoutMs))
        return false;
    // An empty path sends an empty payload, which the listener turns into ActivateRequested; a
    // relative path is made absolute against this process's working directory, because AcceptPath
    // refuses relative paths.
    const QByteArray payload = APath.isEmpty() ? QByteArray() : QFileInfo(APath).absoluteFilePath().toUtf8();
    socket.write(Frame(payload));
    if (!socket.waitForBytesWritten(ATimeoutMs))
        return false;
    // The listener closes the connection once it has read the message.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ATimeoutMs);
    return true;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // Each socket is freed once it disconnects, whether after the listener's own disconnect or
        // after abort.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A peer that never finishes its message is cut off.
        QTimer::singleShot(PeerTimeoutMs, socket, [socket] {
            TZelLog::Write(QStringLiteral("TSingleInstance: a peer sent no complete message in time"));
            socket->abort();
        });
        // Bytes that arrived before readyRead was connected would raise no new signal, so they are
        // read here.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TSingleInstance::OnReadyRead(QLocalSocket* ASocket)
{
    QByteArray buffer = ASocket->property(BufferProperty).toByteArray();
    // Limits the buffer to 4 + MaxMessage + 1 bytes, so a peer that keeps sending cannot make it
    // grow without limit.
    buffer += ASocket->read(4 + MaxMessage + 1 - buffer.size());
    if (buffer.size() < 4) {
        ASocket->setProperty(BufferProperty, buffer);
        return;
    }
    // Example: a header holding 256 gives length 256, and the frame is complete once the buffer
    // holds 260 bytes.
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > quint32(MaxMessage)) {
        TZelLog::Write(QStringLiteral("TSingleInstance: message of %1 bytes refused").arg(length));
        ASocket->abort();
        return;
    }
    if (buffer.size() < qsizetype(4 + length)) {
        ASocket->setProperty(BufferProperty, buffer);
        return;
    }
    // Any bytes after the frame are dropped.
    const QByteArray payload = buffer.mid(4, length);
    // The buffer is cleared and the connection closed before the message is handled, so one
    // connection carries one message.
    ASocket->setProperty(BufferProperty, QVariant());
    ASocket->disconnectFromServer();
    if (payload.isEmpty()) {
        emit ActivateRequested();
        return;
    }
    QString reason;
    if (const std::optional<QString> path = AcceptPath(payload, &reason))
        emit FileReceived(*path);
    else
        TZelLog::Write(QStringLiteral("TSingleInstance: message refused: %1").arg(reason));
}
