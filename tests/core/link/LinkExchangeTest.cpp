#include "core/link/LinkExchange.h"

#include "support/StandIns.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "support/ImagePatterns.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

using testsupport::patterned;
using testsupport::sameBytes;
using testsupport::setAddress;

// Answers the exchange's questions from a script and records what it was asked.
class ScriptedCallbacks : public LinkCallbacks {
public:
    std::optional<QByteArray> passwordAnswer; // nullopt: the user cancels
    bool confirmAnswer = true;
    int passwordCalls = 0;
    // Questions, like the progress calls and the password count, add up over the runs of one test
    // because the fixture owns a single callbacks object. A test that loops over cases has to
    // reset a count or look at the last entry.
    QStringList questions;
    std::vector<std::pair<int, int>> progressCalls;
    int dumpableAtPrompt = -1;        // the process's core dump switch while the password is asked
    std::function<void()> whileAsked; // runs while the WriteAll question is open

    std::optional<QByteArray> password() override {
        ++passwordCalls;
#ifdef Q_OS_LINUX
        // The value is taken inside the prompt because the switch is expected to be back to 1 once
        // run() returns. A -1 left in the field means that no prompt was reached.
        dumpableAtPrompt = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
#endif
        return passwordAnswer;
    }
    bool confirmWriteAll(const QString& question) override {
        // The question is recorded before the hook runs, so it counts as asked even when the hook
        // then stops the recorder.
        questions.append(question);
        // Calling an empty std::function throws, so the hook runs only in tests that set one.
        if (whileAsked) {
            whileAsked();
        }
        return confirmAnswer;
    }
    void progress(int done, int count) override {
        progressCalls.emplace_back(done, count);
    }
};

// Copies a slice of the image's raw memory for comparison with a block's payload. There is no
// bounds check: offset plus size must stay within the image, as in 40500 + 260 = 40760, its very
// end.
QByteArray bytesOf(const SettingImage& image, std::size_t offset, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(imageBytes(image).data()) + offset,
                      qsizetype(size));
}

class LinkExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        local = patterned(7);
        // This is the address the exchange connects to, while the recorder's own record says
        // 192.168.1.10. Because they differ, a test can tell whether a received image kept the
        // connection's address or took the recorder's.
        setAddress(local.netIpAddress, {127, 0, 0, 1});
        onRecorder = patterned(13);
        setAddress(onRecorder.netIpAddress, {192, 168, 1, 10});
        setAddress(onRecorder.netSubnetMask, {255, 255, 0, 0});
        setAddress(onRecorder.netGateway, {192, 168, 1, 1});
        onRecorder.netGatewayEnable = 1;
        startRecorder({});
    }

    // Replaces any recorder already running, with onRecorder as its content again. The request
    // log, the connection count and the write count then belong to the new one, so a test must
    // fetch the port and these values after the call, not before.
    void startRecorder(RecorderSimOptions options) {
        recorder = testsupport::startStandIn(options, onRecorder);
    }

    // Builds a new exchange for each call and reads the port, timeout and address at that moment,
    // so tests change those fields first. The language is 1 for English and 0 for Japanese.
    // Nothing is carried from one run to the next except what the callbacks and the recorder have
    // gathered.
    LinkOutcome run(LinkOperation operation, int uiLang = 1) {
        LinkOptions options;
        options.port = recorder->port();
        options.receiveTimeoutMs = receiveTimeoutMs;
        options.address = address;
        return LinkExchange(callbacks, uiLang, options).run(operation, local);
    }

    // The requests after the password step, which takes the first `skip`.
    QList<QByteArray> transfer(int skip = 1) const { return recorder->requests().mid(skip); }

    SettingImage local;      // the program's image
    SettingImage onRecorder; // what the recorder holds at the start
    std::unique_ptr<RecorderSim> recorder;
    ScriptedCallbacks callbacks;
    // Long enough for a healthy exchange. Tests whose failure shows only when the wait runs out
    // lower it to 100 so that they don't take two seconds per case.
    int receiveTimeoutMs = 2000;
    // While this is empty the exchange connects to the address in the image; a value here takes
    // its place, even an unusable one.
    std::optional<std::array<std::int32_t, 4>> address;
};

void expectMessage(const LinkOutcome& outcome, const char* text, LinkMessageKind kind) {
    EXPECT_EQ(outcome.message.text, QString::fromUtf8(text));
    EXPECT_EQ(outcome.message.kind, kind);
}

