// The commands that talk to recorders: read, write, start and stop.

#include "CommandSupport.h"

#include "core/link/LinkExchange.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/Secrets.h"
#include "core/record/FactoryDefaults.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <istream>
#include <limits>
#include <mutex>
#include <thread>

namespace queldctl {

namespace {

constexpr int kAddressOctets = 4;
constexpr std::size_t kOctetMaxDigits = 3;
constexpr int kOctetMax = 255;
constexpr int kPortMin = 1;
constexpr int kPortMax = std::numeric_limits<std::uint16_t>::max();

using Address = std::array<std::int32_t, kAddressOctets>;

std::optional<Address> parseAddress(const std::string& text) {
    Address octets{};
    std::size_t pos = 0;
    for (int i = 0; i < kAddressOctets; ++i) {
        const bool last = i == kAddressOctets - 1;
        const std::size_t end = last ? text.size() : text.find('.', pos);
        if (end == std::string::npos || end == pos || end - pos > kOctetMaxDigits) {
            return std::nullopt;
        }
        const auto value = wholeNumber(std::string_view(text).substr(pos, end - pos));
        if (!value || *value < 0 || *value > kOctetMax) {
            return std::nullopt;
        }
        octets[i] = *value;
        pos = end + 1;
    }
    return octets;
}

// Room for a typed line, so that reading it never moves it and leaves a copy behind.
constexpr std::size_t kSecretLineReserve = 256;

// The password as the recorder gets it: local-text bytes, at most the six that are sent.
QByteArray passwordBytes(const Locale& locale, std::string_view typed) {
    const bool ascii = std::all_of(typed.begin(), typed.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // The same bytes in every local code page, and no conversion to leave copies.
        return QByteArray(typed.data(),
                          qsizetype(std::min<std::size_t>(typed.size(), kLinkPasswordSize)));
    }
    QString text = QString::fromLocal8Bit(typed.data(), qsizetype(typed.size()));
    std::string local = LocalCodePage(locale).fromUi(text);
    wipeBytes(text.data(), std::size_t(text.size()) * sizeof(QChar));
    QByteArray bytes(local.data(),
                     qsizetype(std::min<std::size_t>(local.size(), kLinkPasswordSize)));
    wipeBytes(local.data(), local.size());
    return bytes;
}

// The answers the recorder link needs, from the terminal or standard input. Each is asked once and
// then serves every exchange of the run, also exchanges on several threads at once. The password
// is kept in one copy, with core dumps off: a single exchange takes it and clears it as soon as its
// request is built; for several recorders it is held until the run is over.
class TerminalCallbacks : public LinkCallbacks {
public:
    enum class Exchanges { One, Several };

    TerminalCallbacks(const Context& ctx, bool passwordFromStdin, bool yes, Exchanges exchanges)
        : m_ctx(ctx), m_passwordFromStdin(passwordFromStdin), m_yes(yes),
          m_keepPassword(exchanges == Exchanges::Several),
          m_showProgress(exchanges == Exchanges::One && ctx.io.errIsTerminal) {}
    ~TerminalCallbacks() override {
        if (m_password && *m_password && !(*m_password)->isEmpty()) {
            wipeBytes((*m_password)->data(), std::size_t((*m_password)->size()));
        }
    }
    TerminalCallbacks(const TerminalCallbacks&) = delete;
    TerminalCallbacks& operator=(const TerminalCallbacks&) = delete;

    std::optional<QByteArray> password() override {
        const std::lock_guard lock(m_mutex);
        if (!m_password) {
            m_password = askPassword();
        }
        if (m_keepPassword) {
            return *m_password; // a reference to the one copy, which stays ours to clear
        }
        std::optional<QByteArray> once = std::move(*m_password);
        *m_password = QByteArray();
        m_noCoreDumps.reset(); // the exchange keeps them off until it has cleared the password
        return once;
    }

    bool confirmWriteAll(const QString& question) override {
        const std::lock_guard lock(m_mutex);
        if (!m_confirmed) {
            m_confirmed = m_yes || askYes(m_ctx, question.toStdString());
        }
        return *m_confirmed;
    }

    void progress(int done, int count) override {
        if (m_showProgress) {
            m_ctx.io.err << '\r' << done << '/' << count << (done == count ? "\n" : "")
                         << std::flush;
        }
    }

private:
    std::optional<QByteArray> askPassword() {
        m_noCoreDumps.emplace();
        std::string line;
        line.reserve(kSecretLineReserve);
        bool got = false;
        if (m_passwordFromStdin) {
            got = static_cast<bool>(std::getline(m_ctx.io.in, line));
        } else if (m_ctx.io.inIsTerminal && m_ctx.io.readSecret) {
            m_ctx.io.err << m_ctx.pick("パスワード: ", "Password: ") << std::flush;
            got = m_ctx.io.readSecret(line);
        }
        std::optional<QByteArray> bytes;
        if (got) {
            std::string_view typed = line;
            if (!typed.empty() && typed.back() == '\r') {
                typed.remove_suffix(1);
            }
            bytes = passwordBytes(m_ctx.locale, typed);
        }
        wipeBytes(line.data(), line.size());
        return bytes;
    }

