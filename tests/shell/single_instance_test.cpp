// The single-copy test and the hand-off between real processes: this test
// process or a started program is the running copy, the program itself is
// the second start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/single_instance.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace kartavel;

namespace {
// This is the program binary built next to the tests; it is started as the second or crashed copy.
QString Program()
{
    return test::BinaryDir() + QStringLiteral("/kartavel");
}

// Polls done while processing events in slices of at most 20 ms, so a server in this process keeps
// serving during the wait. Returns false once ms has passed. With a predicate that is never true,
// it works as a sleep that still handles events.
bool WaitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs a second start to its end while this process goes on serving; the
// exit code, or -1 when it did not end by itself.
int RunSecondStart(const QStringList &args)
{
    QProcess p;
    // The child's error output goes to the test log, so a failing second start can be diagnosed
    // there.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Program(), args);
    if (!p.waitForStarted(10000))
        return -1;
    // waitForFinished(5) blocks for only a moment, and WaitUntil processes events in between. That
    // lets the server in this process answer the child while it runs.
    if (!WaitUntil([&] { return p.state() == QProcess::NotRunning || p.waitForFinished(5); })) {
        // A child still running after WaitUntil's default 20 s is killed and counted as not ending
        // by itself.
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A crash also gives -1, so only a clean exit yields a usable code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// True only when something accepts a connection within 500 ms. The connection is aborted without
// sending anything.
bool Answers(const QString &socketPath)
{
    QLocalSocket s;
    s.connectToServer(socketPath);
    const bool ok = s.waitForConnected(500);
    s.abort();
    return ok;
}

// Returns 0 when stat fails. Tests compare inodes to tell whether the socket file was removed and
// bound again.
ino_t Inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Files to hand over, with blanks and non-ASCII in their names.
class HandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The canonical path keeps the expected strings free of symbolic links and dot segments.
        const QString dir = QFileInfo(tmp.path()).canonicalFilePath();
        plain = dir + QStringLiteral("/plain.mw1");
        spaced = dir + QStringLiteral("/Class 4b maps/Éire et Ünit 3 地図.mw1");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(spaced).path()));
        // Both files are created empty because they must exist: a path to a missing file arrives
        // as an empty string.
        for (const QString &p : {plain, spaced}) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        socketPath = HandOffSocketPath();
        ASSERT_FALSE(socketPath.isEmpty());
    }

    // Claims the single-copy socket for this test process and expects to be the first copy. The
    // server is null when the claim did not yield First, which callers catch with ASSERT_TRUE.
    std::unique_ptr<HandOffServer> becomeRunningCopy()
    {
        InstanceClaim claim = ClaimInstance(socketPath);
        EXPECT_EQ(claim.state, InstanceState::First);
        return std::move(claim.server);
    }

    // Wraps the path in double quotes, as an argument arrives when the quotes reach the program.
    static QString quoted(const QString &p) { return QStringLiteral("\"") + p + u'"'; }

    QTemporaryDir tmp;
    QString plain;
    QString spaced;
    QString socketPath;
    // Paths delivered to this process, in the order they arrived.
    QStringList received;
};
} // namespace

TEST_F(HandOff, SocketLivesInTheUsersPrivateFolder)
{
    EXPECT_EQ(socketPath, test::TestRoot() + QStringLiteral("/runtime/kartavel-2.socket"));
    const QFileInfo dir(QFileInfo(socketPath).path());
    // The folder holding the socket must grant nothing to group or others. An empty socket path
    // gives Unavailable instead of a claim.
    EXPECT_EQ(dir.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(ClaimInstance(QString()).state, InstanceState::Unavailable);
}

TEST_F(HandOff, EveryHandOffArrivesIntact)
{
    auto server = becomeRunningCopy();
    ASSERT_TRUE(server);
    server->startDelivering([this](const QString &p) { received.append(p); });

    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{quoted(plain)}, plain},                               // as a shell quotes it
        {{spaced}, spaced},                                     // as a desktop passes it
        {{quoted(spaced)}, spaced},                             //
        {spaced.split(u' '), spaced},                           // typed unquoted in a terminal
        {{quoted(plain)}, plain},                               // the same file again still arrives
        {{plain}, plain},                                       //
        {{quoted(plain + QStringLiteral(".gone"))}, QString()}, // no such file: its empty long form
    };
    QStringList expected;
    for (const auto &c : cases) {
        // Every second start, including the one naming a missing file, ends with exit code 0.
        EXPECT_EQ(RunSecondStart(c.args), 0) << c.args.join(u' ').toStdString();
        expected.append(c.expected);
        // Each delivery is awaited before the next start, so the received order matches the order
        // of the cases.
        EXPECT_TRUE(WaitUntil([&] { return received.size() == expected.size(); }, 5000));
    }
    EXPECT_EQ(received, expected);
}

