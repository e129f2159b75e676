/*
 * Plays the recorder's side of the link over TCP, working on a setting image held in memory. A
 * serving thread takes one connection at a time, cuts the incoming bytes into requests, and
 * answers each one, with faults added on demand. Blocks of a write are gathered per connection and
 * reach the image only when the write is complete. The image, state, faults, request log and
 * counters are shared with the caller's threads under m_mutex, which is released before replying
 * or reporting an event. start() returns once the outcome of listening is known, and stop() waits
 * for the thread to end.
 */
#include "RecorderSim.h"

#include "core/link/LinkProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstring>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The pause between the two halves of a split reply, which gives the client a chance to read them
// apart.
constexpr int kSplitDelayMs = 5;
constexpr int kPollMs = 20; // how soon the serving thread notices stop()

// What a request is, told from its command prefix.
enum class Kind { Enquiry, Password, Read, WriteAll, WriteRuntime, Remote, Unknown };

// A buffer shorter than a prefix would come out as Unknown, so requestSize checks the length
// first.
Kind kindOf(const QByteArray& buffer) {
    const QByteArray prefix = buffer.left(kLinkPrefixSize);
    if (prefix == kLinkPasswordEnquiry) {
        return Kind::Enquiry;
    }
    if (prefix == kLinkPasswordPrefix) {
        return Kind::Password;
    }
    if (prefix == kLinkReadPrefix) {
        return Kind::Read;
    }
    if (prefix == kLinkWriteAllPrefix) {
        return Kind::WriteAll;
    }
    if (prefix == kLinkWriteRuntimePrefix) {
        return Kind::WriteRuntime;
    }
    if (prefix == kLinkRemotePrefix) {
        return Kind::Remote;
    }
    return Kind::Unknown;
}

