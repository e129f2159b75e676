// A recorder that breaks off: it drops the connection at every block position in turn, in the
// middle of a reply, or stops answering. Each ends in "Communication error!", hands back no record
// and reports no success; a write broken off leaves the recorder's image as it was.

#include "core/link/LinkExchange.h"
#include "core/platform/Locale.h"

#include "ScriptedRecorder.h"
#include "support/StandIns.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Answers each question the exchange can ask, so no run waits for a person, and keeps the last
// progress count. lastDone tells how far a run got: -1 means progress was never reported, 0 that
// the enquiry went through but no block was acknowledged, and n that n blocks were.
struct Callbacks final : LinkCallbacks {
    std::optional<QByteArray> passwordAnswer = QByteArray("pw");
    int lastDone = -1;
    std::optional<QByteArray> password() override { return passwordAnswer; }
    bool confirmWriteAll(const QString&) override { return true; }
    void progress(int done, int) override { lastDone = done; }
};

// Compares the raw bytes of the whole record, so a stray change in any field shows up without the
// fields being listed here.
bool sameImage(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fills the record with a repeatable pattern that depends on the seed. Seed 7 gives 1, 8, 15 and
// seed 13 gives 1, 14, 27, so the two differ from the second byte on and agree only at offsets
// divisible by 128.
SettingImage patterned(unsigned seed) {
    SettingImage image;
    auto bytes = imageBytes(image);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::byte((i * seed + 1) & 0xFF);
    }
    return image;
}

struct Transfer {
    LinkOperation operation;
    const char* name;
    // Also the number of the last request, because request 0 is the enquiry and request n carries
    // block n - 1.
    int blocks;
};
constexpr Transfer kTransfers[] = {
    {LinkOperation::Read, "read", 82},
    {LinkOperation::WriteAll, "write all", 82},
    {LinkOperation::WriteRuntime, "write runtime", 61},
};

// Runs one whole exchange against a recorder on this machine and returns its outcome. The caller
// keeps the callbacks, so it can read lastDone afterwards. Tests with a silent recorder pass a
// short receive limit, since such a run has to wait it out.
LinkOutcome runAgainst(std::uint16_t port, LinkOperation operation, const SettingImage& image,
                       Callbacks& callbacks, int receiveTimeoutMs = 2000) {
    LinkOptions options;
    options.port = port;
    options.receiveTimeoutMs = receiveTimeoutMs;
    options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    return LinkExchange(callbacks, English, options).run(operation, image);
}

// Uses EXPECT rather than ASSERT, so the caller goes on to its own checks of progress and recorder
// state after a mismatch here.
void expectCommunicationError(const LinkOutcome& outcome) {
    EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
    EXPECT_EQ(outcome.message.text, u"Communication error!"_s);
    EXPECT_EQ(outcome.message.kind, LinkMessageKind::Exclamation);
    EXPECT_FALSE(outcome.received);
}

class LinkFaults : public ::testing::Test {
protected:
    void SetUp() override { recorder = testsupport::startStandIn({}, onRecorder); }

    // The two images must differ: if they were equal, a write that wrongly reached the recorder
    // would leave its image looking untouched.
    const SettingImage local = patterned(7);
    const SettingImage onRecorder = patterned(13);
    std::unique_ptr<RecorderSim> recorder;
};

TEST_F(LinkFaults, ADroppedConnectionAtEveryBlockEndsInCommunicationError) {
    for (const Transfer& transfer : kTransfers) {
        // HasFailure() stays true once a check has failed, so the first bad block ends this loop
        // and those of the remaining transfers, instead of repeating the failure for up to 225
        // runs.
        for (int k = 0; k < transfer.blocks && !HasFailure(); ++k) {
            SCOPED_TRACE(testing::Message() << transfer.name << ", closed at block " << k);
            recorder->setFaults({.closeAfterBlocks = k});
            Callbacks callbacks;

            expectCommunicationError(
                runAgainst(recorder->port(), transfer.operation, local, callbacks));
            EXPECT_EQ(callbacks.lastDone, k); // progress stops at the last acknowledged block
            EXPECT_EQ(recorder->completedWrites(), 0);
            EXPECT_TRUE(sameImage(recorder->image(), onRecorder));
        }
    }
}