// The blocks requested are exactly 0000 .. count-1, each of its size and the last one shorter.
void expectBlockRequests(const QList<QByteArray>& requests, const char* prefix, int count,
                         int lastSize) {
    // The loop indexes the list without a check, so a wrong count has to stop here. ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(requests.size(), count);
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        // The number is padded to four digits, which makes every header 12 bytes: n = 81 with the
        // prefix "58QK:RP:" gives "58QK:RP:0081".
        const QByteArray header = QByteArray(prefix) + QByteArray::number(n).rightJustified(4, '0');
        EXPECT_EQ(requests[n].left(12), header);
        const bool read = QByteArray(prefix) == "58QK:RP:";
        // A read request is the bare 12-byte header, so lastSize plays no part there. A write
        // carries 500 bytes after the header: with count 82, n = 80 gives 81 < 82 and expects 512,
        // while n = 81 gives 82 < 82, which is false, and expects lastSize.
        EXPECT_EQ(requests[n].size(), read ? 12 : (n + 1 < count ? 512 : lastSize));
    }
}

TEST_F(LinkExchangeTest, ReadMovesTheRecordersImageAndKeepsTheConnectionsAddress) {
    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Read successful!", LinkMessageKind::Information);
    // value(0) yields an empty array when nothing was sent, so the comparison fails cleanly where
    // an index would run past the end.
    ASSERT_EQ(recorder->requests().value(0), "58QK:PE:");
    expectBlockRequests(transfer(), "58QK:RP:", 82, 12);
    EXPECT_EQ(transfer().last(), "58QK:RP:0081");
    EXPECT_EQ(callbacks.passwordCalls, 0);
    EXPECT_EQ(callbacks.progressCalls.back(), std::make_pair(82, 82));

    // The optional is dereferenced next, so the test has to end here if no image came back.
    ASSERT_TRUE(outcome.received);
    const SettingImage& got = *outcome.received;
    EXPECT_EQ(std::vector<int>(std::begin(got.netIpAddress), std::end(got.netIpAddress)),
              (std::vector<int>{127, 0, 0, 1}));
    EXPECT_EQ(got.netSubnetMask[1], 255);
    EXPECT_EQ(got.netGateway[3], 1);
    EXPECT_EQ(got.netGatewayEnable, 1);
    // The address is four 32-bit integers, 16 bytes. Comparing the ranges before ip and from ip +
    // 16 to the end shows that the address is the one field that differs from the recorder's
    // record.
    const std::size_t ip = offsetof(SettingImage, netIpAddress);
    EXPECT_TRUE(sameBytes(got, onRecorder, 0, ip));
    EXPECT_TRUE(sameBytes(got, onRecorder, ip + 16, kSettingImageSize));
}

TEST_F(LinkExchangeTest, ReadStoresTheAddressGivenInPlaceOfTheImages) {
    // The image's address must fail to connect, so that success proves the address from the
    // options was used. The last octet then tells the sources apart: 1 from the options, 2 from
    // the image, 10 from the recorder.
    setAddress(local.netIpAddress, {127, 0, 0, 2}); // nothing listens there
    address = std::array<std::int32_t, 4>{127, 0, 0, 1};

    const LinkOutcome outcome = run(LinkOperation::Read);

    ASSERT_EQ(outcome.result, LinkResult::Success);
    EXPECT_EQ(outcome.received->netIpAddress[3], 1);
}

// For a comparison or a backup: the record exactly as the recorder holds it.
TEST_F(LinkExchangeTest, ReadCanHandBackTheRecordAsHeld) {
    LinkOptions options;
    options.port = recorder->port();
    options.recordAsHeld = true;
    const LinkOutcome outcome = LinkExchange(callbacks, 1, options).run(LinkOperation::Read, local);

    ASSERT_EQ(outcome.result, LinkResult::Success);
    EXPECT_TRUE(sameBytes(*outcome.received, onRecorder, 0, kSettingImageSize));
}

// The enquiry alone, and its reply told apart; nothing else is sent.
TEST_F(LinkExchangeTest, TheEnquiryTellsWhetherARecorderIsThereAndItsState) {
    LinkOptions options;
    options.receiveTimeoutMs = 200;
    const std::array<std::int32_t, 4> loopback{127, 0, 0, 1};
    // The port is read again on each call because startRecorder() puts another recorder, with its
    // own port, in place.
    const auto enquire = [&] {
        options.port = recorder->port();
        return enquireRecorder(loopback, options);
    };
    EXPECT_EQ(enquire(), RecorderPresence::NoPassword);
    recorder->setState(RecorderState::Recording); // not told by this recorder's enquiry reply
    EXPECT_EQ(enquire(), RecorderPresence::NoPassword);
    EXPECT_EQ(recorder->requests(), (QList<QByteArray>{"58QK:PE:", "58QK:PE:"}));

    startRecorder({.password = "abc"});
    EXPECT_EQ(enquire(), RecorderPresence::PasswordAsked);
    // With no request answered, the connection still succeeds but the enquiry gets no reply within
    // 200 ms. That is NoRecorder, as opposed to Unreachable, where no connection comes about at
    // all.
    recorder->setFaults({.silentAfterRequests = 0});
    EXPECT_EQ(enquire(), RecorderPresence::NoRecorder);
    // Both enquiries reached this recorder, the second one unanswered, and no password request
    // followed although the first reply asked for one.
    EXPECT_EQ(recorder->requests(), (QList<QByteArray>{"58QK:PE:", "58QK:PE:"}));

    // The port is saved while the recorder still runs, so that the next enquiry goes to a port
    // where nothing listens any more.
    const std::uint16_t port = recorder->port();
    recorder->stop();
    options.port = port;
    EXPECT_EQ(enquireRecorder(loopback, options), RecorderPresence::Unreachable);
    EXPECT_EQ(enquireRecorder({127, 0, 0, 256}, options), RecorderPresence::Unreachable);
}