// The block number of a 12-byte header: four decimal digits, -1 when malformed.
int blockNumber(const QByteArray& request) {
    // "0012" gives 12 and "00a1" gives -1. The caller must make sure that a whole header is there,
    // because at() needs an index within the array.
    int n = 0;
    for (int i = kLinkPrefixSize; i < kLinkHeaderSize; ++i) {
        const char c = request.at(i);
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// Meaningful for Read, WriteAll and WriteRuntime only. A read covers the whole image, like a full
// write.
std::size_t lengthOf(Kind kind) {
    return kind == Kind::WriteRuntime ? kRuntimePartSize : kSettingImageSize;
}

// Bytes the first complete request in `buffer` occupies: 0 while incomplete, -1 when it cannot be
// a request at all.
int requestSize(const QByteArray& buffer) {
    if (buffer.size() < kLinkPrefixSize) {
        return 0;
    }
    const Kind kind = kindOf(buffer);
    switch (kind) {
    case Kind::Enquiry:
        return kLinkPrefixSize;
    case Kind::Password:
        return buffer.size() < kLinkPasswordRequestSize ? 0 : kLinkPasswordRequestSize;
    case Kind::Read:
    case Kind::Remote:
        // The block number of a read is not looked at here; answer() checks it.
        return buffer.size() < kLinkHeaderSize ? 0 : kLinkHeaderSize;
    case Kind::WriteAll:
    case Kind::WriteRuntime: {
        if (buffer.size() < kLinkHeaderSize) {
            return 0;
        }
        const int n = blockNumber(buffer);
        // A malformed number and one outside the image both end as a payload of 0, and so as -1.
        // The length depends on the block number, so it cannot be known before the header is
        // complete.
        const int payload = n < 0 ? 0 : linkBlockPayload(lengthOf(kind), n);
        if (payload == 0) {
            return -1;
        }
        // With a payload of 100 bytes after the 12-byte header, 111 bytes in the buffer still give
        // 0, and 112 or more give 112.
        const int size = kLinkHeaderSize + payload;
        return buffer.size() < size ? 0 : size;
    }
    // An unknown prefix is refused as soon as it is complete, since its length cannot be known.
    case Kind::Unknown:
        break;
    }
    return -1;
}

} // namespace

const char* recorderStateName(RecorderState state) {
    switch (state) {
    case RecorderState::Normal:
        return "normal";
    case RecorderState::Recording:
        return "recording";
    case RecorderState::InitialSetting:
        return "initial";
    }
    return "normal";
}

namespace {

// The blocks of one write that have arrived on a connection, held back from the image until the
// write is complete.
struct PendingWrite {
    // Both members get their final size here: room for the whole write, and one flag for each
    // block. Later code copies into them by offset and never resizes them.
    explicit PendingWrite(std::size_t length)
        : bytes(qsizetype(length), '\0'), seen(std::size_t(linkBlockCount(length))) {}

    QByteArray bytes;
    std::vector<bool> seen;
};

} // namespace

// What is known about one connection. It lives on the stack of serveConnection and is used by the
// serving thread alone, so it needs no lock. A login or a half-finished write ends with the
// connection.
struct RecorderSim::Session {
    // Bytes received but not yet cut into requests; it may end in the middle of one.
    QByteArray buffer;
    // Requests that got past the fault checks. Its value before counting is the zero-based index
    // that the faults refer to.
    int answered = 0;
    // Read and write blocks only, for closeAfterBlocks.
    int blocks = 0;
    // Once set, it stays set until the connection ends.
    bool silent = false;
    bool authenticated = false;
    PendingWrite writeAll{kSettingImageSize};
    PendingWrite writeRuntime{kRuntimePartSize};
};

// Runs without an event loop, on blocking waits of kPollMs. The server and its sockets are created
// inside run() because Qt sockets must be used in the thread they belong to.
class RecorderSim::ServerThread : public QThread {
public:
    explicit ServerThread(RecorderSim& sim) : m_sim(sim) {}

    // Can be fulfilled only once, which is why start() makes a new thread object each time.
    std::promise<QString> ready; // empty text: listening

protected:
    void run() override {
        QTcpServer server;
        QString error;
        if (!m_sim.listenOn(server, &error)) {
            // An empty text would be taken as success, so a failure without a text gets one here.
            ready.set_value(error.isEmpty() ? u"cannot listen"_s : error);
            return;
        }
        // Comes after listenOn has stored the port, so port() is right as soon as start() returns
        // true.
        ready.set_value(QString());
        while (!m_sim.m_stopping) {
            // One wait takes every connection that has arrived, so serve all of them before
            // waiting again: the wait only sees connections that are still to be taken.
            if (!server.hasPendingConnections() && !server.waitForNewConnection(kPollMs)) {
                continue;
            }
            while (!m_sim.m_stopping && server.hasPendingConnections()) {
                // The socket is deleted after its connection ends, not kept until the server goes.
                // Other clients wait in the server's queue meanwhile.
                const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                m_sim.serveConnection(*socket);
            }
        }
    }

private:
    RecorderSim& m_sim;
};

// The state is taken from m_options, not from the parameter, which has been moved from by then.
RecorderSim::RecorderSim(RecorderSimOptions options)
    : m_options(std::move(options)), m_image(std::make_unique<SettingImage>()),
      m_state(m_options.state) {}

// The thread holds a reference to this object, so it must end before the members go.
RecorderSim::~RecorderSim() {
    stop();
}

bool RecorderSim::start(QString* error) {
    stop();
    // Must be cleared after the stop() above, which may have set it, and before the thread starts,
    // or the serving loop would end at once.
    m_stopping = false;
    m_thread = std::make_unique<ServerThread>(*this);
    auto ready = m_thread->ready.get_future();
    m_thread->start();
    const QString failure = ready.get();
    if (!failure.isEmpty()) {
        // run() returns by itself after a failure, but the thread object must not be destroyed
        // before it has finished.
        m_thread->wait();
        m_thread.reset();
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }
    return true;
}

// Does nothing without a thread. It must not be called from the event handler, which runs on the
// serving thread: that thread would then be waiting for itself.
void RecorderSim::stop() {
    if (m_thread) {
        m_stopping = true;
        m_thread->wait();
        m_thread.reset();
    }
}

bool RecorderSim::listenOn(QTcpServer& server, QString* error) {
    // answer() fits the password to exactly kLinkPasswordSize bytes, which would silently cut a
    // longer one.
    if (m_options.password.size() > kLinkPasswordSize) {
        if (error != nullptr) {
            *error = u"the password is longer than 6 bytes"_s;
        }
        return false;
    }
    if (!server.listen(m_options.bind, m_options.port)) {
        if (error != nullptr) {
            *error = server.errorString();
        }
        return false;
    }
    const QMutexLocker lock(&m_mutex);
    // With port 0 the system chooses a free one, so the actual port is asked from the server and
    // not taken from the options.
    m_port = server.serverPort();
    return true;
}

void RecorderSim::serveConnection(QTcpSocket& socket) {
    // Small replies go out at once instead of waiting to be joined with later data.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    {
        const QMutexLocker lock(&m_mutex);
        ++m_connections;
    }
    report(u"connection from %1"_s.arg(socket.peerAddress().toString()));
    Session session;
    QElapsedTimer idle;
    idle.start();
    while (!m_stopping && socket.state() == QAbstractSocket::ConnectedState) {
        // Bytes may already be buffered, for example after flush() waited on the same socket, and
        // waitForReadyRead reports only new ones. The wait is short so that m_stopping and the
        // idle limit are looked at often.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kPollMs)) {
            if (idle.hasExpired(m_options.receiveLimitMs)) {
                report(u"client silent; connection closed"_s);
                break;
            }
            continue;
        }
        // Any arriving data restarts the limit, even part of a request.
        idle.restart();
        if (!serve(socket, session)) {
            break;
        }
    }
    socket.disconnectFromHost();
    // Waiting makes sense only while the socket is still closing; with nothing left to send it may
    // be closed already.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        socket.waitForDisconnected(kPollMs);
    }
    report(u"connection ended"_s);
}

