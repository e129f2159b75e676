#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// A folder only this user can enter: made 0700 when missing; an existing one must be a real
// folder (not a symbolic link) of this user. Another user who made it first cannot stand in our
// way.
bool privateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    // Ours, but opened to others (by hand, or an old umask): close it again.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(native.constData(), S_IRWXU) != 0) {
        return false;
    }
    return true;
}

// Without a session's runtime folder: a folder of the user's own in the temporary folder, its
// name carrying the user id; should another user hold that name, one in the user's cache folder.
QString userFallbackFolder() {
    const QString uid = QString::number(::geteuid());
    const QString inTemp = QDir(QDir::tempPath()).filePath(QStringLiteral("queldbld-") + uid);
    if (privateFolder(inTemp)) {
        return inTemp;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString inCache = QDir(cache).filePath(QStringLiteral("queldbld-") + uid);
        if (privateFolder(inCache)) {
            return inCache;
        }
    }
    return QString();
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString base = folder.isEmpty() ? defaultFolder() : folder;
    if (base.isEmpty()) {
        return; // no folder of the user's own: nothing to lock, reported as unusable
    }
    const QDir dir(base);
    m_lockPath = dir.filePath(name + QStringLiteral(".lock"));
    m_socketPath = dir.filePath(name + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() {
    // Closes the socket while the lock is still held, before the members go.
    stopListening();
}

QString SingleInstance::defaultFolder() {
#ifdef Q_OS_WIN
    // The user's local application data (never the profile folder the user sees and roams).
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = QDir(local).filePath(QStringLiteral("QUELDBLD"));
    return QDir().mkpath(dir) ? dir : QDir::tempPath();
#elif defined(Q_OS_UNIX)
    // Asked only when set: Qt's own fallback for an unset one is a shared name in /tmp, and it
    // warns on standard error.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt returns it only when it is the user's own and closed to others.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && privateFolder(runtime)) {
            return runtime;
        }
    }
    return userFallbackFolder();
#else
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        dir = QDir::tempPath();
    }
    return dir;
#endif
}

bool SingleInstance::tryAcquire(int timeoutMs) {
    if (isHeld()) {
        return true;
    }
    m_failure = Failure::Unusable;
    if (m_lockPath.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // No age limit: only a lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(timeoutMs)) {
        if (lock->error() == QLockFile::LockFailedError) {
            m_failure = Failure::Busy;
        }
        return false;
    }
    m_failure = Failure::None;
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