TEST_F(LinkExchangeTest, ReadCollectsRepliesThatArriveInPieces) {
    recorder->setFaults({.splitReplies = true});

    const LinkOutcome outcome = run(LinkOperation::Read);

    ASSERT_EQ(outcome.result, LinkResult::Success);
    EXPECT_TRUE(sameBytes(*outcome.received, onRecorder, 0, 30000));
}

// A read that fails hands nothing back, so the caller's image stays as it was.
struct ReadFault {
    // Becomes part of the test's name through the generator below, so it has to be unique and made
    // of letters, digits or underscores.
    const char* name;
    RecorderFaults faults;
    int receiveTimeoutMs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadFault. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadFault& fault, std::ostream* os) {
    *os << fault.name;
}

class LinkReadFaultTest : public LinkExchangeTest,
                          public ::testing::WithParamInterface<ReadFault> {};

TEST_P(LinkReadFaultTest, EndsInCommunicationErrorAndReceivesNothing) {
    recorder->setFaults(GetParam().faults);
    receiveTimeoutMs = GetParam().receiveTimeoutMs;

    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
    expectMessage(outcome, "Communication error!", LinkMessageKind::Exclamation);
    EXPECT_FALSE(outcome.received);
}

// The timeout follows from how each fault shows. A reply that is too long or a closed connection
// is noticed at once and keeps 2000 ms; a short reply or silence ends only when the wait runs out,
// hence 100 ms. SilentMidRead answers 30 requests, which are the enquiry and 29 blocks.
INSTANTIATE_TEST_SUITE_P(
    Faults, LinkReadFaultTest,
    ::testing::Values(
        // The last block is 272 bytes: a full-size reply to it is a wrong length.
        ReadFault{"FullReplyToLastBlock", {.wrongLengthBlock = 81, .wrongLength = 512}, 2000},
        ReadFault{"LongReply", {.wrongLengthBlock = 5, .wrongLength = 600}, 2000},
        ReadFault{"ShortReply", {.wrongLengthBlock = 5, .wrongLength = 300}, 100},
        ReadFault{"ClosedMidRead", {.closeAfterBlocks = 40}, 2000},
        ReadFault{"SilentMidRead", {.silentAfterRequests = 30}, 100},
        ReadFault{"SilentAtEnquiry", {.silentAfterRequests = 0}, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the image through the block arithmetic: 81 blocks of 500 bytes cover 40500, and the last
// block carries the remaining 260, or 272 with its header. Block 3 therefore starts at offset
// 1500.
TEST_F(LinkExchangeTest, WriteAllSendsTheWholeImageIn82Blocks) {
    const LinkOutcome outcome = run(LinkOperation::WriteAll);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Write successful!", LinkMessageKind::Information);
    EXPECT_EQ(callbacks.questions, QStringList{u"Are you sure you want to reset data file?"_s});
    const QList<QByteArray> blocks = transfer();
    expectBlockRequests(blocks, "58QK:WP:", 82, 272);
    EXPECT_EQ(blocks.last().mid(12), bytesOf(local, 40500, 260));
    EXPECT_EQ(blocks[3].mid(12), bytesOf(local, 1500, 500));
    EXPECT_TRUE(sameBytes(recorder->image(), local, 0, kSettingImageSize));
    EXPECT_EQ(recorder->completedWrites(), 1);
    EXPECT_FALSE(outcome.received);
}

// The runtime part is the front of the image: 60 blocks of 500 bytes plus 432, which makes 30432
// bytes and a last request of 444. No question is asked for it, and the recorder must keep its own
// bytes from kRuntimePartSize on.
TEST_F(LinkExchangeTest, WriteRuntimeSendsTheRuntimePartIn61Blocks) {
    const LinkOutcome outcome = run(LinkOperation::WriteRuntime);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Write successful!", LinkMessageKind::Information);
    EXPECT_TRUE(callbacks.questions.isEmpty());
    const QList<QByteArray> blocks = transfer();
    expectBlockRequests(blocks, "58QK:WK:", 61, 444);
    EXPECT_EQ(blocks.last().left(12), "58QK:WK:0060");
    EXPECT_EQ(blocks.last().mid(12), bytesOf(local, 30000, 432));
    const SettingImage after = recorder->image();
    EXPECT_TRUE(sameBytes(after, local, 0, kRuntimePartSize));
    EXPECT_TRUE(sameBytes(after, onRecorder, kRuntimePartSize, kSettingImageSize));
}

TEST_F(LinkExchangeTest, WriteCollectsAcknowledgementsThatArriveInPieces) {
    recorder->setFaults({.splitReplies = true});

    EXPECT_EQ(run(LinkOperation::WriteRuntime).result, LinkResult::Success);
}

TEST_F(LinkExchangeTest, DecliningWriteAllSendsNoBlock) {
    callbacks.confirmAnswer = false;

    const LinkOutcome outcome = run(LinkOperation::WriteAll);

    EXPECT_EQ(outcome.result, LinkResult::WriteCancelled);
    expectMessage(outcome, "Cansel Write!", LinkMessageKind::Exclamation);
    // The enquiry is skipped by transfer(), so an empty list means that no block followed it.
    EXPECT_TRUE(transfer().isEmpty());
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
}

// The enquiry's reply doesn't tell that the recorder is recording, so the exchange learns it from
// the answer to block 0. One block is therefore sent, and the recorder's image must still be
// untouched.
TEST_F(LinkExchangeTest, RecordingRecorderRefusesWriteAllAtTheFirstBlock) {
    recorder->setState(RecorderState::Recording);

    const LinkOutcome outcome = run(LinkOperation::WriteAll);

    EXPECT_EQ(outcome.result, LinkResult::Running);
    expectMessage(outcome, "QUELD is running!", LinkMessageKind::Exclamation);
    ASSERT_EQ(transfer().size(), 1);
    EXPECT_EQ(transfer()[0].left(12), "58QK:WP:0000");
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
}

TEST_F(LinkExchangeTest, RecordingRecorderTakesTheRuntimePart) {
    recorder->setState(RecorderState::Recording);

    EXPECT_EQ(run(LinkOperation::WriteRuntime).result, LinkResult::Success);
    EXPECT_TRUE(sameBytes(recorder->image(), local, 0, kRuntimePartSize));
}

// An interrupted write reports the failure and leaves the recorder's image as it was.
TEST_F(LinkExchangeTest, WriteEndsAtABrokenAcknowledgement) {
    // The last member is the number of blocks acknowledged before the fault, which is also the
    // final progress value expected.
    struct Case {
        RecorderFaults faults;
        int timeoutMs;
        int acknowledged;
    };
    // Blocks count from 0, so a bad acknowledgement to block 3 leaves blocks 0, 1 and 2
    // acknowledged, which is 3. An acknowledgement of 20 bytes is wrong as soon as it is seen,
    // while one of 8 bytes leaves the exchange waiting for more, hence the 100 ms.
    const Case cases[] = {
        {{.wrongLengthBlock = 3, .wrongLength = 20}, 2000, 3},
        {{.wrongLengthBlock = 3, .wrongLength = 8}, 100, 3},
        {{.closeAfterBlocks = 10}, 2000, 10},
        {{.silentAfterRequests = 11}, 100, 10}, // the enquiry and 10 blocks are answered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acknowledged);
        // Each case needs its own recorder, since the check for zero completed writes and an
        // unchanged image must not depend on the case before.
        startRecorder({.faults = c.faults});
        receiveTimeoutMs = c.timeoutMs;

        const LinkOutcome outcome = run(LinkOperation::WriteAll);

        EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
        expectMessage(outcome, "Communication error!", LinkMessageKind::Exclamation);
        // The progress list grows over all the cases, so the last entry is the one that belongs to
        // this run.
        EXPECT_EQ(callbacks.progressCalls.back(), std::make_pair(c.acknowledged, 82));
        EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
        EXPECT_EQ(recorder->completedWrites(), 0);
    }
}

TEST_F(LinkExchangeTest, InitialSettingRefusesWritesAndRemoteCommands) {
    recorder->setState(RecorderState::InitialSetting);
    for (const LinkOperation operation : {LinkOperation::WriteAll, LinkOperation::WriteRuntime,
                                          LinkOperation::RemoteStart, LinkOperation::RemoteStop}) {
        SCOPED_TRACE(int(operation));
        // The log is emptied so that transfer() skips this run's enquiry and counts this run's
        // requests alone.
        recorder->clearRequests();

        const LinkOutcome outcome = run(operation);

        EXPECT_EQ(outcome.result, LinkResult::InitialSetting);
        expectMessage(outcome, "QUELD is now initial setting!", LinkMessageKind::Exclamation);
        // The refusal comes in the reply to the first block or command, so exactly one request
        // follows the enquiry.
        EXPECT_EQ(transfer().size(), 1);
    }
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
    EXPECT_EQ(recorder->state(), RecorderState::InitialSetting);
}

// The order matters: the stop is sent to a recorder that the start has just put into recording, so
// the change back to Normal is a real one. The command words have four letters, which keeps the
// request at 12 bytes like the block headers.
TEST_F(LinkExchangeTest, RemoteStartAndStopSwitchRecording) {
    LinkOutcome outcome = run(LinkOperation::RemoteStart);
    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Remote start successful!", LinkMessageKind::Information);
    EXPECT_EQ(transfer(), QList<QByteArray>{"58QK:RM:STAR"});
    EXPECT_EQ(recorder->state(), RecorderState::Recording);

    recorder->clearRequests();
    outcome = run(LinkOperation::RemoteStop);
    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Remote stop successful!", LinkMessageKind::Information);
    EXPECT_EQ(transfer(), QList<QByteArray>{"58QK:RM:STOP"});
    EXPECT_EQ(recorder->state(), RecorderState::Normal);
}

// Replies whose length is not judged still need their 12-byte header.
TEST_F(LinkExchangeTest, ShortHeaderRepliesAreCommunicationErrors) {
    // The request number counts from 0 over the whole connection, the enquiry being 0. The
    // password case needs a recorder with a password, or request 1 would be a block.
    struct Case {
        LinkOperation operation;
        QByteArray password;
        int request;
    };
    const Case cases[] = {
        {LinkOperation::Read, {}, 0},        // the enquiry
        {LinkOperation::Read, "abc", 1},     // the password
        {LinkOperation::RemoteStart, {}, 1}, // the command
    };
    // Eight bytes are four short of a header, so each case ends by running out the wait.
    receiveTimeoutMs = 100;
    callbacks.passwordAnswer = QByteArray("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        startRecorder({.password = c.password,
                       .faults = {.wrongLengthRequest = c.request, .wrongLength = 8}});
        // The callbacks outlive each case, so the count is reset before the check below can expect
        // 0 or 1.
        callbacks.passwordCalls = 0;

        const LinkOutcome outcome = run(c.operation);

        EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
        EXPECT_EQ(callbacks.passwordCalls, c.password.isEmpty() ? 0 : 1);
    }
}

class LinkPasswordTest : public LinkExchangeTest {
protected:
    void SetUp() override {
        LinkExchangeTest::SetUp();
        startRecorder({.password = "abc"});
    }
};

TEST_F(LinkPasswordTest, RightPasswordIsSentZeroPaddedToSixBytes) {
    callbacks.passwordAnswer = QByteArray("abc");

    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    EXPECT_EQ(callbacks.passwordCalls, 1);
    const QList<QByteArray> requests = recorder->requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0], "58QK:PE:");
    // The length has to be given: 8 bytes of prefix and 6 of password make 14. Taken as a plain C
    // string, the literal would end at its first zero, after 11 bytes.
    EXPECT_EQ(requests[1], QByteArray("58QK:PW:abc\0\0\0", 14));
    expectBlockRequests(transfer(2), "58QK:RP:", 82, 12);
}

