// The link exchange against a recorder that replies with arbitrary bytes and lengths, closes the
// connection or falls silent at any request. Whatever it does, the exchange ends with a message,
// never reports a success it did not have and hands back a record only from a complete read.
//
// Input: byte 0 the operation, byte 1 the flags (bit 0 English UI, bit 1 the user confirms the
// write, bit 2 the user cancels the password prompt), byte 2 the password's length and then its
// bytes. After that, for each request the recorder receives, one action byte:
//   0 mod 4: a raw reply, a 16-bit length (up to 1100) and that many bytes, with bit 7 set
//            followed by a closed connection;
//   1 mod 4: a well-formed reply: the request's prefix, a status word (byte: NONE, OK, RUN, INIS,
//            PASS, or 4 bytes of the input) and the block's payload from the input;
//   2 mod 4: close the connection;
//   3 mod 4: never answer again.
// A reply of the first two kinds is cut into (bits 2-3) pieces plus one, at the offsets of as many
// 16-bit words that follow it (taken modulo its length), each piece sent (bits 4-5) milliseconds
// after the one before.
// When the input runs out the recorder closes the connection.

#include "FuzzSupport.h"
#include "ScriptedRecorder.h"

#include "core/link/LinkExchange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kReceiveTimeoutMs = 15;
constexpr int kMaxRawReply = 1100;

struct Callbacks final : LinkCallbacks {
    std::optional<QByteArray> answer;
    bool confirm = false;
    int passwordCalls = 0;
    int confirmCalls = 0;
    int lastDone = -1;
    int progressCount = -1;

    std::optional<QByteArray> password() override {
        ++passwordCalls;
        return answer;
    }
    bool confirmWriteAll(const QString& question) override {
        ++confirmCalls;
        fuzz::check(!question.isEmpty(), "the write question has a text");
        return confirm;
    }
    void progress(int done, int count) override {
        fuzz::check(count > 0 && done >= 0 && done <= count, "progress within its count");
        fuzz::check(progressCount < 0 || count == progressCount, "one block count per run");
        fuzz::check(done == lastDone + 1 || (lastDone < 0 && done == 0), "progress in order");
        lastDone = done;
        progressCount = count;
    }
};

// What the scripted recorder saw and said, kept by the responder on the recorder's thread and read
// after the exchange has ended.
struct Transcript {
    int requests = 0;
    std::vector<QByteArray> readPayloads; // block n's payload at index n, for exact replies
    int exactBlockReplies = 0;            // block replies (read or write) of the right size
    int blockRequests = 0;
    bool sawRun = false;  // a block reply said "RUN "
    bool sawInis = false; // some reply said "INIS"
    // A reply that can run into the next one: a password step reply past the longest message, or
    // one whose rest may arrive after the exchange has taken what it reads of it.
    bool runOn = false;
    bool sawPasswordRequest = false;
    int enquiries = 0;      // one per connection the exchange made
    bool brokenOff = false; // closed or silent at some request
};

const char* const kStatusWords[] = {kLinkStatusNone, kLinkStatusOk, kLinkStatusRun, kLinkStatusInis,
                                    "PASS"};

// The reply size a request needs, and for block requests the payload.
int expectedReplySize(const QByteArray& request, int* payload) {
    *payload = 0;
    if (request.startsWith(kLinkReadPrefix)) {
        bool ok = false;
        const int block = request.mid(kLinkPrefixSize, 4).toInt(&ok);
        *payload = ok ? linkBlockPayload(kSettingImageSize, block) : 0;
        return kLinkHeaderSize + *payload;
    }
    return kLinkHeaderSize;
}

SettingImage patterned() {
    SettingImage image;
    auto bytes = imageBytes(image);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::byte((i * 7 + 3) & 0xFF);
    }
    return image;
}

fuzz::ScriptedRecorder& recorder() {
    static fuzz::ScriptedRecorder* instance = [] {
        auto* r = new fuzz::ScriptedRecorder; // lives as long as the process
        fuzz::check(r->start(), "the scripted recorder listens");
        return r;
    }();
    return *instance;
}

