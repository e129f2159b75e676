#pragma once

// Only one copy of the program runs: the first holds a lock file for its whole life. A lock left
// by a process that died does not block a new start; a live holder's lock is never broken.
//
// The running copy also listens on a local socket beside the lock, so that a later start can hand
// it a file to open. Only the same user can connect, and what arrives is only ever a path. The
// lock needs only Qt Core; the socket is built in the network library (listen and handOver).

#include "core/platform/Label.h"

#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QObject;

inline constexpr const char16_t* kSingleInstanceName = u"58QK21BLD-MUTEX";

// No lock could be made (not a second start); %1 is the lock file or its folder.
inline constexpr Label kLockUnusableMessage{
    "起動の確認用のロックファイルを作れません: %1",
    "Cannot make the lock file that tells whether the program already runs: %1"};

class SingleInstance {
public:
    // folder empty: defaultFolder().
    explicit SingleInstance(const QString& name = QString::fromUtf16(kSingleInstanceName),
                            const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Waits up to timeoutMs for the lock; false when another live process holds it or the lock
    // cannot be made. The lock is held until this object ends.
    bool tryAcquire(int timeoutMs = 100);
    bool isHeld() const;
    // Why the last tryAcquire failed: another copy holds the lock, or no lock can be made there.
    enum class Failure { None, Busy, Unusable };
    Failure failure() const { return m_failure; }
    QString lockFilePath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // While the lock is held: each path a later start hands over goes to `received`, on this
    // thread's event loop. False when the lock is not held or the socket cannot be made.
    bool listen(std::function<void(const QString& path)> received);
    void stopListening();

    // A later start: hands the path to the copy that holds the lock. False when none takes it
    // within timeoutMs, or the socket is not the user's own.
    bool handOver(const QString& path, int timeoutMs = 1000) const;

    // A folder of the user's own, never one another user can make first: the session's runtime
    // folder; without one (no XDG_RUNTIME_DIR) TMPDIR/queldbld-UID, made 0700 and checked to be
    // the user's and no symbolic link, else the same name in the user's cache folder; on Windows
    // QUELDBLD in the user's local application data. Empty when there is none.
    static QString defaultFolder();

private:
    QString m_lockPath;
    QString m_socketPath;
    Failure m_failure = Failure::None;
    std::unique_ptr<QLockFile> m_lock;
    // The local server, known here only as the object whose end closes it.
    std::unique_ptr<QObject> m_server;
};
