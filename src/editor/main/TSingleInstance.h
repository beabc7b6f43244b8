#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One editor per user: the first process listens on a local socket in the user's runtime folder (only the same
// user may connect); a later process hands its file to it and ends.
//
// Messages are a 4-byte big-endian length and that many bytes of UTF-8: an absolute file path, or nothing (just
// "come to the front"). The listener trusts nothing it receives: only an existing regular file named ".zpj" or
// ".ztm" (any case) is passed on; anything else — text that is no path, a folder, another extension, a message
// longer than MaxMessage, a peer that stalls — is logged and dropped.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class TRole {
        Primary,   // this process listens: it is the editor
        Secondary, // another editor listens: hand the file over with Send and end
        Alone,     // no socket could be made: run without the single-instance service
    };

    // AName: the socket's full path; by default DefaultName().
    explicit TSingleInstance(const QString& AName = DefaultName(), QObject* AParent = nullptr);
    ~TSingleInstance() override;

    // "<runtime folder>/plimsor-<user id>": the runtime folder is private to the user (XDG_RUNTIME_DIR).
    static QString DefaultName();
    static constexpr int MaxMessage = 64 * 1024;
    static constexpr int PeerTimeoutMs = 5000;

    // Decides the role. A socket left behind by an editor that crashed (nobody answers) is removed and taken
    // over. Two processes starting at once are put in order by a lock file beside the socket.
    TRole Start();
    TRole Role() const { return FRole; }
    const QString& Name() const { return FName; }

    // As the secondary: sends APath (made absolute here; empty: only bring the editor to the front). True when
    // the message was delivered.
    bool Send(const QString& APath, int ATimeoutMs = 3000) const;

    // The accepted path for a received message, or nothing (with the reason in AReason).
    static std::optional<QString> AcceptPath(const QByteArray& AMessage, QString* AReason = nullptr);

signals:
    // A valid project or template path arrived from another process.
    void FileReceived(const QString& APath);
    // Another process started without a file: the editor should come to the front.
    void ActivateRequested();

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* ASocket);
    bool Listen();

    QString FName;
    QLocalServer* FServer = nullptr;
    TRole FRole = TRole::Alone;
};