    const Context& m_ctx;
    bool m_passwordFromStdin;
    bool m_yes;
    bool m_keepPassword;
    bool m_showProgress;
    std::mutex m_mutex;
    std::optional<NoCoreDumps> m_noCoreDumps;
    std::optional<std::optional<QByteArray>> m_password;
    std::optional<bool> m_confirmed;
};

int exitStatusOf(LinkResult result) {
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
    }
    return kExitFailed;
}

const OptionSpec kLinkOptions = {{"--ip", "--port"}, {"--password-stdin"}};

// Reads --ip and --port into the options; the address is required unless a default is given.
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
    const auto port = parsed.values.find("--port");
    if (port != parsed.values.end()) {
        const std::string& t = port->second;
        const auto value = wholeNumber(t);
        if (!value || *value < kPortMin || *value > kPortMax) {
            status = usageError(
                ctx, std::string(ctx.pick("--port: 1 から 65535 の数を指定してください: ",
                                          "--port: give a number 1 to 65535: ")) +
                         t);
            return false;
        }
        options.port = std::uint16_t(*value);
    }
    return true;
}

// The text that reports an outcome; a cancelled prompt has none of its own.
std::string outcomeText(const Context& ctx, const LinkOutcome& outcome) {
    if (outcome.message.text.isEmpty() && outcome.result == LinkResult::PasswordCancelled) {
        return ctx.pick("パスワードが入力されませんでした。", "No password was given.");
    }
    return outcome.message.text.toStdString();
}

// Runs one exchange and reports its outcome as the program does.
int runLink(const Context& ctx, const Parsed& parsed, LinkOperation operation,
            const LinkOptions& options, const SettingImage& image, LinkOutcome& outcome) {
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), parsed.has("--yes"),
                                TerminalCallbacks::Exchanges::One);
    outcome = LinkExchange(callbacks, ctx.locale.uiLang, options).run(operation, image);
    const std::string text = outcomeText(ctx, outcome);
    if (!text.empty()) {
        ctx.message(text);
    }
    return exitStatusOf(outcome.result);
}

// At most this many recorders are written at the same time.
constexpr std::size_t kMaxParallelWrites = 4;

struct Target {
    std::string text;
    Address address;
};

// Writes to several recorders at once; one line of outcome per recorder, in the order given. The
// status is that of the first recorder that failed.
int writeMany(const Context& ctx, const Parsed& parsed, LinkOperation operation,
              const LinkOptions& base, const SettingImage& image,
              const std::vector<Target>& targets) {
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), parsed.has("--yes"),
                                TerminalCallbacks::Exchanges::Several);
    std::vector<LinkOutcome> outcomes(targets.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < targets.size(); i = next++) {
            LinkOptions options = base;
            options.address = targets[i].address;
            outcomes[i] = LinkExchange(callbacks, ctx.locale.uiLang, options).run(operation, image);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < std::min(kMaxParallelWrites, targets.size()); ++w) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    int status = kExitOk;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        ctx.io.out << targets[i].text << ": " << outcomeText(ctx, outcomes[i]) << '\n';
        if (status == kExitOk) {
            status = exitStatusOf(outcomes[i].result);
        }
    }
    return status;
}

// What an address must look like, before the text that does not.
std::string addressFormat(const Context& ctx) {
    return ctx.pick("A.B.C.D の形で 0 から 255 の数を指定してください: ",
                    "Give four numbers 0 to 255 as A.B.C.D: ");
}

// An address list's lines are short; a longer one is cut there, so that no file (a device that
// never ends a line) can fill the memory.
constexpr qint64 kMaxListLine = 256;
// What a wrong line shows of itself.
constexpr qsizetype kShownLineCharacters = 60;

// A line of a list as a message shows it: at most 60 characters, control characters as '?'.
std::string shownLine(const QByteArray& line) {
    QString text = QString::fromLocal8Bit(line).left(kShownLineCharacters);
    for (QChar& c : text) {
        if (!c.isPrint()) {
            c = u'?';
        }
    }
    return text.toLocal8Bit().toStdString();
}

