#include "RecorderSim.h"

#include "core/link/LinkExchange.h"
#include "core/platform/Locale.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class NoPrompt : public LinkCallbacks {
public:
    std::optional<QByteArray> password() override { return std::nullopt; }
    bool confirmWriteAll(const QString&) override { return true; }
};

SettingImage filled(unsigned char value) {
    SettingImage image;
    std::memset(&image, value, sizeof image);
    return image;
}

LinkResult runAgainst(const RecorderSim& recorder, LinkOperation operation,
                      const SettingImage& image) {
    NoPrompt callbacks;
    LinkOptions options;
    options.port = recorder.port();
    options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    options.receiveTimeoutMs = 2000;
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
    while (socket.waitForReadyRead(300)) {
        reply += socket.readAll();
    }
    reply += socket.readAll();
    *closed = socket.state() == QAbstractSocket::UnconnectedState;
    return reply;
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

    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteAll, filled(0x22)),
              LinkResult::CommunicationError);
    EXPECT_FALSE(QFile::exists(path));

    recorder.setFaults({});
    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteRuntime, filled(0x33)), LinkResult::Success);
    // The broken write's blocks lie inside the runtime part, which the second write covered.
    const QByteArray expected = QByteArray(qsizetype(kRuntimePartSize), '\x33') +
                                QByteArray(qsizetype(kSettingImageSize - kRuntimePartSize), '\x11');
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(recorder.completedWrites(), 1);
}

TEST(RecorderSimTest, FailedSaveIsReportedAndTheWriteStillAnswered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecorderSim recorder({.port = 0, .saveFile = dir.filePath(u"missing/recorder.QDP70"_s)});
    QStringList events;
    recorder.setEventHandler([&events](const QString& text) { events.append(text); });
    ASSERT_TRUE(recorder.start());

    EXPECT_EQ(runAgainst(recorder, LinkOperation::WriteRuntime, filled(0x44)), LinkResult::Success);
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

    EXPECT_EQ(exchangeRaw(recorder, "58QK:PE:", &closed), "58QK:PE:PASS");
    EXPECT_FALSE(closed);
    EXPECT_EQ(exchangeRaw(recorder, "58QK:RP:0000", &closed), "58QK:RP:NG  ");
    EXPECT_TRUE(closed);
    EXPECT_EQ(exchangeRaw(recorder, QByteArray("58QK:PW:zq9x\0\0", 14) + "58QK:RM:STAR", &closed),
              "58QK:PW:OK  58QK:RM:OK  ");
    EXPECT_EQ(recorder.state(), RecorderState::Recording);

    recorder.stop();
    for (const QString& event : events) {
        EXPECT_FALSE(event.contains(u"zq9x"_s)) << event.toStdString();
    }
}

TEST(RecorderSimTest, MalformedRequestsCloseTheConnection) {
    RecorderSim recorder({.port = 0});
    ASSERT_TRUE(recorder.start());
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
    for (const char* piece : {"58QK:", "RP:00", "81"}) {
        socket.write(piece);
        socket.waitForBytesWritten(2000);
        socket.waitForReadyRead(20);
    }
    QByteArray reply = socket.readAll();
    while (reply.size() < 272 && socket.waitForReadyRead(2000)) {
        reply += socket.readAll();
    }
    EXPECT_EQ(reply, QByteArray("58QK:RP:OK  ") + QByteArray(260, '\x55'));
}

TEST(RecorderSimTest, PortInUseFailsToStart) {
    RecorderSim first({.port = 0});
    ASSERT_TRUE(first.start());
    RecorderSim second({.port = first.port()});
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
