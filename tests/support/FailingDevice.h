#pragma once

// Devices that fail or never end, so that a writer's and a reader's failure paths are tested
// without a full volume or a process at the other end: a write-only device that accepts `limit`
// bytes and then refuses every write; on POSIX systems also a FIFO and character device nodes.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#endif

namespace testsupport {

class FailingDevice final : public QIODevice {
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // What the writer got through before the refusals.
    const QByteArray& written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        const qint64 n = std::min(len, m_limit - qint64(m_written.size()));
        if (n <= 0) {
            return -1;
        }
        m_written.append(data, qsizetype(n));
        return n;
    }

private:
    qint64 m_limit;
    QByteArray m_written;
};

#ifdef Q_OS_UNIX

// A FIFO with the test holding both of its ends, so that nothing that opens it waits for ever: a
// reader that wrongly opens it finds the bytes put in, a writer finds room (a MiB where the system
// allows it) and the test takes what was written.
class Fifo {
public:
    explicit Fifo(const QString& path) : m_path(path) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) == 0) {
            m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
#ifdef F_SETPIPE_SZ
            if (m_fd >= 0) {
                ::fcntl(m_fd, F_SETPIPE_SZ, 1 << 20);
            }
#endif
        }
    }
    ~Fifo() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool ok() const {
        return m_fd >= 0;
    }
    const QString& path() const {
        return m_path;
    }

    // Replaces whatever waits in the FIFO with these bytes.
    bool refill(const QByteArray& bytes) {
        take();
        return ::write(m_fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }
    // Everything that waits in the FIFO.
    QByteArray take() {
        QByteArray all;
        char chunk[65536];
        for (ssize_t n; (n = ::read(m_fd, chunk, sizeof chunk)) > 0;) {
            all.append(chunk, qsizetype(n));
        }
        return all;
    }

private:
    QString m_path;
    int m_fd = -1;
};

// A character device node of the system's own kind ("null", "zero" or "full") inside a test
// folder, so that a writer that wrongly replaces its output replaces only this copy. Making one
// needs the privilege; without it the system's node serves, which such a process cannot replace
// either. Empty when neither is safe to use: a privileged process never gets the system's node.
inline QString deviceNode(const QString& folder, const QString& name) {
#ifdef Q_OS_LINUX
    const unsigned minor = name == QStringLiteral("null")   ? 3
                           : name == QStringLiteral("zero") ? 5
                                                            : 7;
    const QString path = folder + u'/' + name;
    const QByteArray node = QFile::encodeName(path);
    if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
        const int fd = ::open(node.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        ::unlink(node.constData());
    }
#else
    Q_UNUSED(folder);
#endif
    return ::geteuid() == 0 ? QString() : QStringLiteral("/dev/") + name;
}

inline bool isCharDevice(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

inline bool isFifo(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

#endif // Q_OS_UNIX

} // namespace testsupport