TEST_F(LinkPasswordTest, PasswordIsCutToSixBytes) {
    startRecorder({.password = "secret"});
    // Seven characters are given and six go out, "secret", which fills the field with no padding.
    // The success shows that the cut form is the one the recorder compares.
    callbacks.passwordAnswer = QByteArray("secret!");

    EXPECT_EQ(run(LinkOperation::RemoteStart).result, LinkResult::Success);
    EXPECT_EQ(recorder->requests().value(1), QByteArray("58QK:PW:secret"));
}

TEST_F(LinkPasswordTest, WrongPasswordFailsBeforeAnyTransfer) {
    callbacks.passwordAnswer = QByteArray("abd");
    for (const LinkOperation operation : {LinkOperation::Read, LinkOperation::WriteAll}) {
        recorder->clearRequests();

        const LinkOutcome outcome = run(operation);

        EXPECT_EQ(outcome.result, LinkResult::PasswordFailed);
        expectMessage(outcome, "Password failed!", LinkMessageKind::Exclamation);
        EXPECT_FALSE(outcome.received);
        // The enquiry and one password request are all that is sent: a wrong password ends the run
        // and isn't asked for again.
        EXPECT_EQ(recorder->requests().size(), 2);
    }
    // WriteAll was among the operations, so this also fixes the order: the overwrite question
    // comes after the password has been accepted.
    EXPECT_TRUE(callbacks.questions.isEmpty());
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
}

