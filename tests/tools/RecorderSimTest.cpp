/*
 * Runs the simulated recorder inside the test process and talks to it over loopback TCP. Complete
 * operations go through LinkExchange, the real client code, while raw sockets send what that
 * client would not: broken, split, incomplete or excessive requests. The recorders are mostly
 * given port 0, so the system picks a free port, and port() is read after start(). The checks
 * cover the reply bytes, the recorder's image and state, the saved file and the request log. The
 * recorder has to serve while the test's own thread is blocked in a socket wait.
 */
#include "RecorderSim.h"

#include "core/link/LinkExchange.h"
#include "core/link/LinkProtocol.h"
#include "core/platform/Locale.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Answers without a user: it has no password to offer and agrees to writing everything. The
// recorder with a password is therefore tested through raw requests instead.
class NoPrompt : public LinkCallbacks {
public:
    std::optional<QByteArray> password() override { return std::nullopt; }
    bool confirmWriteAll(const QString&) override { return true; }
};

// memset covers padding bytes as well, so images filled with the same value are equal under the
// memcmp in sameImage().
SettingImage filled(unsigned char value) {
    SettingImage image;
    std::memset(&image, value, sizeof image);
    return image;
}

bool sameImage(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Makes one complete exchange and keeps just its result. An image must be passed for reads and
// remote commands too, where the callers give a blank one.
LinkResult runAgainst(const RecorderSim& recorder, LinkOperation operation,
                      const SettingImage& image, int receiveTimeoutMs = 2000) {
    NoPrompt callbacks;
    LinkOptions options;
    options.port = recorder.port();
    options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    options.receiveTimeoutMs = receiveTimeoutMs;
    return LinkExchange(callbacks, English, options).run(operation, image).result;
}

// A raw client: sends `request` and collects what arrives until the recorder closes or is quiet.
QByteArray exchangeRaw(const RecorderSim& recorder, const QByteArray& request, bool* closed) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, recorder.port());
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(request);
    socket.waitForBytesWritten(2000);
    QByteArray reply;
    // Each wait starts afresh, so a long reply may take more than 300 ms in total; a pause of that
    // length or a closed connection ends the loop.
    while (socket.waitForReadyRead(300)) {
        reply += socket.readAll();
    }
    // Picks up bytes that came in together with the end of the connection, when the wait already
    // reports failure.
    reply += socket.readAll();
    *closed = socket.state() == QAbstractSocket::UnconnectedState;
    return reply;
}

std::unique_ptr<QTcpSocket> connectTo(const RecorderSim& recorder) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, recorder.port());
    // Being connected means that the system has accepted the connection, not that the recorder has
    // turned to this client. The test of clients served in turn depends on that.
    EXPECT_TRUE(socket->waitForConnected(2000));
    return socket;
}

// Waits for `size` bytes, or for the connection's end or 2 s of silence.
QByteArray receive(QTcpSocket& socket, qsizetype size) {
    // Takes what is already buffered first, because waitForReadyRead waits for new data and would
    // time out if the whole reply had arrived before.
    QByteArray bytes = socket.readAll();
    while (bytes.size() < size && socket.waitForReadyRead(2000)) {
        bytes += socket.readAll();
    }
    return bytes + socket.readAll();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RecorderSimTest, SavesTheImageAfterEachCompleteWriteOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"recorder.QDP70"_s);
    RecorderSim recorder({.port = 0, .saveFile = path, .faults = {.closeAfterBlocks = 30}});
    recorder.setImage(filled(0x11));
    ASSERT_TRUE(recorder.start());

    // The recorder closes the connection after 30 blocks, before the image is complete. The client
    // sees a communication error, and no file may appear.
    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteAll, filled(0x22)),
              LinkResult::CommunicationError);
    EXPECT_FALSE(QFile::exists(path));

    recorder.setFaults({});
    // This operation covers the first kRuntimePartSize bytes. The saved file must hold 0x33 there
    // and the original 0x11 after it; a 0x22 could come only from the broken write.
    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteRuntime, filled(0x33)), LinkResult::Success);
    // The broken write left nothing behind.
    const QByteArray expected = QByteArray(qsizetype(kRuntimePartSize), '\x33') +
                                QByteArray(qsizetype(kSettingImageSize - kRuntimePartSize), '\x11');
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(recorder.completedWrites(), 1);
}

TEST(RecorderSimTest, FailedSaveIsReportedAndTheWriteStillAnswered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" does not exist, so the file cannot be created when the recorder tries
    // to save.
    RecorderSim recorder({.port = 0, .saveFile = dir.filePath(u"missing/recorder.QDP70"_s)});
    QStringList events;
    recorder.setEventHandler([&events](const QString& text) { events.append(text); });
    ASSERT_TRUE(recorder.start());

    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteRuntime, filled(0x44)), LinkResult::Success);
    // Stopping first means that the list is not read while the recorder may still add events to
    // it.
    recorder.stop();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const QString& e) { return e.startsWith(u"cannot save"_s); }));
}

