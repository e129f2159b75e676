// The socket side of the exchange, in queld_net so that queld_core stays free of Qt Network.

#include "core/link/LinkExchange.h"

#include "core/platform/Secrets.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        wipeBytes(bytes.data(), std::size_t(bytes.size()));
    }
    bytes.clear();
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// How soon a waiting exchange notices that its user cancelled.
constexpr int kCancelSliceMs = 50;

// The socket of one exchange, used synchronously with bounded waits. Waits for replies and sends
// are cut into short slices so that a cancel ends the exchange at once, with the socket aborted
// on its own thread.
class Connection {
public:
    explicit Connection(const LinkOptions& options, const LinkCallbacks* callbacks = nullptr)
        : m_options(options), m_callbacks(callbacks) {}
    ~Connection() { m_socket.abort(); }

    bool open(const QHostAddress& address) {
        if (cancelled()) {
            return false;
        }
        m_socket.connectToHost(address, m_options.port);
        // The connect limit is short; a cancel during it is seen right after.
        if (!m_socket.waitForConnected(m_options.connectTimeoutMs) || cancelled()) {
            m_socket.abort();
            return false;
        }
        // Each request is one write awaiting its reply: never let it sit in the send buffer.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }

    bool send(const QByteArray& request) {
        if (m_socket.write(request) != request.size()) {
            return false;
        }
        const QDeadlineTimer deadline(m_options.receiveTimeoutMs);
        while (m_socket.bytesToWrite() > 0) {
            if (!waitSliced(deadline,
                            [this](int ms) { return m_socket.waitForBytesWritten(ms); })) {
                return false;
            }
        }
        return true;
    }

    // A reply of exactly `size` bytes. TCP may deliver it in pieces, so it is collected until
    // complete; bytes beyond it that have already arrived make it a wrong length.
    std::optional<QByteArray> receiveExact(int size) {
        auto reply = collect(size);
        if (!reply) {
            return std::nullopt;
        }
        if (m_socket.bytesAvailable() == 0) {
            m_socket.waitForReadyRead(0);
        }
        if (m_socket.bytesAvailable() > 0) {
            return std::nullopt;
        }
        return reply;
    }

    // A reply whose length is not judged: its header, plus whatever of it has already arrived
    // up to `limit` bytes so that it does not run into the next reply.
    std::optional<QByteArray> receiveHeader(int limit) {
        auto reply = collect(kLinkHeaderSize);
        if (reply && limit > kLinkHeaderSize) {
            reply->append(m_socket.read(limit - kLinkHeaderSize));
        }
        return reply;
    }

    void close() { m_socket.disconnectFromHost(); }

    // After a failed send or receive: the recorder closed the connection (not a silence, a wrong
    // length or a cancel, which abort it here).
    bool closedByPeer() const {
        return m_socket.state() == QAbstractSocket::UnconnectedState &&
               m_socket.error() == QAbstractSocket::RemoteHostClosedError;
    }
    // After a failed receive: some of the reply had come (the recorder took the request).
    bool partReceived() const { return m_partReceived; }

    // Whether the recorder still holds the connection: a close it sent while nothing was asked
    // (a recorder drops a silent client after a few seconds) is taken in here.
    bool stillOpen() {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            return false;
        }
        m_socket.waitForReadyRead(0);
        // Bytes nobody asked for would be read as the next reply: a fresh connection is cleaner.
        return m_socket.state() == QAbstractSocket::ConnectedState &&
               m_socket.bytesAvailable() == 0;
    }

private:
    std::optional<QByteArray> collect(int size) {
        const QDeadlineTimer deadline(m_options.receiveTimeoutMs);
        QByteArray reply;
        reply.reserve(size);
        m_partReceived = false;
        while (reply.size() < size) {
            if (m_socket.bytesAvailable() == 0 &&
                !waitSliced(deadline, [this](int ms) { return m_socket.waitForReadyRead(ms); })) {
                m_partReceived = !reply.isEmpty();
                return std::nullopt; // closed, failed, silent past the limit or cancelled
            }
            reply.append(m_socket.read(size - reply.size()));
        }
        return reply;
    }

    bool cancelled() const { return m_callbacks != nullptr && m_callbacks->cancelled(); }

    // Waits until `wait` succeeds, the connection ends, the deadline passes or the user cancels.
    template <class Wait> bool waitSliced(const QDeadlineTimer& deadline, Wait wait) {
        for (;;) {
            if (cancelled()) {
                m_socket.abort();
                return false;
            }
            if (wait(std::min(remainingMs(deadline), kCancelSliceMs))) {
                return true;
            }
            if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
                return false;
            }
        }
    }

    const LinkOptions& m_options;
    const LinkCallbacks* m_callbacks;
    QTcpSocket m_socket;
    bool m_partReceived = false;
};

std::optional<QHostAddress> hostAddress(const std::array<std::int32_t, 4>& octets) {
    quint32 ip = 0;
    for (const std::int32_t octet : octets) {
        if (octet < 0 || octet > 255) {
            return std::nullopt;
        }
        ip = (ip << 8) | static_cast<quint32>(octet);
    }
    return QHostAddress(ip);
}