// Silent at the enquiry, the first, a middle and the last block: the receive limit ends the wait.
TEST_F(LinkFaults, ARecorderThatStopsAnsweringEndsInCommunicationError) {
    for (const Transfer& transfer : kTransfers) {
        // For the 61 blocks of the runtime write this gives requests 0, 1, 30 and 61.
        for (const int request : {0, 1, transfer.blocks / 2, transfer.blocks}) {
            SCOPED_TRACE(testing::Message()
                         << transfer.name << ", silent from request " << request);
            recorder->setFaults({.silentAfterRequests = request});
            Callbacks callbacks;

            expectCommunicationError(
                runAgainst(recorder->port(), transfer.operation, local, callbacks, 100));
            // Silence at request 41 means block 40 got no answer, so blocks 0 to 39 were
            // acknowledged and the count is 40. Silence at the enquiry comes before any progress
            // call, which leaves -1.
            EXPECT_EQ(callbacks.lastDone, request == 0 ? -1 : request - 1);
            EXPECT_EQ(recorder->completedWrites(), 0);
            EXPECT_TRUE(sameImage(recorder->image(), onRecorder));
        }
    }
    for (const LinkOperation remote : {LinkOperation::RemoteStart, LinkOperation::RemoteStop}) {
        // The enquiry is answered and the start or stop command is not, so the recorder must still
        // be in its normal state.
        recorder->setFaults({.silentAfterRequests = 1});
        Callbacks callbacks;
        expectCommunicationError(runAgainst(recorder->port(), remote, local, callbacks, 100));
        EXPECT_EQ(recorder->state(), RecorderState::Normal);
    }
}

TEST(LinkFaultsWithPassword, SilentOrClosedAtThePasswordStepEndsInCommunicationError) {
    // The same password that Callbacks answers with, so a failure comes from the silence and not
    // from a refused password.
    const auto recorder = testsupport::startStandIn({.password = "pw"});
    // Request 0 is the enquiry, request 1 the password.
    for (const int request : {0, 1}) {
        SCOPED_TRACE(request);
        recorder->setFaults({.silentAfterRequests = request});
        Callbacks callbacks;
        expectCommunicationError(
            runAgainst(recorder->port(), LinkOperation::Read, patterned(3), callbacks, 100));
    }
}

// Drops and stalls inside a reply: the recorder sends part of what a request needs, then closes the
// connection or says nothing more.
TEST(LinkFaultsMidReply, APartialReplyEndsInCommunicationError) {
    fuzz::ScriptedRecorder recorder;
    ASSERT_TRUE(recorder.start());
    struct Case {
        LinkOperation operation;
        int atRequest;   // 0: the enquiry, n: block n - 1
        int bytes;       // sent of the reply
        bool thenClosed; // otherwise silent
    };
    // Without block data a reply has 12 bytes: 8 repeated from the request and a 4-character
    // status. So 11 bytes cut the status short by one, and 12 bytes for a block read give a
    // complete status with no data behind it.
    const Case cases[] = {
        {LinkOperation::Read, 0, 0, true},         {LinkOperation::Read, 0, 11, true},
        {LinkOperation::Read, 0, 11, false},       {LinkOperation::Read, 1, 12, true},
        {LinkOperation::Read, 41, 511, true},      {LinkOperation::Read, 41, 256, false},
        {LinkOperation::Read, 82, 271, true},      {LinkOperation::WriteAll, 1, 11, true},
        {LinkOperation::WriteAll, 82, 6, false},   {LinkOperation::WriteRuntime, 61, 0, true},
        {LinkOperation::RemoteStart, 1, 11, true},
    };
    const SettingImage image = patterned(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << int(c.operation) << ", request "
                                        << c.atRequest << ", " << c.bytes << " bytes");
        int index = 0;
        // Called once per request. It captures this round's locals by reference, so the recorder
        // must be done with the request sequence before the round ends; waitServed below sees to
        // that.
        recorder.arm([&](const QByteArray& request) {
            fuzz::RecorderAnswer answer;
            answer.kind = fuzz::RecorderAnswer::Kind::Reply;
            QByteArray reply = request.left(8) + (index == 0 ? "NONE" : "OK  ");
            if (request.startsWith("58QK:RP:")) {
                // The block number is the four characters after the 8-byte prefix: "0040" gives
                // block 40. The payload size is asked for per block, so an uncut reply has the
                // length that belongs to that block.
                const int block = request.mid(8, 4).toInt();
                reply.append(QByteArray(linkBlockPayload(kSettingImageSize, block), '\x5A'));
            }
            // Compares first and counts afterwards, so index is still the number of the current
            // request here. The count must not move above the status choice, which relies on index
            // being 0 for the enquiry.
            if (index++ == c.atRequest) {
                reply.truncate(c.bytes);
                answer.closeAfterReply = c.thenClosed;
            }
            answer.bytes = reply;
            return answer;
        });
        Callbacks callbacks;

        expectCommunicationError(runAgainst(recorder.port(), c.operation, image, callbacks, 100));
        ASSERT_TRUE(recorder.waitServed(5000));
        EXPECT_EQ(index, c.atRequest + 1); // nothing was asked after the broken reply
    }
}