// Returns false when the connection is to be closed. One read may bring several requests or only a
// piece of one, so the loop runs until the rest is incomplete.
bool RecorderSim::serve(QTcpSocket& socket, Session& session) {
    session.buffer.append(socket.readAll());
    while (!session.silent) {
        const int size = requestSize(session.buffer);
        if (size == 0) {
            return true;
        }
        if (size < 0) {
            report(u"unknown request; connection closed"_s);
            return false;
        }
        const QByteArray request = session.buffer.left(size);
        session.buffer.remove(0, size);
        {
            // Logged before answer() applies the faults, so a request that is met with silence or
            // a closed connection is in the log too.
            const QMutexLocker lock(&m_mutex);
            if (m_options.keepRequestLog) {
                // The last kRequestLogSize only: a long run must not grow by every request.
                if (m_requests.size() >= kRequestLogSize) {
                    m_requests.removeFirst();
                }
                m_requests.append(request);
            }
        }
        if (!answer(socket, session, request)) {
            return false;
        }
    }
    session.buffer.clear(); // a silent recorder reads and forgets
    return true;
}

// Faults come first, then the password, then the request itself. A false result closes the
// connection.
bool RecorderSim::answer(QTcpSocket& socket, Session& session, const QByteArray& request) {
    RecorderFaults faults;
    {
        const QMutexLocker lock(&m_mutex);
        // A copy, so that the checks below see one set of faults even if setFaults() is called
        // meanwhile.
        faults = m_options.faults;
    }
    const Kind kind = kindOf(request);
    const bool isBlock = kind == Kind::Read || kind == Kind::WriteAll || kind == Kind::WriteRuntime;
    // With a value of 2, requests 0 and 1 are answered and the third gets silence, without being
    // carried out. A negative value turns the fault off.
    if (faults.silentAfterRequests >= 0 && session.answered >= faults.silentAfterRequests) {
        session.silent = true;
        return true;
    }
    // With a value of 3, three blocks are answered and the fourth closes the connection.
    // Enquiries, passwords and remote commands do not count.
    if (isBlock && faults.closeAfterBlocks >= 0 && session.blocks >= faults.closeAfterBlocks) {
        return false;
    }
    // A zero-based index. The count is never negative, so a negative value never matches.
    if (session.answered == faults.closeAtRequest) {
        return false;
    }
    const int index = session.answered++;
    if (isBlock) {
        ++session.blocks;
    }

    const QByteArray prefix = request.left(kLinkPrefixSize);
    // A reply starts with the request's own prefix, followed by the status. Exactly four bytes are
    // read from the status, hence the spaces in "NG  ".
    const auto header = [&prefix](const char* status) { return prefix + QByteArray(status, 4); };
    const int n = isBlock ? blockNumber(request) : -1;
    const auto send = [&](QByteArray bytes) {
        // The reply is cut, or padded with zero bytes, to the wanted length. The isBlock test
        // matters because n is -1 for other requests and would match a wrongLengthBlock of -1.
        if (index == faults.wrongLengthRequest || (isBlock && n == faults.wrongLengthBlock)) {
            bytes.resize(std::max(0, faults.wrongLength), '\0');
        }
        return reply(socket, bytes);
    };
    const QByteArray& password = m_options.password;

    // Answered without a login, because this is how a client learns whether a password is needed.
    if (kind == Kind::Enquiry) {
        return send(header(password.isEmpty() ? kLinkStatusNone : "PASS"));
    }
    if (kind == Kind::Password) {
        QByteArray expected = password;
        // Passwords are compared at full width: "abc" is padded with three zero bytes to 6. A
        // refused attempt also withdraws an earlier login, but the connection stays open.
        expected.resize(kLinkPasswordSize, '\0');
        session.authenticated = request.mid(kLinkPrefixSize, kLinkPasswordSize) == expected;
        report(session.authenticated ? u"password accepted"_s : u"password refused"_s);
        return send(header(session.authenticated ? kLinkStatusOk : "NG  "));
    }
    if (!password.isEmpty() && !session.authenticated) {
        send(header("NG  "));
        report(u"request without the password; connection closed"_s);
        return false;
    }

    if (kind == Kind::Remote) {
        const QByteArray argument = request.mid(kLinkPrefixSize, 4);
        // Held over both the test and the change, so that setState() cannot come between them.
        QMutexLocker lock(&m_mutex);
        const char* status = kLinkStatusOk;
        if (argument != "STAR" && argument != "STOP") {
            status = "NG  ";
        } else if (m_state == RecorderState::InitialSetting) {
            status = kLinkStatusInis;
        } else {
            m_state = argument == "STAR" ? RecorderState::Recording : RecorderState::Normal;
        }
        lock.unlock(); // never reply or report with the lock held
        report(u"remote %1: %2"_s.arg(QString::fromLatin1(argument), QString::fromLatin1(status)));
        return send(header(status));
    }

    const std::size_t length = lengthOf(kind);
    // Writes were already checked in requestSize, so this stops reads with a malformed number or
    // one beyond the image.
    const int payload = n < 0 ? 0 : linkBlockPayload(length, n);
    if (payload == 0) {
        report(u"block number out of range; connection closed"_s);
        return false;
    }
    const std::size_t offset = static_cast<std::size_t>(n) * kLinkBlockPayload;
    QByteArray bytes;
    bool completed = false;
    {
        const QMutexLocker lock(&m_mutex);
        // Reads are served in every state; only the writes below depend on it.
        if (kind == Kind::Read) {
            bytes = header(kLinkStatusOk);
            bytes.append(reinterpret_cast<const char*>(imageBytes(*m_image).data()) + offset,
                         payload);
        } else if (m_state == RecorderState::InitialSetting) {
            bytes = header(kLinkStatusInis);
        } else if (kind == Kind::WriteAll && m_state == RecorderState::Recording) {
            // Only the full write is refused while recording; the runtime part may still be
            // written.
            bytes = header(kLinkStatusRun);
        } else {
            PendingWrite& pending =
                kind == Kind::WriteAll ? session.writeAll : session.writeRuntime;
            std::vector<bool>& seen = pending.seen;
            // Block 0 starts a write over, so blocks left from an abandoned one cannot help to
            // complete it.
            if (n == 0) {
                std::fill(seen.begin(), seen.end(), false);
            }
            std::memcpy(pending.bytes.data() + offset, request.constData() + kLinkHeaderSize,
                        static_cast<std::size_t>(payload));
            seen[static_cast<std::size_t>(n)] = true;
            // Completes only on the last block, with all others already seen. For three blocks
            // sent as 0, 2, 1, block 2 comes too early and block 1 is not the last, so the write
            // stays open until block 2 is sent again.
            completed = n + 1 == static_cast<int>(seen.size()) &&
                        std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
            if (completed) {
                if (!faults.dropWrites) {
                    // Both kinds of write are copied to the start of the image; a runtime write
                    // replaces only its first kRuntimePartSize bytes.
                    std::memcpy(imageBytes(*m_image).data(), pending.bytes.constData(), length);
                }
                std::fill(seen.begin(), seen.end(), false);
                ++m_completedWrites;
            }
            bytes = header(kLinkStatusOk);
        }
    }
    // Saved before the last acknowledgement, so that a write reported as done is on disk.
    if (completed && faults.dropWrites) {
        report(u"write acknowledged and dropped"_s);
    } else if (completed) {
        report(kind == Kind::WriteAll ? u"whole image written"_s : u"runtime part written"_s);
        // save() takes the lock itself through image(), so it must be called after the block above
        // has released it.
        save();
    }
    return send(bytes);
}