TEST(RecorderSimTest, PasswordProtectsEveryOtherRequest) {
    RecorderSim recorder({.port = 0, .password = "zq9x"});
    QStringList events;
    recorder.setEventHandler([&events](const QString& text) { events.append(text); });
    ASSERT_TRUE(recorder.start());
    bool closed = false;

    // Asking whether a password is needed is allowed without one, and the connection stays open.
    // The read that follows, on a new connection, is refused and closed.
    EXPECT_EQ(exchangeRaw(recorder, "58QK:PE:", &closed), "58QK:PE:PASS");
    EXPECT_FALSE(closed);
    EXPECT_EQ(exchangeRaw(recorder, "58QK:RP:0000", &closed), "58QK:RP:NG  ");
    EXPECT_TRUE(closed);
    // The length 14 is given because the request ends in two zero bytes, at which a plain string
    // would stop: 8 characters of prefix, 4 of password, 2 of padding. The start request follows
    // on the same connection and is accepted because the password came first.
    EXPECT_EQ(exchangeRaw(recorder, QByteArray("58QK:PW:zq9x\0\0", 14) + "58QK:RM:STAR", &closed),
              "58QK:PW:OK  58QK:RM:OK  ");
    EXPECT_EQ(recorder.state(), RecorderState::Recording);

    recorder.stop();
    // The recorder's event texts may end up in front of a user, so none may contain the password.
    for (const QString& event : events) {
        EXPECT_FALSE(event.contains(u"zq9x"_s)) << event.toStdString();
    }
}

TEST(RecorderSimTest, MalformedRequestsCloseTheConnection) {
    RecorderSim recorder({.port = 0});
    ASSERT_TRUE(recorder.start());
    // One request has an unknown command and the others have block numbers that are refused. 0082
    // is one past 0081, which the next test reads successfully. The connection must close without
    // a reply.
    for (const QByteArray& request : {QByteArray("58QK:XX:0000"), QByteArray("58QK:RP:0082"),
                                      QByteArray("58QK:WK:0061"), QByteArray("58QK:RP:00a1")}) {
        SCOPED_TRACE(request.toStdString());
        bool closed = false;
        EXPECT_EQ(exchangeRaw(recorder, request, &closed), QByteArray());
        EXPECT_TRUE(closed);
    }
}