TEST_F(LinkPasswordTest, CancelledPromptEndsSilently) {
    // An empty optional is the user cancelling. It differs from an empty password, which would
    // still be an answer.
    callbacks.passwordAnswer.reset();
    for (const LinkOperation operation : {LinkOperation::Read, LinkOperation::WriteAll}) {
        recorder->clearRequests();

        const LinkOutcome outcome = run(operation);

        EXPECT_EQ(outcome.result, LinkResult::PasswordCancelled);
        EXPECT_EQ(outcome.message.kind, LinkMessageKind::None);
        EXPECT_TRUE(outcome.message.text.isEmpty());
        EXPECT_FALSE(outcome.received);
        // The list holds the enquiry alone, so a cancelled prompt sends no password request, not
        // even an empty one.
        EXPECT_EQ(recorder->requests(), QList<QByteArray>{"58QK:PE:"});
    }
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
}

#ifdef Q_OS_LINUX
TEST_F(LinkPasswordTest, NoCoreDumpsWhileThePasswordIsHeld) {
    // The switch belongs to the whole process. It must be 1 at the start, or the last check could
    // not tell a restored value from one that was off all along.
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    callbacks.passwordAnswer = QByteArray("abc");

    EXPECT_EQ(run(LinkOperation::RemoteStart).result, LinkResult::Success);
    EXPECT_EQ(callbacks.dumpableAtPrompt, 0);
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
}
#endif

