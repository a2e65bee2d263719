/*
 * Implements the one-copy-per-user test and the hand-off of a file path over a local socket.
 * ClaimInstance works under a lock file. It first tries to connect to a listener, and only when
 * nobody is there, or a dead socket file refuses, does it create a HandOffServer and listen. The
 * server accepts connections, checks the peer's user and reads one framed message per connection.
 * It answers with the acknowledgement and queues the path; deliver later passes the queued paths,
 * from the event loop, to the receiver set by startDelivering. The sending side builds a path or a
 * ping message in SendAndConfirm and waits within one deadline for the same acknowledgement.
 */
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kartavel {
namespace {
// The first four bytes of every message; readFrom aborts any connection whose header does not
// start with them.
constexpr char kMagic[4] = {'K', 'T', 'V', '2'};
// A length no path has: "are you there?", answered but handing nothing over.
constexpr quint32 kPingLength = 0xFFFFFFFF;
// Four magic bytes followed by a four-byte big-endian length.
constexpr qsizetype kHeaderSize = 8;
// Upper bound on a path's UTF-8 length; the server aborts on a larger length before waiting for
// its bytes, so it never waits for more than 64 KiB of path.
constexpr quint32 kMaxPathBytes = 64 * 1024;
// A connection still open five seconds after it was accepted is aborted; the timer is bound to the
// socket, so it goes away with a socket already deleted.
constexpr int kConnectionTimeoutMs = 5000;
const QByteArray kAck = QByteArrayLiteral("OK");

// True when the process at the other end of the socket runs as this user.
bool PeerIsSameUser(qintptr fd)
{
#if defined(Q_OS_LINUX)
    // SO_PEERCRED gives the credentials of the connecting process; a failed query counts as a
    // different user.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    // Other Unix systems make the same check with getpeereid.
    if (::getpeereid(int(fd), &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#else
    Q_UNUSED(fd);
    return true; // the pipe's access rights keep other users out
#endif
}
} // namespace

// On Unix the socket goes in the runtime folder only when that folder is a directory owned by this
// user with no group or other permission bits; anything else gives an empty path, which
// ClaimInstance turns into Unavailable. Elsewhere it is a pipe name made per user from USERNAME.
QString HandOffSocketPath()
{
#ifdef Q_OS_UNIX
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return QString();
    const QFileInfo fi(dir);
    const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!fi.isDir() || fi.ownerId() != ::getuid() || (fi.permissions() & open))
        return QString();
    return dir + QStringLiteral("/kartavel-2.socket");
#else
    return QStringLiteral("kartavel-2-") + qEnvironmentVariable("USERNAME");
#endif
}

// The QLocalServer is a child of this object and dies with it; only off Unix are socket options
// set, limiting the pipe to this user.
HandOffServer::HandOffServer(const QString &path) : mPath(path), mServer(new QLocalServer(this))
{
#ifndef Q_OS_UNIX
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(mServer, &QLocalServer::newConnection, this, &HandOffServer::acceptConnections);
}

HandOffServer::~HandOffServer()
{
    // Closing removes our socket file, so the next start need not clean up.
    mServer->close();
}

bool HandOffServer::listen()
{
    return mServer->listen(mPath);
}

void HandOffServer::acceptConnections()
{
    // Drains every pending connection, since several may be waiting behind one newConnection
    // signal.
    while (QLocalSocket *socket = mServer->nextPendingConnection()) {
        // Every accepted socket deletes itself once disconnected, whether it was aborted here or
        // finished by readFrom.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A peer that connects and stalls is dropped.
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected raise no further signal, so they are
        // read now.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Handles one message per connection and peeks until it is complete, so a partial message stays
// buffered: with a header announcing 12 path bytes and only 5 of them in, it returns and waits;
// once 20 bytes are available the path is taken.
void HandOffServer::readFrom(QLocalSocket *socket)
{
    // After the one message, anything else the peer sends is read and discarded.
    if (socket->property("kartavelDone").toBool()) {
        socket->readAll();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    const QByteArray header = socket->peek(kHeaderSize);
    if (!header.startsWith(QByteArray(kMagic, 4))) {
        socket->abort();
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(header.constData() + 4);
    // A ping consumes only the header, is acknowledged and queues nothing.
    if (length == kPingLength) {
        socket->read(kHeaderSize);
        socket->setProperty("kartavelDone", true);
        socket->write(kAck);
        socket->flush();
        socket->disconnectFromServer();
        return;
    }
    if (length > kMaxPathBytes) {
        socket->abort();
        return;
    }
    // The whole path must be buffered before any byte is consumed.
    if (socket->bytesAvailable() < kHeaderSize + qint64(length))
        return;
    socket->read(kHeaderSize);
    const QString path = QString::fromUtf8(socket->read(length));
    socket->setProperty("kartavelDone", true);
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();

    mPending.append(path);
    // Hand the path on from the event loop, not from inside this socket slot.
    QMetaObject::invokeMethod(this, &HandOffServer::deliver, Qt::QueuedConnection);
}

void HandOffServer::startDelivering(std::function<void(const QString &)> receiver)
{
    mReceiver = std::move(receiver);
    QMetaObject::invokeMethod(this, &HandOffServer::deliver, Qt::QueuedConnection);
}

// mDelivering stops re-entry: a queued deliver that runs inside a nested event loop opened by the
// receiver returns at once, and the outer loop then takes the new path. Without a receiver the
// paths stay in mPending.
void HandOffServer::deliver()
{
    if (!mReceiver || mDelivering)
        return;
    mDelivering = true;
    while (!mPending.isEmpty())
        mReceiver(mPending.takeFirst());
    mDelivering = false;
}

InstanceClaim::InstanceClaim() = default;
InstanceClaim::InstanceClaim(InstanceClaim &&) noexcept = default;
InstanceClaim &InstanceClaim::operator=(InstanceClaim &&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

// The lock is held until the function returns, so two starts cannot both find no listener and both
// listen; if it cannot be had within five seconds the test still runs, unlocked.
InstanceClaim ClaimInstance(const QString &socketPath)
{
    InstanceClaim claim;
    if (socketPath.isEmpty())
        return claim;

    QLockFile lock(socketPath + QStringLiteral(".lock"));
    // A lock left by a crashed start is taken over by QLockFile itself.
    const bool locked = lock.tryLock(5000);

    // A second round runs only when listening failed without the lock, because another start may
    // just have begun listening.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath);
        // A listener run by a different user leaves the claim Unavailable, with no connection.
        if (socket->waitForConnected(3000)) {
            if (PeerIsSameUser(socket->socketDescriptor())) {
                claim.state = InstanceState::AlreadyRunning;
                claim.connection = std::move(socket);
            }
            return claim;
        }
        switch (socket->error()) {
        case QLocalSocket::SocketTimeoutError:
            // Someone listens but is too busy to accept: never take its place.
            claim.state = InstanceState::AlreadyRunning;
            return claim;
        case QLocalSocket::ConnectionRefusedError:
            // A socket file nobody listens on: left by a copy that crashed.
            QLocalServer::removeServer(socketPath);
            break;
        // No socket file at all: go straight to listening. Any other error leaves the claim
        // Unavailable.
        case QLocalSocket::ServerNotFoundError: break;
        default: return claim;
        }
        std::unique_ptr<HandOffServer> server(new HandOffServer(socketPath));
        if (server->listen()) {
            claim.state = InstanceState::First;
            claim.server = std::move(server);
            return claim;
        }
        // Without the lock another start may have won the race: ask again.
        if (locked)
            return claim;
    }
    return claim;
}

namespace {
// Sends one message and waits for the running copy's answer.
bool SendAndConfirm(QLocalSocket &connection, quint32 lengthField, const QByteArray &bytes, int timeoutMs)
{
    QByteArray message(kMagic, 4);
    char length[4];
    qToBigEndian<quint32>(lengthField, length);
    message.append(length, 4);
    message.append(bytes);

    // One deadline covers writing and waiting for the answer, so the whole exchange takes at most
    // timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    connection.write(message);
    while (connection.bytesToWrite() > 0) {
        if (!connection.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray answer;
    // Reads until the two acknowledgement bytes are in or the deadline passes; a short or
    // different answer gives false.
    while (answer.size() < kAck.size()) {
        if (connection.bytesAvailable() == 0 && !connection.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer.append(connection.read(kAck.size() - answer.size()));
    }
    connection.disconnectFromServer();
    return answer == kAck;
}
} // namespace

bool SendHandOff(QLocalSocket &connection, const QString &path, int timeoutMs)
{
    const QByteArray bytes = path.toUtf8();
    // The size is checked before sending as well, so a path that is too long fails at once instead
    // of being aborted by the server.
    if (quint32(bytes.size()) > kMaxPathBytes)
        return false;
    return SendAndConfirm(connection, quint32(bytes.size()), bytes, timeoutMs);
}

bool PingRunningCopy(QLocalSocket &connection, int timeoutMs)
{
    return SendAndConfirm(connection, kPingLength, QByteArray(), timeoutMs);
}

} // namespace kartavel
