#include "TSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Collage = QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/collage.zpj");

// A runtime folder of the test's own (private, like the user's): the socket lives there, and the editor started as
// a second process is pointed at it, with its settings and data folders in the same place.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FName = FDir.filePath(QStringLiteral("plimsor-test"));
    }

    // The editor as a later start would run it: argument list as given, in AWorkDir.
    int RunEditor(const QStringList& AArguments, const QString& AWorkDir = QString())
    {
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), FDir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        editor.setProcessEnvironment(env);
        if (!AWorkDir.isEmpty())
            editor.setWorkingDirectory(AWorkDir);
        editor.start(QStringLiteral(PLIMSOR_BIN_DIR "/plimsor"), AArguments);
        EXPECT_TRUE(editor.waitForStarted(10000));
        // The listener answers from this process's event loop while the editor waits for it.
        QDeadlineTimer deadline(20000);
        while (editor.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            editor.waitForFinished(20);
        }
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished();
            ADD_FAILURE() << "the second editor did not end";
            return -1;
        }
        return editor.exitStatus() == QProcess::NormalExit ? editor.exitCode() : -1;
    }

    static void SendRaw(const QString& AName, const QByteArray& ABytes)
    {
        QLocalSocket socket;
        socket.connectToServer(AName);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(ABytes);
        socket.waitForBytesWritten(2000);
        // Let the listener read and close.
        for (int i = 0; i < 20 && socket.state() != QLocalSocket::UnconnectedState; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static QByteArray Framed(const QByteArray& APayload)
    {
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(APayload.size()), frame.data());
        return frame + APayload;
    }

    QTemporaryDir FDir;
    QString FName;
};

} // namespace

// A later start with a project hands it to the running editor and ends with success, opening no window of its own;
// a relative name is made absolute in the folder the later start ran in.
TEST_F(SingleInstance, SecondProcessForwardsItsFileAndExits)
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", FDir.path().toUtf8());
    const QString name = TSingleInstance::DefaultName();
    if (oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    ASSERT_TRUE(name.startsWith(FDir.path())) << name.toStdString();
    TSingleInstance first(name);
    ASSERT_EQ(first.Start(), TSingleInstance::TRole::Primary);
    QSignalSpy received(&first, &TSingleInstance::FileReceived);
    QSignalSpy activate(&first, &TSingleInstance::ActivateRequested);

    EXPECT_EQ(RunEditor({QStringLiteral("collage.zpj")}, QFileInfo(Collage).absolutePath()), 0);
    if (received.isEmpty())
        received.wait(2000);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QFileInfo(Collage).absoluteFilePath());

    // Without a file it only asks the running editor to come forward.
    EXPECT_EQ(RunEditor({}), 0);
    if (activate.isEmpty())
        activate.wait(2000);
    EXPECT_EQ(activate.size(), 1);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstance, OnlyExistingProjectsAndTemplatesAreAccepted)
{
    QTemporaryDir dir;
    const QString folderNamedLikeAProject = dir.filePath(QStringLiteral("folder.zpj"));
    QDir().mkpath(folderNamedLikeAProject);
    const QString upper = dir.filePath(QStringLiteral("Page.ZTM"));
    QFile(upper).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    struct Case {
        QByteArray Message;
        bool Accepted;
    };
    const Case cases[] = {
        {Collage.toUtf8(), true},
        {upper.toUtf8(), true},
        {QByteArray("hello"), false},
        {QByteArray("collage.zpj"), false}, // relative: whose folder?
        {dir.filePath(QStringLiteral("absent.zpj")).toUtf8(), false},
        {folderNamedLikeAProject.toUtf8(), false},
        {text.toUtf8(), false},
        {Collage.toUtf8() + QByteArray("\0.txt", 5), false},
        {QByteArray("/tmp/\xff\xfe.zpj"), false},
        {QByteArray(TSingleInstance::MaxMessage + 1, '/'), false},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(TSingleInstance::AcceptPath(c.Message, &reason).has_value(), c.Accepted)
            << c.Message.left(80).toStdString() << ": " << reason.toStdString();
    }
}

// Whatever arrives on the socket, only a valid path comes out, and the listener keeps serving afterwards.
TEST_F(SingleInstance, BadMessagesAreDroppedAndTheListenerGoesOn)
{
    TSingleInstance first(FName);
    ASSERT_EQ(first.Start(), TSingleInstance::TRole::Primary);
    QSignalSpy received(&first, &TSingleInstance::FileReceived);
    SendRaw(FName, Framed("not a path"));
    SendRaw(FName, Framed(QDir::tempPath().toUtf8()));
    SendRaw(FName, QByteArray("\xff\xff\xff\xff", 4) + QByteArray(1000, 'x')); // claims 4 GB
    SendRaw(FName, Framed(Collage.toUtf8()).left(10));                         // stops half-way
    SendRaw(FName, QByteArray("\x00\x00", 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());

    TSingleInstance second(FName);
    ASSERT_EQ(second.Start(), TSingleInstance::TRole::Secondary);
    ASSERT_TRUE(second.Send(Collage, 100)); // returns once written; the listener runs below
    if (received.isEmpty())
        received.wait(2000);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), Collage);
}

// A socket file left by an editor that crashed answers nobody: the next start takes the name over.
TEST_F(SingleInstance, StaleSocketOfACrashedEditorIsTakenOver)
{
    const QByteArray path = FName.toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd); // bound, never listening, never removed: what a crash leaves
    ASSERT_TRUE(QFileInfo::exists(FName));

    TSingleInstance first(FName);
    EXPECT_EQ(first.Start(), TSingleInstance::TRole::Primary);
    TSingleInstance second(FName);
    EXPECT_EQ(second.Start(), TSingleInstance::TRole::Secondary);
}