TEST(RecorderSimTest, RequestsSplitAcrossSegmentsAreReassembled) {
    RecorderSim recorder({.port = 0});
    recorder.setImage(filled(0x55));
    ASSERT_TRUE(recorder.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, recorder.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    // The header arrives in three parts with a short wait after each, so the recorder has to keep
    // an incomplete request until the rest comes.
    for (const char* piece : {"58QK:", "RP:00", "81"}) {
        socket.write(piece);
        socket.waitForBytesWritten(2000);
        socket.waitForReadyRead(20);
    }
    QByteArray reply = socket.readAll();
    // 272 bytes are the 12 of the reply header and the 260 of the block's payload.
    while (reply.size() < 272 && socket.waitForReadyRead(2000)) {
        reply += socket.readAll();
    }
    EXPECT_EQ(reply, QByteArray("58QK:RP:OK  ") + QByteArray(260, '\x55'));
}

// A write takes effect only when its last block arrives after every other one.
TEST(RecorderSimTest, AWriteWithABlockMissingChangesNothing) {
    RecorderSim recorder({.port = 0});
    recorder.setImage(filled(0x11));
    ASSERT_TRUE(recorder.start());
    const auto client = connectTo(recorder);
    QByteArray blocks;
    const int count = linkBlockCount(kSettingImageSize);
    for (int n = 0; n < count; ++n) {
        // Block 40 is left out while the last block is still sent, so the arrival of the last
        // block alone must not complete the write.
        if (n != 40) {
            blocks += linkBlockHeader(kLinkWriteAllPrefix, n) +
                      QByteArray(linkBlockPayload(kSettingImageSize, n), '\x22');
        }
    }
    client->write(blocks);

    // A write block is answered with 12 bytes, and one block is missing, hence count - 1 replies.
    // Even the last block gets its OK, so the client cannot tell from the replies that nothing
    // took effect.
    const QByteArray replies = receive(*client, 12 * (count - 1));
    EXPECT_EQ(replies.size(), 12 * (count - 1));
    EXPECT_EQ(replies.right(12), "58QK:WP:OK  ");
    EXPECT_TRUE(sameImage(recorder.image(), filled(0x11)));
    EXPECT_EQ(recorder.completedWrites(), 0);
}

// Clients that connect while another is served all wait their turn, and the recorder goes on
// serving afterwards.
TEST(RecorderSimTest, ClientsArrivingTogetherAreServedInTurn) {
    RecorderSim recorder({.port = 0});
    ASSERT_TRUE(recorder.start());
    for (const int count : {2, 5}) {
        SCOPED_TRACE(count);
        const auto busy = connectTo(recorder);
        busy->write(kLinkPasswordEnquiry);
        // The reply proves that the recorder is serving this client before the others connect;
        // without it, one of those might be served first.
        ASSERT_EQ(receive(*busy, 12), "58QK:PE:NONE");
        std::vector<std::unique_ptr<QTcpSocket>> waiting;
        for (int i = 0; i < count; ++i) {
            waiting.push_back(connectTo(recorder));
            waiting.back()->write(kLinkRemoteStart);
            waiting.back()->waitForBytesWritten(2000);
        }
        busy->disconnectFromHost();

        for (const auto& client : waiting) {
            EXPECT_EQ(receive(*client, 12), "58QK:RM:OK  ");
            // Clients are served one at a time, so each must leave before the next one gets its
            // reply.
            client->disconnectFromHost();
        }
        // Shows that the recorder still accepts clients, and brings it back to Normal so that the
        // second round, with five clients, starts from the same state.
        EXPECT_EQ(runAgainst(recorder, LinkOperation::RemoteStop, filled(0)), LinkResult::Success);
        EXPECT_EQ(recorder.state(), RecorderState::Normal);
    }
}

// A long run keeps only the last requests: the log does not grow by every one served.
TEST(RecorderSimTest, TheRequestLogKeepsTheLastRequestsOnly) {
    RecorderSim recorder({.port = 0});
    ASSERT_TRUE(recorder.start());
    QByteArray many;
    for (int i = 0; i < kRequestLogSize + 100; ++i) {
        // The log size plus 100 reads and one enquiry make 101 requests too many. Numbers 0 to 100
        // drop out, so the oldest one kept is number 101, taken modulo the block count as here.
        many += linkBlockHeader(kLinkReadPrefix, i % linkBlockCount(kSettingImageSize));
    }
    many += "58QK:PE:";
    bool closed = false;
    const QByteArray replies = exchangeRaw(recorder, many, &closed);
    // Makes sure that the requests were really answered, so the log is judged after real work.
    ASSERT_GT(replies.size(), 100 * kLinkMaxMessage);
    const QList<QByteArray> log = recorder.requests();
    EXPECT_EQ(log.size(), kRequestLogSize);
    EXPECT_EQ(log.back(), QByteArray("58QK:PE:"));
    EXPECT_EQ(log.front(),
              linkBlockHeader(kLinkReadPrefix, 101 % linkBlockCount(kSettingImageSize)));
}

// A client that sends nothing, stops half-way through a request or takes none of its replies is
// dropped after the receive limit, and the next client is served.
TEST(RecorderSimTest, ASilentClientIsDroppedAfterTheReceiveLimit) {
    RecorderSim recorder({.port = 0, .keepRequestLog = false, .receiveLimitMs = 200});
    ASSERT_TRUE(recorder.start());
    QByteArray manyReads;
    for (int i = 0; i < 10000; ++i) {
        manyReads += linkBlockHeader(kLinkReadPrefix, 0); // far more replies than buffers hold
    }
    // Three ways to hold up the recorder: no request at all, a block number cut after two of its
    // four digits, and a flood of reads whose replies are not collected.
    for (const QByteArray& sent : {QByteArray(), QByteArray("58QK:RP:00"), manyReads}) {
        SCOPED_TRACE(sent.left(12).toStdString());
        const auto silent = connectTo(recorder);
        // A small receive buffer fills sooner, so the recorder's unread replies back up earlier.
        silent->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        silent->write(sent);
        silent->waitForBytesWritten(2000);

        // Served one at a time: the recorder has left the silent client, which is still
        // connected. Working through thousands of requests first can take seconds on a busy
        // machine, so the link waits longer than usual.
        EXPECT_EQ(runAgainst(recorder, LinkOperation::Read, filled(0), 15000), LinkResult::Success);
    }
}

TEST(RecorderSimTest, PortInUseFailsToStart) {
    RecorderSim first({.port = 0});
    ASSERT_TRUE(first.start());
    // The first recorder was given port 0, so its real port is known only after start(). It is
    // still running here and holds that port.
    RecorderSim second({.port = first.port()});
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
