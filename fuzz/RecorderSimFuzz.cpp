// The stand-in recorder against clients that send arbitrary bytes, one or several connecting at
// once: it may close a connection on what it cannot read, but it never crashes or hangs, answers
// with a request's prefix, serves every client that connected, and goes on serving the next one.
//
// Input: byte 0 the state (normal, recording, initial setting), byte 1 the password (bits 0-1:
// none, or one of three) and the number of clients that connect at once (bits 2-3: one to four).
// Each client but the last takes a 16-bit length and that many bytes, the last one the rest; each
// sends its bytes to the recorder as one stream, then stops sending.

#include "FuzzSupport.h"

#include "RecorderSim.h"
#include "core/link/LinkProtocol.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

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

std::unique_ptr<QTcpSocket> connectTo(std::uint16_t port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    fuzz::check(socket->waitForConnected(kWaitMs), "the recorder accepts");
    return socket;
}

// Sends bytes and stops sending.
void sendAll(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    const QDeadlineTimer deadline(kWaitMs);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            break; // the recorder closed while we were sending
        }
    }
    ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
}

// Collects everything until the recorder closes. (Replies that were still on their way when the
// recorder saw the end of the stream may be lost; only crashes and hangs count here.)
QByteArray collect(QTcpSocket& socket) {
    const QDeadlineTimer deadline(kWaitMs);
    QByteArray replies;
    while (socket.state() == QAbstractSocket::ConnectedState) {
        fuzz::check(!deadline.hasExpired(), "the recorder serves and ends every connection");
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
    const std::uint8_t choice = input.byte();
    const QByteArray& password = kPasswords[choice % std::size(kPasswords)];
    const int clientCount = 1 + ((choice >> 2) & 3);
    RecorderSim& sim = recorder(password);
    sim.setState(static_cast<RecorderState>(state));
    std::vector<QByteArray> streams;
    for (int i = 0; i < clientCount; ++i) {
        const auto bytes = i + 1 < clientCount ? input.bytes(input.word()) : input.rest();
        streams.emplace_back(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    // All connect before any sends, so that they wait for the recorder together.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(connectTo(sim.port()));
    }
    for (int i = 0; i < clientCount; ++i) {
        sendAll(*clients[std::size_t(i)], streams[std::size_t(i)]);
    }
    for (const auto& client : clients) {
        const QByteArray replies = collect(*client);
        // Whatever the bytes were, an answer is a whole header that repeats a request's prefix.
        if (!replies.isEmpty()) {
            fuzz::check(replies.size() >= kLinkHeaderSize, "a reply has its header");
            fuzz::check(isPrefix(replies.left(kLinkPrefixSize)),
                        "a reply repeats a request's prefix");
        }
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
