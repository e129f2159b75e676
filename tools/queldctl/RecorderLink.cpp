/*
 * Supports the commands that talk to recorders: it checks the link options, answers the link's
 * questions, spreads work over threads and words the results. linkTarget, ipTargets and jobCount
 * run before an exchange, report a wrong option themselves and set `status`. During the exchanges
 * one TerminalCallbacks can serve several threads; its mutex guards the password and the
 * confirmation, so the first thread asks and the others wait for the same answer. The LinkResult
 * of an exchange then becomes an exit status, a word for --json or a text.
 */
#include "RecorderLink.h"

#include "core/platform/LocalCodePage.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <istream>
#include <limits>
#include <thread>

namespace queldctl {

namespace {

constexpr int kAddressOctets = 4;
// Also limits leading zeros: "001" is read as 1, "0001" is refused.
constexpr std::size_t kOctetMaxDigits = 3;
constexpr int kOctetMax = 255;
constexpr int kPortMin = 1;
constexpr int kPortMax = std::numeric_limits<std::uint16_t>::max();
// A minute to connect is far beyond any link; more is a typing error.
constexpr int kConnectTimeoutMaxMs = 60000;
// Threads and sockets of one run stay well inside a process's limits.
constexpr int kJobsMax = 256;

// Room for a typed line, so that reading it never moves it and leaves a copy behind.
constexpr std::size_t kSecretLineReserve = 256;

// The password as the recorder gets it: local-text bytes, at most the six that are sent.
QByteArray passwordBytes(const Locale& locale, std::string_view typed) {
    // char may be signed; without the cast a byte such as 0x82 would be negative and pass as
    // ASCII.
    const bool ascii = std::all_of(typed.begin(), typed.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // The same bytes in every local code page, and no conversion to leave copies.
        return QByteArray(typed.data(),
                          qsizetype(std::min<std::size_t>(typed.size(), kLinkPasswordSize)));
    }
    // The cut to size comes after the conversion, because the limit counts bytes of the local code
    // page: a character of three UTF-8 bytes may take two there.
    QString text = QString::fromLocal8Bit(typed.data(), qsizetype(typed.size()));
    std::string local = LocalCodePage(locale).fromUi(text);
    // QString holds two bytes per unit, hence the factor. Both temporaries are wiped because freed
    // memory keeps its contents.
    wipeBytes(text.data(), std::size_t(text.size()) * sizeof(QChar));
    QByteArray bytes(local.data(),
                     qsizetype(std::min<std::size_t>(local.size(), kLinkPasswordSize)));
    wipeBytes(local.data(), local.size());
    return bytes;
}

// A whole number of an option from `least` to `most`; a wrong one is reported with `wanted`.
std::optional<int> numberOption(const Context& ctx, const Parsed& parsed, const std::string& name,
                                int least, int most, const char* wantedJa, const char* wantedEn,
                                int& status) {
    // An empty result means either that the option is absent, with `status` untouched, or that it
    // is wrong, with `status` set. Callers therefore set `status` to kExitOk first and look at it
    // afterwards.
    const auto found = parsed.values.find(name);
    if (found == parsed.values.end()) {
        return std::nullopt;
    }
    const auto value = wholeNumber(found->second);
    if (!value || *value < least || *value > most) {
        status = usageError(ctx, name + ": " + ctx.pick(wantedJa, wantedEn) + found->second);
        return std::nullopt;
    }
    return value;
}

} // namespace

// Cuts at the first three dots and takes all the rest as the fourth number. Too few dots end the
// search with npos; one too many leaves a last piece like "4.5", which wholeNumber refuses.
std::optional<Address> parseAddress(const std::string& text) {
    Address octets{};
    std::size_t pos = 0;
    for (int i = 0; i < kAddressOctets; ++i) {
        const bool last = i == kAddressOctets - 1;
        const std::size_t end = last ? text.size() : text.find('.', pos);
        // `pos` is one past a dot found in the text, so it is at most text.size() and the
        // subtraction cannot wrap. `end == pos` is an empty part, as in "1..2".
        if (end == std::string::npos || end == pos || end - pos > kOctetMaxDigits) {
            return std::nullopt;
        }
        const auto value = wholeNumber(std::string_view(text).substr(pos, end - pos));
        // Three characters have room for "-1" and "999", so both ends are tested.
        if (!value || *value < 0 || *value > kOctetMax) {
            return std::nullopt;
        }
        octets[i] = *value;
        pos = end + 1;
    }
    return octets;
}

std::string addressFormat(const Context& ctx) {
    return ctx.pick("A.B.C.D の形で 0 から 255 の数を指定してください: ",
                    "Give four numbers 0 to 255 as A.B.C.D: ");
}

OptionSpec linkOptionSpec(std::vector<std::string> values, std::vector<std::string> flags) {
    OptionSpec spec{{"--ip", "--port", "--connect-timeout"}, {"--password-stdin"}};
    spec.values.insert(spec.values.end(), values.begin(), values.end());
    spec.flags.insert(spec.flags.end(), flags.begin(), flags.end());
    return spec;
}

// Port, connect timeout and an optional address that were not given keep what the caller put into
// `options`, so defaults go in before the call. After a false return `options` may be partly
// filled and `status` holds the exit code.
bool linkTarget(const Context& ctx, const Parsed& parsed, bool addressRequired,
                LinkOptions& options, int& status) {
    options.receiveTimeoutMs = ctx.io.linkReceiveTimeoutMs;
    const auto ip = parsed.values.find("--ip");
    if (ip != parsed.values.end()) {
        options.address = parseAddress(ip->second);
        if (!options.address) {
            status = usageError(ctx, std::string(ctx.pick(
                                         "--ip: A.B.C.D の形で 0 から 255 の数を指定してください: ",
                                         "--ip: give four numbers 0 to 255 as A.B.C.D: ")) +
                                         ip->second);
            return false;
        }
    } else if (addressRequired) {
        status = usageError(ctx, ctx.pick("レコーダのアドレスを --ip で指定してください。",
                                          "Give the recorder's address with --ip."));
        return false;
    }
    // numberOption shows a wrong value only through `status`. Both options are read before it is
    // tested, so two wrong ones are both reported in one run.
    status = kExitOk;
    const auto port =
        numberOption(ctx, parsed, "--port", kPortMin, kPortMax,
                     "1 から 65535 の数を指定してください: ", "give a number 1 to 65535: ", status);
    if (port) {
        options.port = std::uint16_t(*port);
    }
    const auto connect = numberOption(
        ctx, parsed, "--connect-timeout", 1, kConnectTimeoutMaxMs,
        "1 から 60000 のミリ秒数を指定してください: ", "give milliseconds 1 to 60000: ", status);
    if (connect) {
        options.connectTimeoutMs = *connect;
    }
    return status == kExitOk;
}

std::optional<std::size_t> jobCount(const Context& ctx, const Parsed& parsed, int& status) {
    status = kExitOk;
    const auto jobs =
        numberOption(ctx, parsed, "--jobs", 1, kJobsMax,
                     "1 から 256 の数を指定してください: ", "give a number 1 to 256: ", status);
    // Tells a wrong --jobs from an absent one; only the absent one gets the default.
    if (status != kExitOk) {
        return std::nullopt;
    }
    return jobs ? std::size_t(*jobs) : kDefaultJobs;
}

// Reads `lists` and not `values`, so a repeated --ip adds a target each time, duplicates included.
// Without --ip the result is an empty vector; nullopt means that a wrong address was reported, and
// then none of the targets is used.
std::optional<std::vector<Target>> ipTargets(const Context& ctx, const Parsed& parsed,
                                             int& status) {
    std::vector<Target> targets;
    const auto ips = parsed.lists.find("--ip");
    if (ips != parsed.lists.end()) {
        for (const std::string& text : ips->second) {
            const auto address = parseAddress(text);
            if (!address) {
                status = usageError(ctx, addressFormat(ctx) + text);
                return std::nullopt;
            }
            targets.push_back({text, *address});
        }
    }
    return targets;
}

// `ctx` is kept by reference and must outlive this object. Progress is shown for a single exchange
// only, since the counters of several would overwrite one another on the same line.
TerminalCallbacks::TerminalCallbacks(const Context& ctx, bool passwordFromStdin, bool yes,
                                     Exchanges exchanges)
    : m_ctx(ctx), m_passwordFromStdin(passwordFromStdin), m_yes(yes),
      m_keepPassword(exchanges == Exchanges::Several),
      m_showProgress(exchanges == Exchanges::One && ctx.io.errIsTerminal) {}

TerminalCallbacks::~TerminalCallbacks() {
    // Three steps: was it asked for, was it given, is anything left to wipe. Arrays handed out by
    // password() must be gone by now: data() on a shared QByteArray makes a new copy, and that
    // copy would be wiped instead of the original. The members are destroyed after this body, so
    // m_noCoreDumps still exists during the wipe.
    if (m_password && *m_password && !(*m_password)->isEmpty()) {
        wipeBytes((*m_password)->data(), std::size_t((*m_password)->size()));
    }
}

std::optional<QByteArray> TerminalCallbacks::password() {
    const std::lock_guard lock(m_mutex);
    // The outer optional records that the question was asked, the inner one whether there was an
    // answer. A prompt that gave nothing is therefore not repeated for the next exchange.
    if (!m_password) {
        m_password = askPassword();
    }
    if (m_keepPassword) {
        return *m_password; // a reference to the one copy, which stays ours to clear
    }
    // Moved, not copied, so no second reference stays here. The empty array left behind still
    // counts as asked: a later call would get an empty password without a prompt, so this mode
    // serves one call.
    std::optional<QByteArray> once = std::move(*m_password);
    *m_password = QByteArray();
    m_noCoreDumps.reset(); // the exchange keeps them off until it has cleared the password
    return once;
}

bool TerminalCallbacks::confirmWriteAll(const QString& question) {
    const std::lock_guard lock(m_mutex);
    if (!m_confirmed) {
        // With m_yes no question is shown. The first answer holds for later calls too, whatever
        // their question says.
        m_confirmed = m_yes || askYes(m_ctx, question.toStdString());
    }
    return *m_confirmed;
}

void TerminalCallbacks::progress(int done, int count) {
    if (m_showProgress) {
        // '\r' lets each count overwrite the one before; the line ends only when `done` reaches
        // `count`.
        m_ctx.io.err << '\r' << done << '/' << count << (done == count ? "\n" : "") << std::flush;
    }
}

std::optional<QByteArray> TerminalCallbacks::askPassword() {
    // Comes before any reading, so that core dumps are off by the time the password is in memory.
    m_noCoreDumps.emplace();
    std::string line;
    line.reserve(kSecretLineReserve);
    bool got = false;
    // Without m_passwordFromStdin a prompt needs both a terminal and readSecret; if either is
    // missing, nothing is read and the result is nullopt. An empty line is different: it gives an
    // empty password.
    if (m_passwordFromStdin) {
        got = m_ctx.io.readInputLine ? m_ctx.io.readInputLine(line)
                                     : static_cast<bool>(std::getline(m_ctx.io.in, line));
    } else if (m_ctx.io.inIsTerminal && m_ctx.io.readSecret) {
        m_ctx.io.err << m_ctx.pick("パスワード: ", "Password: ") << std::flush;
        got = m_ctx.io.readSecret(line);
    }
    std::optional<QByteArray> bytes;
    if (got) {
        std::string_view typed = line;
        // A line that ended in CRLF still has its '\r' after getline, and it would otherwise
        // become part of the password.
        if (!typed.empty() && typed.back() == '\r') {
            typed.remove_suffix(1);
        }
        bytes = passwordBytes(m_ctx.locale, typed);
    }
    // `typed` is a view into this buffer, so the wipe has to wait until passwordBytes has made its
    // copy.
    wipeBytes(line.data(), line.size());
    return bytes;
}

int exitStatusOf(LinkResult result) {
    // No default label, so a compiler can warn when an enumerator is added; until it gets a case,
    // it ends as kExitFailed.
    switch (result) {
    case LinkResult::Success:
        return kExitOk;
    case LinkResult::InitialSetting:
        return kExitInitialSetting;
    case LinkResult::Running:
        return kExitRecorderRunning;
    case LinkResult::PasswordFailed:
        return kExitPasswordFailed;
    case LinkResult::CommunicationError:
        return kExitCommunicationError;
    case LinkResult::WriteCancelled:
        return kExitWriteCancelled;
    case LinkResult::SocketConnectError:
        return kExitConnectError;
    case LinkResult::PasswordCancelled:
        return kExitPasswordCancelled;
    // Shares its exit status with a failed connection; outcomeWord keeps the two apart as
    // "no-address" and "connect-error".
    case LinkResult::NoAddress:
        return kExitConnectError;
    }
    return kExitFailed;
}

std::string outcomeWord(LinkResult result, LinkOperation operation) {
    switch (result) {
    case LinkResult::Success:
        // Only success depends on the operation; both kinds of writing share one word.
        switch (operation) {
        case LinkOperation::Read:
            return "read";
        case LinkOperation::WriteAll:
        case LinkOperation::WriteRuntime:
            return "written";
        case LinkOperation::RemoteStart:
            return "started";
        case LinkOperation::RemoteStop:
            return "stopped";
        }
        break;
    case LinkResult::InitialSetting:
        return "initial-setting";
    case LinkResult::Running:
        return "recording";
    case LinkResult::PasswordFailed:
        return "password-failed";
    case LinkResult::CommunicationError:
        return "communication-error";
    case LinkResult::WriteCancelled:
        return "write-cancelled";
    case LinkResult::SocketConnectError:
        return "connect-error";
    case LinkResult::PasswordCancelled:
        return "password-not-given";
    case LinkResult::NoAddress:
        return "no-address";
    }
    return "failed";
}

std::string outcomeText(const Context& ctx, const LinkOutcome& outcome) {
    // Replaces only an empty message, so a text that came with the outcome is kept.
    if (outcome.message.text.isEmpty() && outcome.result == LinkResult::PasswordCancelled) {
        return ctx.pick("パスワードが入力されませんでした。", "No password was given.");
    }
    return outcome.message.text.toStdString();
}

void runParallel(std::size_t count, std::size_t jobs,
                 const std::function<void(std::size_t)>& work) {
    // Threads draw indexes from this one counter, so each index goes to exactly one thread and a
    // slow item holds up only its own. The order in which items finish is open.
    std::atomic<std::size_t> next = 0;
    const auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::thread> workers;
    // 16 jobs for 3 items start 3 threads, 0 jobs still start one, and a count of 0 starts none.
    for (std::size_t w = 0; w < std::min(std::max<std::size_t>(jobs, 1), count); ++w) {
        workers.emplace_back(worker);
    }
    // The threads use `next` and `work` by reference, so all are joined before returning. `work`
    // must be fit for simultaneous calls and must not throw: an exception that leaves a thread
    // ends the program.
    for (std::thread& t : workers) {
        t.join();
    }
}

std::vector<std::string> differenceLines(const Context& ctx,
                                         const std::vector<SettingDifference>& differences) {
    const LocalCodePage codePage(ctx.locale);
    // Converts from the local code page, so each part of a difference goes through it before it is
    // joined to the line.
    const auto ui = [&](const std::string& local) { return codePage.toUi(local).toStdString(); };
    const std::string none = ctx.pick("（なし）", "(none)");
    std::vector<std::string> lines;
    for (const SettingDifference& d : differences) {
        std::string where = ui(d.section);
        for (const std::string* part : {&d.block, &d.item, &d.label}) {
            if (!part->empty()) {
                where += " / " + ui(*part);
            }
        }
        // A missing side shows as "(none)", as in "section / item: (none) -> 5", while a value
        // that is present but empty shows as nothing.
        lines.push_back(where + ": " + (d.a ? ui(*d.a) : none) + " -> " + (d.b ? ui(*d.b) : none));
    }
    return lines;
}

} // namespace queldctl
