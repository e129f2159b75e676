#pragma once

// A write-only device that accepts `limit` bytes and then refuses every write, so that a writer's
// failure part way is tested without a full volume.

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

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

} // namespace testsupport