TEST_F(HandOff, SecondStartWithoutAPathSendsNothing)
{
    auto server = becomeRunningCopy();
    ASSERT_TRUE(server);
    server->startDelivering([this](const QString &p) { received.append(p); });

    // A start without a path comes first. Had it sent anything, that would arrive before plain and
    // break the equality below.
    EXPECT_EQ(RunSecondStart({}), 0);
    EXPECT_EQ(RunSecondStart({plain}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList{plain});
}

TEST_F(HandOff, PathsHandedOverBeforeTheMainWindowWait)
{
    auto server = becomeRunningCopy();
    ASSERT_TRUE(server);
    // Both second starts end with 0 even though nothing is delivered yet, so the running copy
    // holds the paths until startDelivering.
    EXPECT_EQ(RunSecondStart({plain}), 0);
    EXPECT_EQ(RunSecondStart({spaced}), 0);
    // Events are processed for 200 ms, which gives a premature delivery the chance to show up.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(received.isEmpty());

    server->startDelivering([this](const QString &p) { received.append(p); });
    EXPECT_TRUE(WaitUntil([&] { return received.size() == 2; }, 5000));
    // Held paths come out in the order they were sent once delivery starts.
    EXPECT_EQ(received, (QStringList{plain, spaced}));
}

TEST_F(HandOff, StaleSocketOfACrashedCopyIsReplaced)
{
    QProcess crashed;
    crashed.start(Program(), {});
    ASSERT_TRUE(crashed.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return Answers(socketPath); }));
    // kill ends the copy without any cleanup, so its socket file stays behind with no listener.
    crashed.kill();
    crashed.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(socketPath)); // left behind
    ASSERT_FALSE(Answers(socketPath));

    // The claim must still come out as First, replacing the stale socket.
    auto server = becomeRunningCopy();
    ASSERT_TRUE(server);
    server->startDelivering([this](const QString &p) { received.append(p); });
    EXPECT_EQ(RunSecondStart({quoted(plain)}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList{plain});
}

TEST_F(HandOff, LiveCopyIsNeverReplaced)
{
    QProcess running;
    running.start(Program(), {});
    ASSERT_TRUE(running.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return Answers(socketPath); }));
    // The inode identifies this socket file; an unchanged inode later shows it was never unlinked
    // and bound again.
    const ino_t socketFile = Inode(socketPath);
    ASSERT_NE(socketFile, ino_t(0));

    // Another claim in this process and another start of the program both
    // find the running copy and leave its socket alone.
    {
        InstanceClaim claim = ClaimInstance(socketPath);
        EXPECT_EQ(claim.state, InstanceState::AlreadyRunning);
        // A claim against a live copy gets a connection to it and no server of its own.
        EXPECT_TRUE(claim.connection);
        EXPECT_FALSE(claim.server);
    }
    EXPECT_EQ(RunSecondStart({}), 0);
    EXPECT_EQ(RunSecondStart({plain}), 0);

    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(Inode(socketPath), socketFile);
    EXPECT_TRUE(Answers(socketPath));
    running.kill();
    running.waitForFinished();
}

TEST_F(HandOff, BrokenMessagesAreDropped)
{
    auto server = becomeRunningCopy();
    ASSERT_TRUE(server);
    server->startDelivering([this](const QString &p) { received.append(p); });

    // The framing is "KTV2" followed by a 4-byte big-endian length.
    const auto header = [](quint32 length) {
        QByteArray h("KTV2");
        char n[4];
        qToBigEndian(length, n);
        return h + QByteArray(n, 4);
    };
    const QByteArray messages[] = {
        QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n"), // not ours
        header(100) + QByteArray(10, 'x'),           // cut short
        header(0x7fffffff),                          // absurd length
    };
    for (const QByteArray &m : messages) {
        QLocalSocket s;
        s.connectToServer(socketPath);
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(m);
        s.waitForBytesWritten(2000);
        // Each client waits 100 ms before aborting, so the server reads what was sent before the
        // connection drops.
        WaitUntil([] { return false; }, 100);
        s.abort();
    }
    EXPECT_EQ(RunSecondStart({plain}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !received.isEmpty(); }, 5000));
    // The extra wait gives any late delivery from the broken messages time to appear. received
    // must still hold only plain.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(received, QStringList{plain});
}

