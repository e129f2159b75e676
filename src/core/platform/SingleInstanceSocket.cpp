#include "core/platform/HandOverSocket.h"

#include "core/platform/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Far more than any path; a peer sending more is not handing over a file name.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
// A later start hands its path over at once; a connection still open after this long is idle
// and goes, so that nobody can hold the program's files open by connecting and waiting.
constexpr int kIdleConnectionMs = 3000;

} // namespace

std::unique_ptr<QObject> listenForHandOvers(const QString& socketPath,
                                            std::function<void(const QString& path)> received) {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever held the lock before is gone, so a socket left behind is nobody's.
    QLocalServer::removeServer(socketPath);
    if (!server->listen(socketPath)) {
        return nullptr;
    }
    QLocalServer* s = server.get();
    QObject::connect(s, &QLocalServer::newConnection, s, [s, received = std::move(received)] {
        while (QLocalSocket* peer = s->nextPendingConnection()) {
            // The message is the whole of what the peer sends before it closes.
            const auto finish = [peer, received] {
                if (peer->property("finished").toBool()) {
                    return;
                }
                peer->setProperty("finished", true);
                const QByteArray message = peer->readAll();
                peer->deleteLater();
                const QString path = QString::fromUtf8(message);
                if (!path.isEmpty() && message.size() <= kMaxMessageBytes && received) {
                    received(path);
                }
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                if (peer->bytesAvailable() > kMaxMessageBytes) {
                    peer->abort();
                }
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, finish);
            QTimer::singleShot(kIdleConnectionMs, peer, [peer] {
                // Dropped, not taken: what it sent so far is no finished message.
                peer->setProperty("finished", true);
                peer->abort();
                peer->deleteLater();
            });
            if (peer->state() != QLocalSocket::ConnectedState) {
                finish();
            }
        }
    });
    return server;
}

bool handOverTo(const QString& socketPath, const QString& path, int timeoutMs) {
#ifdef Q_OS_UNIX
    // A file name goes only to a socket of the user's own.
    const QFileInfo socket(socketPath);
    if (!socket.exists() || socket.ownerId() != ::getuid()) {
        return false;
    }
#endif
    QLocalSocket peer;
    peer.connectToServer(socketPath);
    if (!peer.waitForConnected(timeoutMs)) {
        return false;
    }
    peer.write(path.toUtf8());
    // The wait also returns false when nothing is left to write, so an empty buffer counts as
    // sent.
    const bool sent = peer.waitForBytesWritten(timeoutMs) || peer.bytesToWrite() == 0;
    peer.disconnectFromServer();
    if (peer.state() != QLocalSocket::UnconnectedState) {
        peer.waitForDisconnected(timeoutMs);
    }
    return sent;
}

bool SingleInstance::listen(std::function<void(const QString& path)> received) {
    // The old server must close before a new one takes the same path.
    stopListening();
    // Checked before listenForHandOvers, which removes the socket at that path: without the lock
    // it could be a live copy's.
    if (!isHeld()) {
        return false;
    }
    m_server = listenForHandOvers(m_socketPath, std::move(received));
    return m_server != nullptr;
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const {
    return handOverTo(m_socketPath, path, timeoutMs);
}
