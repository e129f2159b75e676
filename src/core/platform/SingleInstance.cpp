/*
 * Lets one process hold a named lock, with a socket path beside it in the same folder. tryAcquire
 * comes first, since the socket belongs to whoever holds the lock, and destruction gives up both.
 */
#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QDir dir(folder.isEmpty() ? defaultFolder() : folder);
    m_lockPath = dir.filePath(name + QStringLiteral(".lock"));
    m_socketPath = dir.filePath(name + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() {
    // Closes the socket while the lock is still held, before the members go.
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
    // QLockFile does not create missing folders, and locking would fail without this one.
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // No age limit: only a lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(timeoutMs)) {
        return false;
    }
    // Kept only once locked; destroying it releases the lock.
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::isHeld() const {
    return m_lock && m_lock->isLocked();
}

void SingleInstance::stopListening() {
    // The server closes as it ends.
    m_server.reset();
}