// The running copy refuses a connection from another user even when the
// folder and socket permissions would let it through.
TEST_F(HandOff, OtherUsersAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir open;
    ASSERT_TRUE(open.isValid());
    // Mode 0711 lets any user pass through the folder to reach the socket by name.
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0711), 0);
    const QString path = open.path() + QStringLiteral("/kartavel-2.socket");
    InstanceClaim claim = ClaimInstance(path);
    ASSERT_EQ(claim.state, InstanceState::First);
    // Mode 0777 on the socket lets any user connect. A refusal must therefore come from the
    // running copy itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    claim.server->startDelivering([this](const QString &p) { received.append(p); });

    QByteArray message("KTV2");
    char n[4];
    qToBigEndian(quint32(plain.toUtf8().size()), n);
    // This builds the same framing a second start sends: magic, big-endian UTF-8 byte length, then
    // the UTF-8 path.
    message += QByteArray(n, 4) + plain.toUtf8();
    const QByteArray socketName = QFile::encodeName(path);

    // A raw client in a forked child: 0 when the copy confirmed, 1 when it
    // hung up, 2 when it could not connect at all.
    const auto handOffAs = [&](uid_t uid) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // setgid has to come before setuid, since a process that has given up root can no
            // longer change its group. Exit code 3 means the switch failed.
            if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            ::memcpy(addr.sun_path, socketName.constData(), size_t(socketName.size()));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
                ::_exit(2);
            if (::write(fd, message.constData(), size_t(message.size())) != message.size())
                ::_exit(1);
            char answer[2] = {};
            ::_exit(::read(fd, answer, 2) == 2 && answer[0] == 'O' && answer[1] == 'K' ? 0 : 1);
        }
        int status = -1;
        // waitpid with WNOHANG is polled inside WaitUntil. A blocking wait would stop this
        // process's server from handling the child's connection.
        WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000);
        // status stays -1 when the child was not reaped within 10 s, and that gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // A connection from a different uid is hung up on, and nothing is delivered.
    EXPECT_EQ(handOffAs(65534), 1);
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(received.isEmpty());
    // The same message from this process's own uid is confirmed and delivered.
    EXPECT_EQ(handOffAs(::getuid()), 0);
    EXPECT_TRUE(WaitUntil([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList{plain});
}

namespace {
// A running copy that hangs: its socket is listening, so connections are
// made, but nobody ever reads from them.
class HungCopy {
public:
    // Any file at the path is unlinked first so that bind can succeed. The name is cut to leave
    // room for the terminating zero in the zero-initialised address. Once listen succeeds,
    // connections complete without ever being accepted.
    explicit HungCopy(const QString &path)
    {
        mFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(addr.sun_path, name.constData(), std::min(size_t(name.size()), sizeof addr.sun_path - 1));
        ::unlink(name.constData());
        mOk = ::bind(mFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(mFd, 8) == 0;
        mPath = name;
    }
    // Closes the socket and removes its file, so later tests find no leftover socket.
    ~HungCopy()
    {
        ::close(mFd);
        ::unlink(mPath.constData());
    }
    bool ok() const { return mOk; }

private:
    int mFd = -1;
    bool mOk = false;
    QByteArray mPath;
};
} // namespace

TEST_F(HandOff, AHungCopyIsNotTakenForAnAnswer)
{
    HungCopy hung(socketPath);
    ASSERT_TRUE(hung.ok());
    for (const QString &commandLine : {QString(), quoted(plain)}) {
        // The connection succeeds, so the claim reports AlreadyRunning. The hang only shows up
        // when sending.
        InstanceClaim claim = ClaimInstance(socketPath);
        ASSERT_EQ(claim.state, InstanceState::AlreadyRunning);
        // With no confirmation within 300 ms, sending fails. This holds both for an empty command
        // line and for one carrying a path.
        EXPECT_FALSE(SendToPrevInstance(claim.connection.get(), commandLine, 300))
            << commandLine.toStdString();
    }
    // A null connection also yields false.
    EXPECT_FALSE(SendToPrevInstance(nullptr, quoted(plain), 300));
}

TEST_F(HandOff, ASecondStartTellsWhenTheRunningCopyDoesNotAnswer)
{
    // It used to end at once without a word (or drop its file after ten
    // seconds); now it asks, and waits for the user's answer.
    HungCopy hung(socketPath);
    ASSERT_TRUE(hung.ok());
    QProcess second;
    second.start(Program(), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The test passes if the second start is still running after nine seconds. It is then killed,
    // because nobody answers its question here.
    EXPECT_FALSE(second.waitForFinished(9000)) << "ended with " << second.exitCode();
    second.kill();
    second.waitForFinished();
}

TEST(AnotherCopy, TheQuestionNamesTheFileAndYesStartsOne)
{
    for (const BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::No}) {
        // The recorder answers every box with the given answer and keeps each box that was shown.
        test::BoxRecorder boxes(answer);
        // AskToStartAnotherCopy returns true only for a Yes answer, with or without a file.
        EXPECT_EQ(AskToStartAnotherCopy(QStringLiteral("/home/t/unit 3.mw1")), answer == BoxAnswer::Yes);
        EXPECT_EQ(AskToStartAnotherCopy(QString()), answer == BoxAnswer::Yes);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String("does not answer")));
        // The first question names the file in double quotes. The second, with no file, still asks
        // whether to start another copy.
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String("\"/home/t/unit 3.mw1\"")));
        EXPECT_TRUE(boxes.boxes[1].text.contains(QLatin1String("start another copy")));
        EXPECT_EQ(boxes.boxes[0].style, box::kYesNo | box::kExclamation);
    }
}
