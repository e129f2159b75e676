#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    m_path = QDir(dir).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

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
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_path);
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