// Checks a request the exchange sent against what it must send.
void checkRequest(const QByteArray& request, LinkOperation operation, const SettingImage& image) {
    const bool all = request.startsWith(kLinkWriteAllPrefix);
    if (!all && !request.startsWith(kLinkWriteRuntimePrefix)) {
        return;
    }
    fuzz::check(operation == (all ? LinkOperation::WriteAll : LinkOperation::WriteRuntime),
                "only the chosen write sends blocks");
    const int block = request.mid(kLinkPrefixSize, 4).toInt();
    const auto source = imageBytes(image);
    fuzz::check(std::memcmp(request.constData() + kLinkHeaderSize,
                            source.data() + std::size_t(block) * kLinkBlockPayload,
                            std::size_t(request.size() - kLinkHeaderSize)) == 0,
                "a block carries its part of the image");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const auto operation = static_cast<LinkOperation>(input.byte() % 5);
    const std::uint8_t flags = input.byte();
    const int uiLang = flags & 1;
    Callbacks callbacks;
    callbacks.confirm = (flags & 2) != 0;
    const auto typed = input.bytes(input.byte() % 9);
    if ((flags & 4) == 0) {
        callbacks.answer =
            QByteArray(reinterpret_cast<const char*>(typed.data()), qsizetype(typed.size()));
    }
    static const SettingImage image = patterned();

    Transcript transcript;
    transcript.readPayloads.resize(std::size_t(linkBlockCount(kSettingImageSize)));
    recorder().arm([&](const QByteArray& request) {
        ++transcript.requests;
        checkRequest(request, operation, image);
        const bool block = request.startsWith(kLinkReadPrefix) ||
                           request.startsWith(kLinkWriteAllPrefix) ||
                           request.startsWith(kLinkWriteRuntimePrefix);
        const bool passwordStep =
            request.startsWith(kLinkPasswordEnquiry) || request.startsWith(kLinkPasswordPrefix);
        transcript.sawPasswordRequest |= request.startsWith(kLinkPasswordPrefix);
        transcript.enquiries += request == kLinkPasswordEnquiry ? 1 : 0;
        transcript.blockRequests += block ? 1 : 0;
        fuzz::RecorderAnswer answer;
        if (input.empty()) {
            transcript.brokenOff = true;
            return answer; // closed
        }
        int payload = 0;
        const int expected = expectedReplySize(request, &payload);
        const std::uint8_t action = input.byte();
        switch (action % 4) {
        case 0: {
            const auto bytes = input.bytes(input.word() % (kMaxRawReply + 1));
            answer.kind = fuzz::RecorderAnswer::Kind::Reply;
            answer.bytes =
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            answer.closeAfterReply = (action & 0x80) != 0;
            break;
        }
        case 1: {
            answer.kind = fuzz::RecorderAnswer::Kind::Reply;
            answer.bytes = request.left(kLinkPrefixSize);
            const std::uint8_t status = input.byte();
            if (status % 6 < 5) {
                answer.bytes.append(kStatusWords[status % 6], 4);
            } else {
                const auto word = input.bytes(4);
                answer.bytes.append(reinterpret_cast<const char*>(word.data()),
                                    qsizetype(word.size()));
            }
            const auto bytes = input.bytes(std::size_t(payload));
            answer.bytes.append(reinterpret_cast<const char*>(bytes.data()),
                                qsizetype(bytes.size()));
            answer.bytes.resize(std::max<qsizetype>(answer.bytes.size(), kLinkPrefixSize + 4),
                                '\0');
            answer.bytes.resize(std::max<qsizetype>(answer.bytes.size(), expected), '\0');
            break;
        }
        case 2:
            transcript.brokenOff = true;
            return answer;
        default:
            transcript.brokenOff = true;
            answer.kind = fuzz::RecorderAnswer::Kind::Stall;
            return answer;
        }
        const int cuts = (action >> 2) & 3;
        for (int i = 0; i < cuts && !answer.bytes.isEmpty(); ++i) {
            answer.cuts.push_back(input.word() % answer.bytes.size());
        }
        std::sort(answer.cuts.begin(), answer.cuts.end());
        answer.pauseMs = (action >> 4) & 3;
        // The exchange reads a block reply up to its size and a password step reply up to its
        // header plus what has arrived: a later piece past that is left for the next reply.
        const qsizetype taken = passwordStep ? kLinkHeaderSize : expected;
        const bool restLater =
            std::any_of(answer.cuts.begin(), answer.cuts.end(),
                        [&](qsizetype cut) { return passwordStep ? cut >= taken : cut == taken; });
        if ((block || passwordStep) && answer.bytes.size() > taken && restLater) {
            transcript.runOn = true;
        }
        if (passwordStep && answer.bytes.size() > kLinkMaxMessage) {
            transcript.runOn = true;
        }
        if (answer.bytes.size() >= kLinkHeaderSize) {
            const QByteArray status = linkStatusWord(answer.bytes);
            transcript.sawRun |= block && status == kLinkStatusRun;
            transcript.sawInis |= status == kLinkStatusInis;
        }
        if (block && answer.bytes.size() == expected) {
            ++transcript.exactBlockReplies;
            if (payload > 0) {
                const int n = request.mid(kLinkPrefixSize, 4).toInt();
                transcript.readPayloads[std::size_t(n)] = answer.bytes.mid(kLinkHeaderSize);
            }
        }
        return answer;
    });

    LinkOptions options;
    options.port = recorder().port();
    options.receiveTimeoutMs = kReceiveTimeoutMs;
    options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    const LinkOutcome outcome = LinkExchange(callbacks, uiLang, options).run(operation, image);
    fuzz::check(recorder().waitServed(5000), "the recorder's connection ends");
    // A Write (All) may have connected again; its connection must be done with `input` too.
    recorder().disarm();
    if (std::getenv("QUELD_FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "operation %d: result %d after %d requests, %d blocks answered\n",
                     int(operation), int(outcome.result), transcript.requests,
                     transcript.exactBlockReplies);
    }

    // Every outcome has its message; only a cancelled prompt shows none.
    const LinkResult result = outcome.result;
    fuzz::check(result != LinkResult::SocketConnectError, "the recorder is reachable");
    fuzz::check(outcome.message.text.isEmpty() == (result == LinkResult::PasswordCancelled),
                "a message for every outcome");
    fuzz::check((outcome.message.kind == LinkMessageKind::Information) ==
                    (result == LinkResult::Success),
                "the information icon for success only");
    fuzz::check(outcome.received.has_value() ==
                    (operation == LinkOperation::Read && result == LinkResult::Success),
                "a record only from a successful read");

    // Each outcome has its cause in what the recorder did.
    switch (result) {
    case LinkResult::PasswordCancelled:
        fuzz::check(callbacks.passwordCalls == 1 && !callbacks.answer, "cancelled by the user");
        break;
    case LinkResult::PasswordFailed:
        // A reply to the enquiry that runs on leaves its rest to be read as the password's
        // reply, even when the recorder closed before the password reached it.
        fuzz::check(transcript.sawPasswordRequest || transcript.runOn,
                    "a refused password was sent");
        break;
    case LinkResult::WriteCancelled:
        fuzz::check(operation == LinkOperation::WriteAll && !callbacks.confirm, "declined");
        break;
    case LinkResult::Running:
        // A status word can also come from the rest of a reply that ran on.
        fuzz::check(transcript.sawRun || transcript.runOn, "RUN came from the recorder");
        break;
    case LinkResult::InitialSetting:
        fuzz::check(transcript.sawInis || transcript.runOn, "INIS came from the recorder");
        break;
    default:
        break;
    }
    const bool askedToWrite = result == LinkResult::Success || result == LinkResult::Running ||
                              result == LinkResult::InitialSetting ||
                              result == LinkResult::WriteCancelled;
    if (operation != LinkOperation::WriteAll) {
        fuzz::check(callbacks.confirmCalls == 0, "only WriteAll asks its question");
    } else if (askedToWrite) {
        fuzz::check(callbacks.confirmCalls == 1, "WriteAll asks before its first block");
    }
    fuzz::check(callbacks.confirmCalls <= 1, "the write question is asked at most once");
    // A WriteAll whose recorder closed the connection after the question connects once more.
    const bool reconnected = transcript.enquiries > 1;
    fuzz::check(!reconnected || (operation == LinkOperation::WriteAll && callbacks.confirm &&
                                 transcript.enquiries == 2),
                "only a confirmed WriteAll connects again, and only once");
    fuzz::check(callbacks.passwordCalls <= 1, "the password is asked at most once");

    if (result == LinkResult::Success) {
        const int blocks = operation == LinkOperation::Read || operation == LinkOperation::WriteAll
                               ? linkBlockCount(kSettingImageSize)
                           : operation == LinkOperation::WriteRuntime
                               ? linkBlockCount(kRuntimePartSize)
                               : 0;
        // Block 0 goes again on the new connection when the recorder closed at it.
        fuzz::check(transcript.blockRequests == blocks ||
                        (reconnected && transcript.blockRequests == blocks + 1),
                    "a success moved every block");
        // A reply that ran on can answer the last request before the recorder broke off; a
        // recorder that broke off before the first block was answered is connected to again.
        fuzz::check(!transcript.brokenOff || transcript.runOn || reconnected,
                    "no success from a recorder that broke off");
        if (blocks > 0) {
            fuzz::check(callbacks.lastDone == blocks && callbacks.progressCount == blocks,
                        "a success reports every block");
        }
        // With no reply that could run into the next, a success needs a reply of the right size
        // to every block, and a read gets exactly their payloads.
        if (!transcript.runOn) {
            fuzz::check(transcript.exactBlockReplies == blocks, "every block was answered");
            if (operation == LinkOperation::Read) {
                QByteArray expected;
                for (const QByteArray& part : transcript.readPayloads) {
                    expected.append(part);
                }
                fuzz::check(expected.size() == qsizetype(kSettingImageSize), "all payloads");
                SettingImage fromRecorder;
                std::memcpy(&fromRecorder, expected.constData(), kSettingImageSize);
                const std::int32_t loopback[4] = {127, 0, 0, 1};
                std::memcpy(fromRecorder.netIpAddress, loopback, sizeof loopback);
                fuzz::check(std::memcmp(&fromRecorder, &*outcome.received, sizeof(SettingImage)) ==
                                0,
                            "the read record is the recorder's");
            }
        }
    }
    return 0;
}
