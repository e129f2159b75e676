#pragma once

// A recorder stand-in without a state of its own: it listens on a loopback port and answers each
// complete request with whatever its responder says, any bytes of any length, a closed connection
// or silence. The fuzz target of the link exchange scripts it from the fuzz input.
//
// It serves one connection at a time on a thread of its own with blocking socket calls, so the
// exchange under test runs synchronously on the caller's thread, as in the program. Connections
// that arrive together are served in turn.

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace fuzz {

struct RecorderAnswer {
    enum class Kind { Reply, Close, Stall };
    Kind kind = Kind::Close;
    QByteArray bytes; // for Reply
    // Offsets at which the bytes are cut into pieces, each sent on its own `pauseMs` after the
    // one before; none: one write.
    std::vector<qsizetype> cuts;
    int pauseMs = 0;
    bool closeAfterReply = false; // the connection drops right after the bytes
};

// Called on the recorder's thread for each complete request of the connection.
using Responder = std::function<RecorderAnswer(const QByteArray& request)>;

class ScriptedRecorder {
public:
    ScriptedRecorder();
    ~ScriptedRecorder();
    ScriptedRecorder(const ScriptedRecorder&) = delete;
    ScriptedRecorder& operator=(const ScriptedRecorder&) = delete;

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool start();
    std::uint16_t port() const { return m_port; }

    // The responder for the connections from now on (an exchange may connect again).
    void arm(Responder responder);
    // Waits until the armed connection has been served to its end; false after timeoutMs.
    bool waitServed(int timeoutMs);
    // No responder from now on; returns once no connection is served with the one armed, so that
    // nothing it refers to is used after the caller lets it go.
    void disarm();

    // Bytes of the first complete request in buffer: 0 while incomplete, -1 if none can start so.
    static int requestSize(const QByteArray& buffer);

private:
    class Thread;
    void serve(QTcpSocket& socket);
    void send(QTcpSocket& socket, const RecorderAnswer& answer);

    QMutex m_mutex;
    QWaitCondition m_idle;
    Responder m_responder;
    int m_serving = 0; // connections being served with the armed responder
    QSemaphore m_served;
    std::atomic<bool> m_stopping = false;
    std::uint16_t m_port = 0;
    std::unique_ptr<Thread> m_thread;
};

} // namespace fuzz
