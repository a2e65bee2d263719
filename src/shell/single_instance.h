#pragma once
// One running copy per user, and the hand-off of a second start's file to it.
//
// The running copy listens on a local socket in the user's private runtime
// folder ($XDG_RUNTIME_DIR, mode 0700). Only the same user's processes can
// reach it, and each side checks the other's user id on the connection.
// A second start connects first; only when nobody answers is a leftover
// socket file (from a copy that crashed) removed and taken over. Socket
// options are deliberately left unset: with them QLocalServer::listen renames
// its socket over an existing one and would silently steal a live copy's
// socket.
//
// Wire format, one message per connection: "KTV2", the length of the path in
// UTF-8 as a 32-bit big-endian number, the path. The running copy answers
// "OK" once it holds the path; a connection that sends nothing hands nothing.
// A second start without a file sends the length 0xFFFFFFFF and no path, to
// learn whether the running copy answers at all.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace kartavel {

// The socket of this user's running copy; empty when the user has no private
// runtime folder (then every start runs on its own).
QString HandOffSocketPath();

struct InstanceClaim;

// The running copy's receiving end.
class HandOffServer : public QObject {
    Q_OBJECT
public:
    ~HandOffServer() override;

    const QString &socketPath() const { return mPath; }

    // From now on each path handed over goes to receiver, one after the
    // other in the order they arrived; paths that arrived before this call
    // (while the splash shows) wait and go first. A receiver that opens a
    // nested event loop never sees a second path delivered inside it.
    void startDelivering(std::function<void(const QString &)> receiver);

private:
    friend InstanceClaim ClaimInstance(const QString &socketPath);
    explicit HandOffServer(const QString &path);
    bool listen();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void deliver();

    QString mPath;
    QLocalServer *mServer = nullptr;
    QStringList mPending;
    std::function<void(const QString &)> mReceiver;
    bool mDelivering = false;
};

enum class InstanceState {
    First,          // no other copy: this one listens (server set)
    AlreadyRunning, // another copy answers (connection set, unless it is too busy to accept)
    Unavailable,    // no private folder or socket trouble: run on our own, no hand-off
};

struct InstanceClaim {
    InstanceState state = InstanceState::Unavailable;
    std::unique_ptr<HandOffServer> server;
    std::unique_ptr<QLocalSocket> connection;
    InstanceClaim();
    InstanceClaim(InstanceClaim &&) noexcept;
    InstanceClaim &operator=(InstanceClaim &&) noexcept;
    ~InstanceClaim();
};

// The previous-instance test: connects to a running copy, or becomes the
// running copy. Serialised with a lock file so two starts at the same moment
// cannot both win.
InstanceClaim ClaimInstance(const QString &socketPath = HandOffSocketPath());

// Hands one path to the running copy and waits (up to timeoutMs) until it
// has been received. True when the running copy confirmed it.
bool SendHandOff(QLocalSocket &connection, const QString &path, int timeoutMs = 10000);

// Asks the running copy whether it answers at all (the length field
// 0xFFFFFFFF, no path); it answers "OK" and opens nothing.
bool PingRunningCopy(QLocalSocket &connection, int timeoutMs = 5000);

} // namespace kartavel