// The password request of an exchange that may have to connect again, kept until the write has
// begun and cleared then (or when the exchange ends).
class KeptPassword {
public:
    KeptPassword() = default;
    ~KeptPassword() { clear(); }
    KeptPassword(const KeptPassword&) = delete;
    KeptPassword& operator=(const KeptPassword&) = delete;

    bool held() const { return !m_request.isEmpty(); }
    const QByteArray& request() const { return m_request; }
    void keep(QByteArray& request) {
        clear();
        m_noDumps.emplace();
        std::swap(m_request, request);
    }
    void clear() {
        wipe(m_request);
        m_noDumps.reset();
    }

private:
    QByteArray m_request;
    std::optional<NoCoreDumps> m_noDumps;
};

// Sends the password enquiry and, when the recorder asks for one, the password: the one already
// given when `kept` holds it, else the user's, which `kept` (when given) then holds.
LinkResult provePassword(Connection& connection, LinkCallbacks& callbacks,
                         KeptPassword* kept = nullptr) {
    if (!connection.send(QByteArray(kLinkPasswordEnquiry))) {
        return LinkResult::CommunicationError;
    }
    auto reply = connection.receiveHeader(kLinkMaxMessage);
    // A reply without a word of text came from no recorder: it is not given the password.
    if (!reply || !linkStatusWordIsText(linkStatusWord(*reply))) {
        return LinkResult::CommunicationError;
    }
    if (linkStatusWord(*reply) == kLinkStatusNone) {
        return LinkResult::Success;
    }

    // The recorder's verdict on the password sent.
    const auto verdict = [&connection] {
        const auto answer = connection.receiveHeader(kLinkMaxMessage);
        if (!answer) {
            return LinkResult::CommunicationError;
        }
        return linkStatusWord(*answer) == kLinkStatusOk ? LinkResult::Success
                                                        : LinkResult::PasswordFailed;
    };
    if (kept != nullptr && kept->held()) {
        return connection.send(kept->request()) ? verdict() : LinkResult::CommunicationError;
    }

    // From the prompt until the request is cleared the password is in memory.
    const NoCoreDumps noDumps;
    std::optional<QByteArray> typed = callbacks.password();
    if (!typed) {
        return LinkResult::PasswordCancelled;
    }
    // The prefix and the password zero-padded to six bytes.
    QByteArray request(kLinkPasswordRequestSize, '\0');
    std::memcpy(request.data(), kLinkPasswordPrefix, kLinkPrefixSize);
    std::memcpy(request.data() + kLinkPrefixSize, typed->constData(),
                static_cast<std::size_t>(std::min<qsizetype>(kLinkPasswordSize, typed->size())));
    // An array still shared with the caller is the caller's copy to clear; clearing it here would
    // only make a second copy first.
    if (typed->isDetached()) {
        wipe(*typed);
    }
    typed.reset();
    const bool sent = connection.send(request);
    if (kept != nullptr) {
        kept->keep(request);
    }
    wipe(request);
    return sent ? verdict() : LinkResult::CommunicationError;
}

} // namespace

