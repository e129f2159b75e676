// Finding recorders: the password enquiry, and nothing else, to every address of a range.

#include "JsonReport.h"
#include "RecorderLink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace queldctl {

namespace {

// The widest range a scan takes: 65536 addresses.
constexpr int kWidestPrefix = 16;
// The width of an IPv4 address, and so the longest prefix: /32 is a range of one address.
constexpr int kAddressBits = 32;
// Connection attempts at the same time, each on a thread of its own: a /24 of silent addresses
// then takes one connect limit, and the sockets stay well inside a process's limits.
constexpr std::size_t kScanJobs = 256;

// The addresses first to first + count - 1. parseRange makes count a power of two from 1 to 65536,
// with first a multiple of it.
struct Range {
    std::uint32_t first;
    std::uint32_t count;
};

// "A.B.C.D/N": the N-bit network that holds the address.
std::optional<Range> parseRange(const std::string& text, bool& tooWide) {
    // Set to true only for a well-formed range with too short a prefix, so that cmdScan can choose
    // between its two messages. It is cleared here so that an old value cannot survive.
    tooWide = false;
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const auto address = parseAddress(text.substr(0, slash));
    const auto prefix = wholeNumber(std::string_view(text).substr(slash + 1));
    // Prefixes outside 0 to 32 are malformed, while 0 to 15 are well formed but too wide: /33
    // fails here and /8 fails at the next check.
    if (!address || !prefix || *prefix < 0 || *prefix > kAddressBits) {
        return std::nullopt;
    }
    if (*prefix < kWidestPrefix) {
        tooWide = true;
        return std::nullopt;
    }
    std::uint32_t ip = 0;
    for (const std::int32_t octet : *address) {
        ip = (ip << 8) | std::uint32_t(octet);
    }
    // A /24 gives 1 << 8 = 256 addresses and a /32 gives 1. The check above keeps the shift at 16
    // or less; a /0 would shift by 32, which is undefined for a 32-bit value.
    const std::uint32_t count = std::uint32_t(1) << (kAddressBits - *prefix);
    return Range{ip & ~(count - 1), count};
}

// Undoes the packing in parseRange: 0xC0A80105 gives 192, 168, 1, 5.
Address octetsOf(std::uint32_t ip) {
    return {std::int32_t(ip >> 24), std::int32_t((ip >> 16) & 0xFF), std::int32_t((ip >> 8) & 0xFF),
            std::int32_t(ip & 0xFF)};
}

// A null result means that no recorder answered there, and cmdScan lists only addresses with a
// text. The switch has no default, so a compiler can warn when a new presence is not handled.
const char* presenceText(const Context& ctx, RecorderPresence presence) {
    switch (presence) {
    case RecorderPresence::NoPassword:
        return ctx.pick("パスワードなし", "no password");
    case RecorderPresence::PasswordAsked:
        return ctx.pick("パスワードあり", "password asked");
    case RecorderPresence::Unreachable:
    case RecorderPresence::NoRecorder:
        break;
    }
    return nullptr;
}

// The wait for the enquiry's reply unless --receive-limit is given: a recorder answers at once,
// and a range of silent acceptors must not take minutes.
constexpr int kDefaultReceiveLimitMs = 1000;
// The limit is also written out in the message of cmdScan, so the two must change together.
constexpr int kReceiveLimitMaxMs = 60000;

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
    // One set of options serves every enquiry; the address is passed separately each time.
    if (!linkTarget(ctx, parsed, false, options, status)) {
        return status;
    }
    // The shorter of the two limits wins: 5000 in ctx.io gives 1000, while 200 stays 200. An
    // explicit --receive-limit replaces the result, even with a longer time.
    options.receiveTimeoutMs = std::min(kDefaultReceiveLimitMs, ctx.io.linkReceiveTimeoutMs);
    if (const auto limit = parsed.values.find("--receive-limit"); limit != parsed.values.end()) {
        const auto ms = wholeNumber(limit->second);
        if (!ms || *ms < 1 || *ms > kReceiveLimitMaxMs) {
            return usageError(
                ctx, "--receive-limit: " +
                         std::string(ctx.pick("1 から 60000 のミリ秒数を指定してください: ",
                                              "give milliseconds 1 to 60000: ")) +
                         limit->second);
        }
        options.receiveTimeoutMs = *ms;
    }
    const bool verbose = parsed.has("--verbose");
    // One slot for each address, sized in advance, so the jobs write to separate elements without
    // a lock. The vector must not be resized while they run, and the loop below needs all of them
    // finished.
    std::vector<RecorderPresence> found(range->count, RecorderPresence::Unreachable);
    runParallel(range->count, kScanJobs, [&](std::size_t i) {
        found[i] = enquireRecorder(octetsOf(range->first + std::uint32_t(i)), options);
    });
    bool any = false;
    // Results are printed after the scan, in address order, whichever thread finished first.
    for (std::uint32_t i = 0; i < range->count; ++i) {
        const std::string address = linkAddressText(octetsOf(range->first + i)).toStdString();
        if (const char* state = presenceText(ctx, found[i])) {
            ctx.io.out << address << ": " << state << '\n';
            any = true;
            if (ctx.json != nullptr) {
                // The state word for JSON is fixed, whatever the language; only the text beside it
                // is translated.
                const RecorderResult r{address,
                                       found[i] == RecorderPresence::NoPassword ? "no-password"
                                                                                : "password-asked",
                                       state};
                ctx.json->addRecorder(recorderJson(r, ctx.locale));
            }
        } else if (verbose && found[i] == RecorderPresence::NoRecorder) {
            ctx.message(ctx.pick("レコーダではありません: ", "not a recorder: ") + address);
        }
    }
    if (!any) {
        ctx.message(ctx.pick("レコーダは見つかりませんでした。", "No recorder found."));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
