// Finding recorders: the password enquiry, and nothing else, to every address of a range.

#include "RecorderLink.h"

#include <cstdint>
#include <vector>

namespace queldctl {

namespace {

// The widest range a scan takes: 65536 addresses.
constexpr int kWidestPrefix = 16;
constexpr int kAddressBits = 32;
// Connection attempts at the same time, each on a thread of its own: a /24 of silent addresses
// then takes one connect limit, and the sockets stay well inside a process's limits.
constexpr std::size_t kScanJobs = 256;

// A block of consecutive addresses, the first as one number with A in the highest byte.
struct Range {
    std::uint32_t first;
    std::uint32_t count;
};

// "A.B.C.D/N": the N-bit network that holds the address.
std::optional<Range> parseRange(const std::string& text, bool& tooWide) {
    tooWide = false;
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    // The text before the slash must be a full address, and what follows it a whole number from 0
    // to 32.
    const auto address = parseAddress(text.substr(0, slash));
    const auto prefix = wholeNumber(std::string_view(text).substr(slash + 1));
    if (!address || !prefix || *prefix < 0 || *prefix > kAddressBits) {
        return std::nullopt;
    }
    // Tested after the form, so that tooWide is set only for a well-formed range, such as one
    // ending in /8. It also keeps the shift below at 16 or less.
    if (*prefix < kWidestPrefix) {
        tooWide = true;
        return std::nullopt;
    }
    std::uint32_t ip = 0;
    for (const std::int32_t octet : *address) {
        ip = (ip << 8) | std::uint32_t(octet);
    }
    // /24 leaves 8 bits, so count is 256 and the mask clears the last byte: A.B.C.77/24 starts at
    // A.B.C.0. /32 gives a count of 1, the address itself. The first and last address of the
    // network are scanned as well.
    const std::uint32_t count = std::uint32_t(1) << (kAddressBits - *prefix);
    return Range{ip & ~(count - 1), count};
}

Address octetsOf(std::uint32_t ip) {
    return {std::int32_t(ip >> 24), std::int32_t((ip >> 16) & 0xFF), std::int32_t((ip >> 8) & 0xFF),
            std::int32_t(ip & 0xFF)};
}

// Null means that there is no recorder to list, and cmdScan leaves such an address out.
const char* presenceText(const Context& ctx, RecorderPresence presence) {
    switch (presence) {
    case RecorderPresence::Normal:
        return ctx.pick("通常", "normal");
    case RecorderPresence::Recording:
        return ctx.pick("記録中", "recording");
    case RecorderPresence::InitialSetting:
        return ctx.pick("初期設定中", "initial setting");
    case RecorderPresence::PasswordAsked:
        return ctx.pick("パスワードあり", "password asked");
    case RecorderPresence::Unreachable:
    case RecorderPresence::NoRecorder:
        break;
    }
    return nullptr;
}

} // namespace

int cmdScan(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    if (parsed.positional.size() != 1) {
        return parsed.positional.empty()
                   ? usageError(ctx, ctx.pick("アドレスの範囲を A.B.C.D/N で指定してください。",
                                              "Give the range of addresses as A.B.C.D/N."))
                   : unexpectedArgument(ctx, parsed.positional[1]);
    }
    bool tooWide = false;
    // The flag separates the two reasons for an empty range, so that each gets its own message.
    const auto range = parseRange(parsed.positional.front(), tooWide);
    if (!range) {
        return usageError(ctx,
                          std::string(tooWide ? ctx.pick("範囲が広すぎます（/16 まで）: ",
                                                         "The range is too wide (at most /16): ")
                                              : ctx.pick("A.B.C.D/N の形で範囲を指定してください: ",
                                                         "Give the range as A.B.C.D/N: ")) +
                              parsed.positional.front());
    }
    LinkOptions options;
    // No address is required, since each enquiry gets its own; the port and connect limit apply to
    // them all.
    if (!linkTarget(ctx, parsed, false, options, status)) {
        return status;
    }
    // Sized before the threads start, and each one writes just the element of its own index, so
    // the results need no lock.
    std::vector<RecorderPresence> found(range->count, RecorderPresence::Unreachable);
    runParallel(range->count, kScanJobs, [&](std::size_t i) {
        found[i] = enquireRecorder(octetsOf(range->first + std::uint32_t(i)), options);
    });
    bool any = false;
    // Printed after all enquiries have ended, so the lines come in address order however the
    // replies arrived.
    for (std::uint32_t i = 0; i < range->count; ++i) {
        if (const char* state = presenceText(ctx, found[i])) {
            ctx.io.out << linkAddressText(octetsOf(range->first + i)).toStdString() << ": " << state
                       << '\n';
            any = true;
        }
    }
    // An empty scan is reported through the exit code as well, so a script can tell it from a
    // successful one.
    if (!any) {
        ctx.message(ctx.pick("レコーダは見つかりませんでした。", "No recorder found."));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