bool RecorderSim::reply(QTcpSocket& socket, const QByteArray& bytes) {
    bool split = false;
    int delayMs = 0;
    {
        const QMutexLocker lock(&m_mutex);
        split = m_options.faults.splitReplies;
        delayMs = m_options.faults.replyDelayMs;
    }
    if (delayMs > 0) {
        // Sleeps without the lock, so other threads can still use the object. stop() has to wait
        // until the delay is over.
        QThread::msleep(static_cast<unsigned long>(delayMs));
    }
    if (!split || bytes.size() < 2) {
        socket.write(bytes);
        return flush(socket);
    }
    // A 16-byte reply goes out as 8 and 8, a 9-byte one as 4 and 5.
    socket.write(bytes.left(bytes.size() / 2));
    // The first half must have left before the pause, or both halves could be sent together.
    if (!flush(socket)) {
        return false;
    }
    QThread::msleep(kSplitDelayMs);
    socket.write(bytes.mid(bytes.size() / 2));
    return flush(socket);
}

// Without an event loop, write() only queues data and the waits here send it. The deadline covers
// the whole call, not each wait.
bool RecorderSim::flush(QTcpSocket& socket) {
    const QDeadlineTimer deadline(m_options.receiveLimitMs);
    while (socket.bytesToWrite() > 0) {
        if (m_stopping || socket.state() != QAbstractSocket::ConnectedState) {
            return false;
        }
        if (deadline.hasExpired()) {
            report(u"client takes no reply; connection closed"_s);
            return false;
        }
        socket.waitForBytesWritten(kPollMs);
    }
    return true;
}

