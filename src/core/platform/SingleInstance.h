#pragma once

// Only one copy of the program runs: the first holds a lock file for its whole life. A lock left
// by a process that died does not block a new start; a live holder's lock is never broken.

#include <QString>

#include <memory>

class QLockFile;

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
    QString lockFilePath() const { return m_path; }

    static QString defaultFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