// Reads the lines of an address list that name recorders (blank lines and lines starting with #
// do not count).
bool readAddressList(const Context& ctx, const std::string& path, std::vector<Target>& targets,
                     int& status) {
    QFile list(qpath(path));
    const PathKind kind = pathKind(list.fileName());
    FileProblem problem;
    if (kind == PathKind::Directory) {
        problem = FileProblem::of(FileProblem::Kind::Directory);
    } else if (!list.open(QIODevice::ReadOnly)) {
        problem = FileProblem::of(list);
    }
    const auto refuse = [&](const char* japanese, const char* english) {
        status = usageError(
            ctx, fileMessageLine(ctx, ctx.pick(japanese, english), path, false, problem));
        return false;
    };
    if (problem.isSet()) {
        return refuse("アドレスの一覧を読めません", "Cannot read the address list");
    }
    std::size_t named = 0;
    char buffer[kMaxListLine + 1];
    for (int number = 1;; ++number) {
        const qint64 n = list.readLine(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        const bool whole = buffer[n - 1] == '\n' || n < qint64(sizeof buffer) - 1;
        const QByteArray line = QByteArray(buffer, qsizetype(n)).trimmed();
        if (line.startsWith('#')) {
            // A long comment: the rest of it is skipped a piece at a time.
            for (bool ended = whole; !ended;) {
                const qint64 m = list.readLine(buffer, sizeof buffer);
                ended = m <= 0 || buffer[m - 1] == '\n';
            }
            continue;
        }
        if (line.isEmpty() && whole) {
            continue;
        }
        const auto address = whole ? parseAddress(line.toStdString()) : std::nullopt;
        if (!address) {
            const std::string where =
                path + ctx.pick(" ", ", line ") + std::to_string(number) + ctx.pick(" 行目", "");
            status = usageError(ctx, addressFormat(ctx) + where + ": " + shownLine(line));
            return false;
        }
        targets.push_back({line.toStdString(), *address});
        ++named;
    }
    if (list.error() != QFileDevice::NoError) {
        problem = FileProblem::of(list);
        return refuse("アドレスの一覧を読めません", "Cannot read the address list");
    }
    if (named == 0) {
        return refuse("アドレスの一覧にレコーダのアドレスがありません",
                      "The address list names no recorder");
    }
    return true;
}

// The recorders named by --ip (each time it is given), then those of --ip-file.
std::optional<std::vector<Target>> writeTargets(const Context& ctx, const Parsed& parsed,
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
    const auto file = parsed.values.find("--ip-file");
    if (file != parsed.values.end() && !readAddressList(ctx, file->second, targets, status)) {
        return std::nullopt;
    }
    return targets;
}

int remoteCommand(const Context& ctx, const std::vector<std::string>& args,
                  LinkOperation operation) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, kLinkOptions, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return unexpectedArgument(ctx, parsed->positional.front());
    }
    LinkOptions options;
    if (!linkTarget(ctx, *parsed, true, options, status)) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    LinkOutcome outcome;
    return runLink(ctx, *parsed, operation, options, image, outcome);
}

} // namespace

int cmdRead(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    OptionSpec spec = kLinkOptions;
    spec.values.push_back("-o");
    const auto parsed = parseOptions(ctx, args, spec, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return unexpectedArgument(ctx, parsed->positional.front());
    }
    LinkOptions options;
    const auto out = requiredOutput(ctx, *parsed, status);
    if (!out || !linkTarget(ctx, *parsed, true, options, status)) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    LinkOutcome outcome;
    status = runLink(ctx, *parsed, LinkOperation::Read, options, image, outcome);
    if (status != kExitOk || !outcome.received) {
        return status;
    }
    return saveSettingFile(ctx, *out, *outcome.received);
}

int cmdWrite(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    OptionSpec spec = kLinkOptions;
    spec.values.push_back("--ip-file");
    spec.flags.push_back("--runtime");
    spec.flags.push_back("--yes");
    const auto parsed = parseOptions(ctx, args, spec, status);
    if (!parsed) {
        return status;
    }
    LinkOptions options;
    const auto in = singleInput(ctx, *parsed, status);
    if (in && isStandardStream(*in) && parsed->has("--password-stdin")) {
        return usageError(ctx, ctx.pick("標準入力は設定ファイルとパスワードの両方には使えません。",
                                        "Standard input cannot give both the setting file and "
                                        "the password."));
    }
    const auto targets = in ? writeTargets(ctx, *parsed, status) : std::nullopt;
    if (!targets || !linkTarget(ctx, *parsed, false, options, status)) {
        return status;
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    const LinkOperation operation =
        parsed->has("--runtime") ? LinkOperation::WriteRuntime : LinkOperation::WriteAll;
    if (targets->size() > 1) {
        return writeMany(ctx, *parsed, operation, options, image, *targets);
    }
    if (targets->size() == 1) {
        options.address = targets->front().address;
    }
    LinkOutcome outcome;
    return runLink(ctx, *parsed, operation, options, image, outcome);
}

int cmdStart(const Context& ctx, const std::vector<std::string>& args) {
    return remoteCommand(ctx, args, LinkOperation::RemoteStart);
}

int cmdStop(const Context& ctx, const std::vector<std::string>& args) {
    return remoteCommand(ctx, args, LinkOperation::RemoteStop);
}

} // namespace queldctl