// Runs the handler on the serving thread with no lock held, so the handler may call image(),
// state() and the like.
void RecorderSim::report(const QString& text) {
    if (m_eventHandler) {
        m_eventHandler(text);
    }
}

void RecorderSim::save() {
    if (m_options.saveFile.isEmpty()) {
        return;
    }
    // Copies under the lock and writes without it, so a slow disk does not hold up other threads.
    const SettingImage snapshot = image();
    // The data goes to a temporary file that replaces the target at commit(), so a failed save
    // leaves the earlier file whole.
    QSaveFile file(m_options.saveFile);
    const auto bytes = imageBytes(snapshot);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()) ||
        !file.commit()) {
        report(u"cannot save %1: %2"_s.arg(m_options.saveFile, file.errorString()));
        return;
    }
    report(u"image saved to %1"_s.arg(m_options.saveFile));
}

std::uint16_t RecorderSim::port() const {
    const QMutexLocker lock(&m_mutex);
    return m_port;
}

SettingImage RecorderSim::image() const {
    const QMutexLocker lock(&m_mutex);
    return *m_image;
}

// Changes the image in memory only; the save file is written after a completed write over the
// link.
void RecorderSim::setImage(const SettingImage& image) {
    const QMutexLocker lock(&m_mutex);
    *m_image = image;
}

RecorderState RecorderSim::state() const {
    const QMutexLocker lock(&m_mutex);
    return m_state;
}

// The one way out of InitialSetting, since a remote command is refused in that state.
void RecorderSim::setState(RecorderState state) {
    const QMutexLocker lock(&m_mutex);
    m_state = state;
}

// Replaces the whole set while connections go on. Request and block counts are not reset; they run
// from the start of each connection.
void RecorderSim::setFaults(const RecorderFaults& faults) {
    const QMutexLocker lock(&m_mutex);
    m_options.faults = faults;
}

// A copy, oldest first, holding at most the last kRequestLogSize requests.
QList<QByteArray> RecorderSim::requests() const {
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void RecorderSim::clearRequests() {
    const QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

int RecorderSim::connectionCount() const {
    const QMutexLocker lock(&m_mutex);
    return m_connections;
}

// Counts writes that were dropped by a fault as well, since they were acknowledged as complete.
int RecorderSim::completedWrites() const {
    const QMutexLocker lock(&m_mutex);
    return m_completedWrites;
}

// To be set before start(), because the serving thread reads the handler without the lock.
void RecorderSim::setEventHandler(std::function<void(const QString&)> handler) {
    m_eventHandler = std::move(handler);
}
