#pragma once

// Only one copy of the program runs: the first holds a lock file for its whole life. A lock left
// by a process that died does not block a new start; a live holder's lock is never broken.
//
// The running copy also listens on a local socket beside the lock, so that a later start can hand
// it a file to open. Only the same user can connect, and what arrives is only ever a path. The
// lock needs only Qt Core; the socket is built in the network library (listen and handOver).

#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QObject;

inline constexpr const char16_t* kSingleInstanceName = u"58QK21BLD-MUTEX";

class SingleInstance {
public:
    // folder empty: the user's runtime folder, or the temporary folder when there is none.
    explicit SingleInstance(const QString& name = QString::fromUtf16(kSingleInstanceName),
                            const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Waits up to timeoutMs for the lock; false when another live process holds it or the lock
    // cannot be made. The lock is held until this object ends.
    bool tryAcquire(int timeoutMs = 100);
    bool isHeld() const;
    QString lockFilePath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // While the lock is held: each path a later start hands over goes to `received`, on this
    // thread's event loop. False when the lock is not held or the socket cannot be made.
    bool listen(std::function<void(const QString& path)> received);
    void stopListening();

    // A later start: hands the path to the copy that holds the lock. False when none takes it
    // within timeoutMs, or the socket is not the user's own.
    bool handOver(const QString& path, int timeoutMs = 1000) const;

    static QString defaultFolder();

private:
    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    // The local server, known here only as the object whose end closes it.
    std::unique_ptr<QObject> m_server;
};
