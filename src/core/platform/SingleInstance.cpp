#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Far more than any path; a peer sending more is not handing over a file name.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QDir dir(folder.isEmpty() ? defaultFolder() : folder);
    m_lockPath = dir.filePath(name + QStringLiteral(".lock"));
    m_socketPath = dir.filePath(name + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() {
    stopListening();
}

QString SingleInstance::defaultFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        dir = QDir::tempPath();
    }
    return dir;
}

bool SingleInstance::tryAcquire(int timeoutMs) {
    if (isHeld()) {
        return true;
    }
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // No age limit: only a lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(timeoutMs)) {
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::isHeld() const {
    return m_lock && m_lock->isLocked();
}

bool SingleInstance::listen(std::function<void(const QString& path)> received) {
    stopListening();
    if (!isHeld()) {
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever held the lock before is gone, so a socket left behind is nobody's.
    QLocalServer::removeServer(m_socketPath);
    if (!server->listen(m_socketPath)) {
        return false;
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
            if (peer->state() != QLocalSocket::ConnectedState) {
                finish();
            }
        }
    });
    m_server = std::move(server);
    return true;
}

void SingleInstance::stopListening() {
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const {
#ifdef Q_OS_UNIX
    // A file name goes only to a socket of the user's own.
    const QFileInfo socket(m_socketPath);
    if (!socket.exists() || socket.ownerId() != ::getuid()) {
        return false;
    }
#endif
    QLocalSocket peer;
    peer.connectToServer(m_socketPath);
    if (!peer.waitForConnected(timeoutMs)) {
        return false;
    }
    peer.write(path.toUtf8());
    const bool sent = peer.waitForBytesWritten(timeoutMs) || peer.bytesToWrite() == 0;
    peer.disconnectFromServer();
    if (peer.state() != QLocalSocket::UnconnectedState) {
        peer.waitForDisconnected(timeoutMs);
    }
    return sent;
}