// A peer that answers the first request with fixed bytes and keeps whatever it is sent after.
class RawPeer {
public:
    // Starts the peer and returns once it is listening, so port() is valid right away. The server
    // and its socket are created inside the thread because Qt's socket objects belong to the
    // thread that makes them; the port chosen by the system comes back through the promise.
    explicit RawPeer(QByteArray answer) {
        std::promise<quint16> port;
        auto listening = port.get_future();
        m_thread = std::thread([this, answer, &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port.set_value(server.serverPort());
            // The limit lets the thread end when no client comes, so join() isn't held up for
            // good.
            if (!server.waitForNewConnection(5000)) {
                return;
            }
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            socket->waitForReadyRead(5000);
            socket->readAll();
            socket->write(answer);
            socket->waitForBytesWritten(5000);
            // Runs until the client closes the connection or stays silent for five seconds,
            // whichever comes first.
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->waitForReadyRead(5000)) {
                m_after.append(socket->readAll());
            }
            // Bytes that came together with the close can still be in the socket's buffer after
            // the loop has ended. Without this read they would be missed, and a password sent just
            // before closing would go unnoticed.
            m_after.append(socket->readAll());
        });
        m_port = listening.get();
    }
    ~RawPeer() { join(); }
    // The thread works through a pointer to this object, so a copy would leave it writing to the
    // original.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    quint16 port() const { return m_port; }
    // What came after the first request, once the connection is over.
    QByteArray after() {
        // The thread appends to m_after without a lock, so the array may be read only after the
        // thread has ended.
        join();
        return m_after;
    }

private:
    // May be called more than once: after() joins first and the destructor then finds nothing left
    // to join. The destructor needs it because destroying a joinable std::thread terminates the
    // program.
    void join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::thread m_thread;
    quint16 m_port = 0;
    QByteArray m_after;
};

// Any word of text leads to the prompt; a reply without one came from no recorder, so neither the
// prompt nor the password follows.
TEST_F(LinkExchangeTest, AnEnquiryReplyWithoutAWordOfTextIsACommunicationError) {
    // Each reply has at least the 12 bytes of a header, so it is the content that is refused and
    // not the length. Those with zero bytes inside need an explicit size, and in "PA\nS" a line
    // break interrupts the text.
    const QByteArray garbage[] = {
        QByteArray("58QK:PE:\x00\x01\x02\x03", 12),
        QByteArray(12, '\xFF'),
        QByteArray("58QK:PE:PA\nS"),
        QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16),
    };
    callbacks.passwordAnswer = QByteArray("abc");
    for (const QByteArray& reply : garbage) {
        SCOPED_TRACE(reply.toHex().toStdString());
        // The peer serves one connection, so each reply needs a new one.
        RawPeer peer(reply);
        LinkOptions options;
        options.port = peer.port();
        options.receiveTimeoutMs = 1000;
        const LinkOutcome outcome =
            LinkExchange(callbacks, 1, options).run(LinkOperation::Read, local);

        EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
        expectMessage(outcome, "Communication error!", LinkMessageKind::Exclamation);
        // after() waits for the connection to end, so an empty result covers everything the
        // exchange sent after its enquiry.
        EXPECT_EQ(peer.after(), QByteArray());
    }
    EXPECT_EQ(callbacks.passwordCalls, 0);
}

TEST_F(LinkExchangeTest, NothingListeningIsASocketConnectError) {
    const std::uint16_t port = recorder->port();
    recorder->stop();

    LinkOptions options;
    options.port = port;
    const LinkOutcome outcome = LinkExchange(callbacks, 1, options).run(LinkOperation::Read, local);

    EXPECT_EQ(outcome.result, LinkResult::SocketConnectError);
    expectMessage(outcome, "Socket connect error!", LinkMessageKind::Plain);
    EXPECT_FALSE(outcome.received);
}