LinkOutcome LinkExchange::run(LinkOperation operation, const SettingImage& image) {
    const std::array<std::int32_t, 4> octets = linkTargetAddress(image, m_options);

    LinkOutcome outcome;
    const auto finish = [&](LinkResult result) {
        outcome.result = result;
        outcome.message = linkMessage(result, operation, m_uiLang);
        if (result != LinkResult::Success) {
            outcome.received.reset();
        }
        return std::move(outcome);
    };

    if (!linkAddressIsSet(octets)) {
        return finish(LinkResult::NoAddress);
    }
    auto connection = std::make_unique<Connection>(m_options, &m_callbacks);
    const auto address = hostAddress(octets);
    if (!address || !connection->open(*address)) {
        return finish(LinkResult::SocketConnectError);
    }

    // Only WriteAll waits on the user after the password: its password is kept for connecting
    // again.
    KeptPassword kept;
    const bool asks = operation == LinkOperation::WriteAll;
    const LinkResult passwordResult =
        provePassword(*connection, m_callbacks, asks ? &kept : nullptr);
    if (passwordResult != LinkResult::Success) {
        return finish(passwordResult);
    }
    // The connection again, with the password already given. Once only: a recorder that drops
    // a fresh connection as well is not asked a third time.
    bool reconnected = false;
    const auto reconnect = [&]() -> LinkResult {
        reconnected = true;
        connection = std::make_unique<Connection>(m_options, &m_callbacks);
        if (!connection->open(*address)) {
            return LinkResult::SocketConnectError;
        }
        return provePassword(*connection, m_callbacks, &kept);
    };

    switch (operation) {
    case LinkOperation::Read: {
        const int count = linkBlockCount(kSettingImageSize);
        // Received into a record of our own, so that a failed read changes nothing.
        outcome.received.emplace();
        const auto target = imageBytes(*outcome.received);
        m_callbacks.progress(0, count);
        for (int n = 0; n < count; ++n) {
            const int payload = linkBlockPayload(kSettingImageSize, n);
            if (!connection->send(linkBlockHeader(kLinkReadPrefix, n))) {
                return finish(LinkResult::CommunicationError);
            }
            const auto reply = connection->receiveExact(kLinkHeaderSize + payload);
            if (!reply) {
                return finish(LinkResult::CommunicationError);
            }
            std::memcpy(target.data() + static_cast<std::size_t>(n) * kLinkBlockPayload,
                        reply->constData() + kLinkHeaderSize, static_cast<std::size_t>(payload));
            m_callbacks.progress(n + 1, count);
        }
        connection->close();
        // The record keeps the address it was read from, whatever the recorder holds.
        if (!m_options.recordAsHeld) {
            std::copy(octets.begin(), octets.end(), std::begin(outcome.received->netIpAddress));
        }
        return finish(LinkResult::Success);
    }

    case LinkOperation::WriteAll:
    case LinkOperation::WriteRuntime: {
        const bool all = operation == LinkOperation::WriteAll;
        if (all && !m_callbacks.confirmWriteAll(linkWriteAllQuestion(m_uiLang))) {
            return finish(LinkResult::WriteCancelled);
        }
        // The user may have taken longer over the question than the recorder waits.
        if (all && !connection->stillOpen()) {
            const LinkResult again = reconnect();
            if (again != LinkResult::Success) {
                return finish(again);
            }
        }
        const std::size_t length = all ? kSettingImageSize : kRuntimePartSize;
        const char* prefix = all ? kLinkWriteAllPrefix : kLinkWriteRuntimePrefix;
        const int count = linkBlockCount(length);
        const auto source = imageBytes(image);
        m_callbacks.progress(0, count);
        for (int n = 0; n < count; ++n) {
            QByteArray request = linkBlockHeader(prefix, n);
            request.append(reinterpret_cast<const char*>(source.data()) +
                               static_cast<std::size_t>(n) * kLinkBlockPayload,
                           linkBlockPayload(length, n));
            auto reply = connection->send(request) ? connection->receiveExact(kLinkHeaderSize)
                                                   : std::nullopt;
            // A recorder that dropped the connection just as the first block left: that block
            // again on a new one.
            // A recorder that answered part of it took the block: that is a broken reply.
            if (!reply && n == 0 && all && !reconnected && connection->closedByPeer() &&
                !connection->partReceived()) {
                const LinkResult again = reconnect();
                if (again != LinkResult::Success) {
                    return finish(again);
                }
                reply = connection->send(request) ? connection->receiveExact(kLinkHeaderSize)
                                                  : std::nullopt;
            }
            if (!reply) {
                return finish(LinkResult::CommunicationError);
            }
            kept.clear();
            const QByteArray status = linkStatusWord(*reply);
            if (status == kLinkStatusRun) {
                return finish(LinkResult::Running);
            }
            if (status == kLinkStatusInis) {
                return finish(LinkResult::InitialSetting);
            }
            m_callbacks.progress(n + 1, count);
        }
        connection->close();
        return finish(LinkResult::Success);
    }

    case LinkOperation::RemoteStart:
    case LinkOperation::RemoteStop: {
        const char* command =
            operation == LinkOperation::RemoteStart ? kLinkRemoteStart : kLinkRemoteStop;
        if (!connection->send(QByteArray(command))) {
            return finish(LinkResult::CommunicationError);
        }
        const auto reply = connection->receiveHeader(kLinkHeaderSize);
        if (!reply) {
            return finish(LinkResult::CommunicationError);
        }
        connection->close();
        return finish(linkStatusWord(*reply) == kLinkStatusInis ? LinkResult::InitialSetting
                                                                : LinkResult::Success);
    }
    }
    return finish(LinkResult::CommunicationError);
}

RecorderPresence enquireRecorder(const std::array<std::int32_t, 4>& address,
                                 const LinkOptions& options) {
    Connection connection(options);
    const auto host = hostAddress(address);
    if (!host || !connection.open(*host)) {
        return RecorderPresence::Unreachable;
    }
    if (!connection.send(QByteArray(kLinkPasswordEnquiry))) {
        return RecorderPresence::NoRecorder;
    }
    // Only the enquiry's own reply counts: exactly a header, the request's prefix echoed and a
    // status word of text. An HTTP server, an SSH banner or any other talker is no recorder.
    const auto reply = connection.receiveExact(kLinkHeaderSize);
    connection.close();
    if (!reply || !reply->startsWith(kLinkPasswordEnquiry) ||
        !linkStatusWordIsText(linkStatusWord(*reply))) {
        return RecorderPresence::NoRecorder;
    }
    return linkStatusWord(*reply) == kLinkStatusNone ? RecorderPresence::NoPassword
                                                     : RecorderPresence::PasswordAsked;
}
