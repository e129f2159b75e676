/*
 * Plays a link recorder on a thread of its own that answers as a test tells it to. start()
 * launches the thread and blocks until it reports its port. For each connection, serve() copies
 * the responder set by arm(), cuts the incoming bytes into requests with requestSize() and acts on
 * the answer to each, sending replies through send(). m_mutex guards m_responder and m_serving,
 * while m_served counts connections that have ended. A caller runs start(), then for each exchange
 * arm(), the exchange itself, waitServed() and disarm().
 */
#include "ScriptedRecorder.h"

#include "core/link/LinkProtocol.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

namespace fuzz {

namespace {

constexpr int kPollMs = 10;
// A connection the client never closes is given up after this long.
constexpr int kConnectionLimitMs = 10000;

bool hasPrefix(const QByteArray& buffer, const char* prefix) {
    return buffer.startsWith(QByteArrayView(prefix, kLinkPrefixSize));
}

} // namespace

class ScriptedRecorder::Thread : public QThread {
public:
    explicit Thread(ScriptedRecorder& owner) : m_owner(owner) {}
    std::promise<std::uint16_t> listening; // 0: could not listen

protected:
    void run() override {
        QTcpServer server;
        if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            listening.set_value(0);
            return;
        }
        listening.set_value(server.serverPort());
        while (!m_owner.m_stopping) {
            // One wait takes every connection that has arrived: serve them all before the next.
            if (!server.hasPendingConnections() && !server.waitForNewConnection(kPollMs)) {
                continue;
            }
            while (!m_owner.m_stopping && server.hasPendingConnections()) {
                // Owning the socket here deletes it before the next connection is taken, rather
                // than together with the server.
                const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                m_owner.serve(*socket);
                // Released after serve() has returned, so m_serving is already lowered when
                // waitServed() succeeds. A connection that found no responder counts too.
                m_owner.m_served.release();
            }
        }
    }

private:
    ScriptedRecorder& m_owner;
};

ScriptedRecorder::ScriptedRecorder() = default;

// The thread uses this object's members, so it has to end before they are destroyed. It notices
// the flag within about one poll, unless a responder is still running.
ScriptedRecorder::~ScriptedRecorder() {
    if (m_thread) {
        m_stopping = true;
        m_thread->wait();
    }
}

bool ScriptedRecorder::start() {
    m_thread = std::make_unique<Thread>(*this);
    // The future is taken before the thread starts, and get() blocks until run() has set either
    // the port or 0.
    auto port = m_thread->listening.get_future();
    m_thread->start();
    m_port = port.get();
    return m_port != 0;
}

void ScriptedRecorder::arm(Responder responder) {
    const QMutexLocker lock(&m_mutex);
    m_responder = std::move(responder);
    // A connection of the previous arming that was served after its wait counts for nothing now.
    while (m_served.tryAcquire()) {
    }
}

// Clearing the responder under the lock keeps new connections from copying it, and the wait then
// lets the running ones finish. A responder must not call this: it would wait for its own
// connection.
void ScriptedRecorder::disarm() {
    QMutexLocker lock(&m_mutex);
    m_responder = nullptr;
    while (m_serving > 0) {
        m_idle.wait(&m_mutex);
    }
}

bool ScriptedRecorder::waitServed(int timeoutMs) {
    return m_served.tryAcquire(1, timeoutMs);
}

int ScriptedRecorder::requestSize(const QByteArray& buffer) {
    if (buffer.size() < kLinkPrefixSize) {
        return 0;
    }
    const auto complete = [&buffer](int size) { return buffer.size() < size ? 0 : size; };
    if (hasPrefix(buffer, kLinkPasswordEnquiry)) {
        return kLinkPrefixSize;
    }
    if (hasPrefix(buffer, kLinkPasswordPrefix)) {
        return complete(kLinkPasswordRequestSize);
    }
    if (hasPrefix(buffer, kLinkReadPrefix) || hasPrefix(buffer, kLinkRemotePrefix)) {
        return complete(kLinkHeaderSize);
    }
    const bool all = hasPrefix(buffer, kLinkWriteAllPrefix);
    if (all || hasPrefix(buffer, kLinkWriteRuntimePrefix)) {
        if (buffer.size() < kLinkHeaderSize) {
            return 0;
        }
        // The four characters after the prefix are the block number, which decides the payload
        // length. A number that does not parse counts as payload 0 and gives -1, so the connection
        // is dropped instead of waiting for bytes.
        bool ok = false;
        const int block = buffer.mid(kLinkPrefixSize, 4).toInt(&ok);
        const int payload =
            ok ? linkBlockPayload(all ? kSettingImageSize : kRuntimePartSize, block) : 0;
        return payload == 0 ? -1 : complete(kLinkHeaderSize + payload);
    }
    return -1;
}

void ScriptedRecorder::serve(QTcpSocket& socket) {
    Responder responder;
    {
        // The responder is copied and counted under one lock, so disarm() sees either no use of it
        // or a count above zero. The copy runs without the lock.
        const QMutexLocker lock(&m_mutex);
        responder = m_responder;
        if (responder) {
            ++m_serving;
        }
    }
    const bool counted = bool(responder);
    // However the connection ends, disarm() learns that this one no longer uses the responder.
    const auto done = qScopeGuard([&] {
        // The copy goes first, so whatever it captured is released before disarm() can return.
        responder = nullptr;
        if (counted) {
            const QMutexLocker lock(&m_mutex);
            --m_serving;
            m_idle.wakeAll();
        }
    });
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QDeadlineTimer limit(kConnectionLimitMs);
    QByteArray buffer;
    bool silent = false;
    while (!m_stopping && !limit.hasExpired() &&
           socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kPollMs)) {
            continue;
        }
        buffer.append(socket.readAll());
        if (silent) {
            buffer.clear(); // a silent recorder reads and forgets until the client gives up
            continue;
        }
        // One read may hold several requests or part of one. The loop answers the whole ones in
        // order and leaves the remainder in the buffer.
        for (int size = requestSize(buffer); size != 0; size = requestSize(buffer)) {
            if (size < 0 || !responder) {
                socket.abort();
                return;
            }
            const QByteArray request = buffer.left(size);
            buffer.remove(0, size);
            const RecorderAnswer answer = responder(request);
            if (answer.kind == RecorderAnswer::Kind::Close) {
                socket.abort();
                return;
            }
            if (answer.kind == RecorderAnswer::Kind::Stall) {
                silent = true;
                buffer.clear();
                break;
            }
            send(socket, answer);
            if (answer.closeAfterReply) {
                socket.disconnectFromHost(); // what was written still goes out
                if (socket.state() != QAbstractSocket::UnconnectedState) {
                    socket.waitForDisconnected(kPollMs);
                }
                return;
            }
        }
    }
    socket.abort();
}

void ScriptedRecorder::send(QTcpSocket& socket, const RecorderAnswer& answer) {
    const qsizetype size = answer.bytes.size();
    qsizetype from = 0;
    const auto write = [&](qsizetype to) {
        socket.write(answer.bytes.mid(from, to - from));
        // Each piece has to leave the socket's buffer before the pause, or the next would join it.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kPollMs)) {
        }
        from = to;
    };
    // Cuts that do not advance or lie at or past the end are skipped: 12 bytes with cuts 4, 4 and
    // 20 go out as 4 and 8.
    for (const qsizetype cut : answer.cuts) {
        if (cut > from && cut < size) {
            write(cut);
            QThread::msleep(static_cast<unsigned long>(answer.pauseMs));
        }
    }
    write(size);
}

} // namespace fuzz