// A listener whose accept queue is full drops new connection attempts, so the connection is
// never established and only the connect limit ends the wait.
TEST_F(LinkExchangeTest, ConnectionNotEstablishedInTimeIsASocketConnectError) {
    QTcpServer full;
    full.setListenBacklogSize(0);
    full.setMaxPendingConnections(0);
    ASSERT_TRUE(full.listen(QHostAddress::LocalHost, 0));
    full.pauseAccepting();
    // The sockets stay open in this vector while the exchange tries to connect. The result of each
    // wait is ignored, because attempts made after the queue has filled are expected to fail.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        fillers.back()->waitForConnected(50);
    }

    LinkOptions options;
    options.port = full.serverPort();
    const LinkOutcome outcome = LinkExchange(callbacks, 1, options).run(LinkOperation::Read, local);

    EXPECT_EQ(outcome.result, LinkResult::SocketConnectError);
}

TEST_F(LinkExchangeTest, AddressOutsideTheOctetRangeIsASocketConnectError) {
    setAddress(local.netIpAddress, {127, 0, 0, 256});

    EXPECT_EQ(run(LinkOperation::Read).result, LinkResult::SocketConnectError);
    // A count of zero shows that the address was refused before any connection was made.
    EXPECT_EQ(recorder->connectionCount(), 0);
}

TEST_F(LinkExchangeTest, AnAddressThatWasNeverSetIsRefusedBeforeConnecting) {
    // In the image, or given in the options in place of the image's.
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "options" : "image");
        setAddress(local.netIpAddress, {0, 0, 0, 0});
        if (given) {
            // The image gets a usable address here, so the case proves that an unset address in
            // the options is an error and does not fall back to the image's.
            setAddress(local.netIpAddress, {127, 0, 0, 1});
            address = std::array<std::int32_t, 4>{0, 0, 0, 0};
        }
        for (const LinkOperation operation :
             {LinkOperation::Read, LinkOperation::WriteAll, LinkOperation::RemoteStart}) {
            const LinkOutcome outcome = run(operation);
            EXPECT_EQ(outcome.result, LinkResult::NoAddress);
            expectMessage(outcome, "No IP address is set.", LinkMessageKind::Exclamation);
            EXPECT_FALSE(outcome.received);
        }
    }
    EXPECT_EQ(recorder->connectionCount(), 0);
    EXPECT_EQ(callbacks.passwordCalls, 0);
    EXPECT_TRUE(callbacks.questions.isEmpty());
}

// The stand-in drops a client that stays silent past its limit; the user may take longer than
// that over the WriteAll question.
class LinkIdleDropTest : public LinkExchangeTest,
                         public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LinkExchangeTest::SetUp();
        startRecorder({.password = QByteArray(GetParam()), .receiveLimitMs = 200});
        // The count is atomic because answerAfterTheDrop() waits on it in a loop that only sleeps,
        // so the event has to arrive on another thread.
        recorder->setEventHandler([this](const QString& event) {
            if (event == u"connection ended"_s) {
                ++m_ended;
            }
        });
        callbacks.passwordAnswer = QByteArray(GetParam());
    }

    // Holds the question open until the recorder has dropped the connection.
    void answerAfterTheDrop() {
        callbacks.whileAsked = [this] {
            // The drop is due after 200 ms of silence. The ten-second limit makes a recorder that
            // doesn't drop fail the check below and not hang the test.
            const QDeadlineTimer limit(10000);
            while (m_ended.load() == 0 && !limit.hasExpired()) {
                QThread::msleep(10);
            }
            EXPECT_EQ(m_ended.load(), 1) << "the recorder did not drop the connection";
        };
    }

    std::atomic<int> m_ended = 0;
};

TEST_P(LinkIdleDropTest, WriteAllAnsweredAfterTheDropConnectsAgainAndWrites) {
    const bool password = QByteArray(GetParam()).size() > 0;
    answerAfterTheDrop();

    const LinkOutcome outcome = run(LinkOperation::WriteAll);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    expectMessage(outcome, "Write successful!", LinkMessageKind::Information);
    EXPECT_TRUE(sameBytes(recorder->image(), local, 0, kSettingImageSize));
    // One connection was dropped while the question was open, and the second carried the write.
    // The question and the password prompt must not be repeated for it.
    EXPECT_EQ(recorder->connectionCount(), 2);
    EXPECT_EQ(callbacks.questions.size(), 1);
    EXPECT_EQ(callbacks.passwordCalls, password ? 1 : 0) << "the password given serves again";
    // The enquiry again on the new connection, with the same password, then every block.
    const QList<QByteArray> requests = recorder->requests();
    const QList<QByteArray> handshake =
        password ? QList<QByteArray>{"58QK:PE:", QByteArray("58QK:PW:abc\0\0\0", 14)}
                 : QList<QByteArray>{"58QK:PE:"};
    EXPECT_EQ(requests.mid(0, handshake.size()), handshake);
    // The recorder logs both connections in one list. With a password the handshakes are requests
    // 0 to 1 and 2 to 3 and the blocks start at 4; without one they are requests 0 and 1 and the
    // blocks start at 2.
    EXPECT_EQ(requests.mid(handshake.size(), handshake.size()), handshake);
    expectBlockRequests(requests.mid(2 * handshake.size()), "58QK:WP:", 82, 272);
}