// The stand-in recorder started as a program with its fault options, as a commissioning engineer
// tries the faults by hand.
class RecorderProgram {
public:
    explicit RecorderProgram(QStringList faults) {
        // Port 0 lets the system pick a free port, which port() then reads from the program's
        // output.
        m_process.start(QString::fromUtf8(QUELD_RECORDER_SIM),
                        QStringList{u"--port"_s, u"0"_s} + faults);
    }
    // The program keeps serving until it is stopped, so it is killed and then waited for before
    // QProcess is destroyed.
    ~RecorderProgram() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The port from its first line, "listening on 127.0.0.1:PORT (...)"; 0 when it did not start.
    std::uint16_t port() {
        // Output may arrive in pieces, so this waits until a full line is there. It gives up when
        // the program ends or sends nothing for 5 seconds; the line is then not the expected one
        // and the result is 0.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        const QByteArray line = m_process.readLine();
        const qsizetype colon = line.indexOf(':');
        const qsizetype space = line.indexOf(' ', colon);
        return line.startsWith("listening on 127.0.0.1:")
                   ? std::uint16_t(line.mid(colon + 1, space - colon - 1).toUInt())
                   : 0;
    }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

TEST(LinkFaultsFromTheCommandLine, EachFaultOptionBreaksTheExchangeAtItsRequest) {
    struct Case {
        QStringList options;
        LinkResult result;
        int lastDone; // request 0 is the enquiry, request n + 1 block n
    };
    // A fault at request 3 hits block 2, after blocks 0 and 1 were acknowledged, hence 2; one at
    // the enquiry leaves -1. Split replies must still succeed, because a reply that arrives in
    // pieces is complete in the end.
    const Case cases[] = {
        {{}, LinkResult::Success, 82},
        {{u"--split-replies"_s}, LinkResult::Success, 82},
        {{u"--close-at"_s, u"3"_s}, LinkResult::CommunicationError, 2},
        {{u"--stall-at"_s, u"3"_s}, LinkResult::CommunicationError, 2},
        {{u"--wrong-length-at"_s, u"3"_s, u"--wrong-length"_s, u"600"_s},
         LinkResult::CommunicationError,
         2},
        {{u"--wrong-length-at"_s, u"0"_s}, LinkResult::CommunicationError, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        RecorderProgram program(c.options);
        const std::uint16_t port = program.port();
        ASSERT_NE(port, 0) << program.process().readAllStandardError().toStdString();
        Callbacks callbacks;

        const LinkOutcome outcome =
            runAgainst(port, LinkOperation::Read, patterned(3), callbacks, 300);

        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(callbacks.lastDone, c.lastDone);
    }
}

TEST(LinkFaultsFromTheCommandLine, AFaultOptionItCannotUseIsAWrongUse) {
    for (const QStringList& options :
         {QStringList{u"--close-at"_s, u"x"_s}, QStringList{u"--stall-at"_s, u"-1"_s},
          QStringList{u"--wrong-length"_s, u"9"_s}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        RecorderProgram program(options);
        // The program has to end by itself. Had it accepted the option it would go on listening,
        // and this wait would run out.
        ASSERT_TRUE(program.process().waitForFinished(5000));
        EXPECT_EQ(program.process().exitCode(), 2);
        EXPECT_TRUE(program.process().readAllStandardError().startsWith("queld-recorder-sim: --"));
    }
}

} // namespace
