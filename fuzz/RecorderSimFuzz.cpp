// The stand-in recorder against a client that sends arbitrary bytes: it may close the connection
// on what it cannot read, but it never crashes or hangs, answers with a request's prefix, and goes
// on serving the next client.
//
// Input: byte 0 the state (normal, recording, initial setting), byte 1 the password (none, or one
// of three); the rest is sent to the recorder as one stream, then the client stops sending.

#include "FuzzSupport.h"

#include "RecorderSim.h"
#include "core/link/LinkProtocol.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kWaitMs = 5000;

RecorderSim& recorder(const QByteArray& password) {
    // One recorder per password, each living as long as the process.
    static std::map<QByteArray, std::unique_ptr<RecorderSim>> recorders;
    auto& slot = recorders[password];
    if (!slot) {
        slot = std::make_unique<RecorderSim>(
            RecorderSimOptions{.port = 0, .password = password, .keepRequestLog = false});
        fuzz::check(slot->start(), "the stand-in recorder listens");
    }
    return *slot;
}

// Sends bytes, stops sending, and collects everything until the recorder closes. (Replies that
// were still on their way when the recorder saw the end of the stream may be lost; only crashes
// and hangs count here.)
QByteArray exchange(std::uint16_t port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    fuzz::check(socket.waitForConnected(kWaitMs), "the recorder accepts");
    socket.write(bytes);
    const QDeadlineTimer deadline(kWaitMs);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            break; // the recorder closed while we were sending
        }
    }
    ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    QByteArray replies;
    while (socket.state() == QAbstractSocket::ConnectedState) {
        fuzz::check(!deadline.hasExpired(), "the recorder ends a connection the client ended");
        socket.waitForReadyRead(int(deadline.remainingTime()));
        replies.append(socket.readAll());
    }
    replies.append(socket.readAll());
    return replies;
}

bool isPrefix(const QByteArray& bytes) {
    for (const char* prefix : {kLinkPasswordEnquiry, kLinkPasswordPrefix, kLinkReadPrefix,
                               kLinkWriteAllPrefix, kLinkWriteRuntimePrefix, kLinkRemotePrefix}) {
        if (bytes == QByteArrayView(prefix, kLinkPrefixSize)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t state = input.byte() % 3;
    static const QByteArray kPasswords[] = {{}, "pw", "123456", QByteArray("\0a\0", 3)};
    const QByteArray& password = kPasswords[input.byte() % std::size(kPasswords)];
    RecorderSim& sim = recorder(password);
    sim.setState(static_cast<RecorderState>(state));
    const auto rest = input.rest();

    const QByteArray replies = exchange(
        sim.port(), QByteArray(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size())));
    // Whatever the bytes were, an answer is a whole header that repeats a request's prefix.
    if (!replies.isEmpty()) {
        fuzz::check(replies.size() >= kLinkHeaderSize, "a reply has its header");
        fuzz::check(isPrefix(replies.left(kLinkPrefixSize)), "a reply repeats a request's prefix");
    }

    // Whatever came before, the next client is served: an enquiry gets its 12-byte answer.
    QTcpSocket next;
    next.connectToHost(QHostAddress(QHostAddress::LocalHost), sim.port());
    fuzz::check(next.waitForConnected(kWaitMs), "the recorder accepts the next client");
    next.write(kLinkPasswordEnquiry);
    QByteArray answer;
    const QDeadlineTimer deadline(kWaitMs);
    while (answer.size() < kLinkHeaderSize && !deadline.hasExpired() &&
           next.waitForReadyRead(int(deadline.remainingTime()))) {
        answer.append(next.readAll());
    }
    fuzz::check(answer.size() == kLinkHeaderSize && answer.startsWith(kLinkPasswordEnquiry),
                "the recorder still answers the enquiry");
    return 0;
}