TEST_P(LinkIdleDropTest, ARecorderGoneWhileAskedIsAConnectErrorAndNothingIsSent) {
    answerAfterTheDrop();
    // The hook is copied before it is replaced. Calling callbacks.whileAsked from inside the new
    // one would make it call itself without end.
    const auto drop = callbacks.whileAsked;
    callbacks.whileAsked = [this, drop] {
        drop();
        // The recorder is stopped only after the drop, so the exchange finds its old connection
        // gone and the new one refused.
        recorder->stop();
    };

    const LinkOutcome outcome = run(LinkOperation::WriteAll);

    EXPECT_EQ(outcome.result, LinkResult::SocketConnectError);
    EXPECT_TRUE(sameBytes(recorder->image(), onRecorder, 0, kSettingImageSize));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPassword, LinkIdleDropTest, ::testing::Values("", "abc"),
                         [](const auto& info) {
                             // The parameter is a C string, so its first character decides the
                             // name: it is zero for "" and gives NoPassword.
                             return std::string(*info.param ? "Password" : "NoPassword");
                         });

TEST_F(LinkExchangeTest, JapaneseUiGetsJapaneseTexts) {
    LinkOutcome outcome = run(LinkOperation::WriteAll, 0);
    // value(0) gives an empty string if no question was asked, so the comparison fails without an
    // index running past the end.
    EXPECT_EQ(callbacks.questions.value(0), u"ﾃﾞｰﾀﾌｧｲﾙがﾘｾｯﾄされます。よろしいですか？"_s);
    expectMessage(outcome, "書き出し成功！", LinkMessageKind::Information);

    outcome = run(LinkOperation::Read, 0);
    expectMessage(outcome, "読み込み成功！！", LinkMessageKind::Information);
}

// Checks linkMessage() directly, each row in both languages. The text of Success depends on the
// operation, so it has several rows; a cancelled password prompt has an empty text and kind None,
// which is how a run ends without a message.
TEST(LinkMessageTest, EveryOutcomeHasItsTextInBothLanguages) {
    struct Case {
        LinkResult result;
        LinkOperation operation;
        const char* japanese;
        const char* english;
        LinkMessageKind kind;
    };
    const Case cases[] = {
        {LinkResult::Success, LinkOperation::Read, "読み込み成功！！", "Read successful!",
         LinkMessageKind::Information},
        {LinkResult::Success, LinkOperation::WriteRuntime, "書き出し成功！", "Write successful!",
         LinkMessageKind::Information},
        {LinkResult::Success, LinkOperation::RemoteStart, "ﾘﾓｰﾄｽﾀｰﾄ成功！",
         "Remote start successful!", LinkMessageKind::Information},
        {LinkResult::Success, LinkOperation::RemoteStop, "ﾘﾓｰﾄｽﾄｯﾌﾟ成功！",
         "Remote stop successful!", LinkMessageKind::Information},
        {LinkResult::InitialSetting, LinkOperation::RemoteStop, "QUELD が初期設定中です！",
         "QUELD is now initial setting!", LinkMessageKind::Exclamation},
        {LinkResult::Running, LinkOperation::WriteAll, "QUELD が記録中のため、書き出しできません！",
         "QUELD is running!", LinkMessageKind::Exclamation},
        {LinkResult::PasswordFailed, LinkOperation::Read, "ﾊﾟｽﾜｰﾄﾞが違います！", "Password failed!",
         LinkMessageKind::Exclamation},
        {LinkResult::CommunicationError, LinkOperation::Read, "通信ｴﾗｰです！",
         "Communication error!", LinkMessageKind::Exclamation},
        {LinkResult::WriteCancelled, LinkOperation::WriteAll, "書き出しをｷｬﾝｾﾙしました！",
         "Cansel Write!", LinkMessageKind::Exclamation},
        {LinkResult::SocketConnectError, LinkOperation::Read, "ソケットコネクトエラー！",
         "Socket connect error!", LinkMessageKind::Plain},
        {LinkResult::PasswordCancelled, LinkOperation::Read, "", "", LinkMessageKind::None},
        {LinkResult::NoAddress, LinkOperation::WriteAll, "IPアドレスが設定されていません！",
         "No IP address is set.", LinkMessageKind::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // The last argument is the language, 0 for Japanese and 1 for English. It changes the text
        // alone: both results must have the same kind.
        const LinkMessage japanese = linkMessage(c.result, c.operation, 0);
        const LinkMessage english = linkMessage(c.result, c.operation, 1);
        EXPECT_EQ(japanese.text, QString::fromUtf8(c.japanese));
        EXPECT_EQ(english.text, QString::fromUtf8(c.english));
        EXPECT_EQ(japanese.kind, c.kind);
        EXPECT_EQ(english.kind, c.kind);
    }
}

} // namespace
