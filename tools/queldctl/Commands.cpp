#include "Commands.h"

#include "core/cfcard/CfDataFiles.h"
#include "core/files/SettingFile.h"
#include "core/link/LinkExchange.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"
#include "core/report/ReportDiff.h"

#include <QFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <thread>

namespace queldctl {

namespace {

struct Context {
    Io& io;
    Locale locale;

    const char* pick(const char* japanese, const char* english) const {
        return locale.japanese() ? japanese : english;
    }
    void message(std::string_view text) const { io.err << text << '\n'; }
};

constexpr const char* kUsage =
    "usage: queldctl [--language-id N] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  factory -o OUT    write the factory settings as a setting file\n"
    "  convert IN -o OUT read a setting file of any version, write it as the current one\n"
    "  csv IN -o OUT [--sections LIST]\n"
    "                    export the settings as a CSV report; LIST: section numbers\n"
    "                    1 to 9 separated by commas, or all (the default)\n"
    "  read --ip A.B.C.D [--port N] -o OUT\n"
    "                    read the recorder's settings into a setting file\n"
    "  write IN [--ip A.B.C.D]... [--ip-file FILE] [--port N] [--runtime] [--yes]\n"
    "                    write a setting file to the recorder (all settings, or only the\n"
    "                    part that may change while it records); the address defaults to\n"
    "                    the one stored in IN; --yes answers the reset question; several\n"
    "                    --ip or an --ip-file (one address per line) write to several\n"
    "                    recorders at once, a line of outcome each\n"
    "  start --ip A.B.C.D [--port N]   start recording\n"
    "  stop --ip A.B.C.D [--port N]    stop recording\n"
    "  diff A B          compare two setting files setting by setting (exit status 0:\n"
    "                    equal, 1: they differ, 2: wrong use or a file not read)\n"
    "  cf-create IN --dir DIR [--yes]\n"
    "                    create the recorder's data files for the settings in IN in the\n"
    "                    card folder DIR; --yes answers the question about an existing\n"
    "                    data file\n"
    "\n"
    "A password the recorder asks for is read from the terminal without echo, or with\n"
    "--password-stdin from the first line of standard input.\n"
    "\n"
    "Exit status: 0 success, 1 a file error or nothing done, 2 wrong use, 3 communication\n"
    "error, 4 no connection, 5 password failed, 6 password not given, 7 recorder is\n"
    "recording, 8 recorder in initial setting, 9 write cancelled.\n"
    "\n"
    "Options:\n"
    "  --language-id N   assume the system default language id N (1041 Japanese,\n"
    "                    1033 English, 1042 Korean, 2052 Simplified Chinese,\n"
    "                    1028 Traditional Chinese); default: detected\n"
    "  --help            show this text\n";

int usageError(const Context& ctx, const std::string& what) {
    ctx.message(what);
    ctx.io.err << ctx.pick("'queldctl --help' でコマンドの一覧を表示します。",
                           "Run 'queldctl --help' for the list of commands.")
               << '\n';
    return kExitUsage;
}

// The options of one command: the values of the named options and the plain arguments.
struct Parsed {
    std::map<std::string, std::string> values;             // the last value of each option
    std::map<std::string, std::vector<std::string>> lists; // every value, in order
    std::set<std::string> flags;
    std::vector<std::string> positional;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// The options a command knows: those that take a value and plain flags.
struct OptionSpec {
    std::vector<std::string> values;
    std::vector<std::string> flags = {};
};

std::optional<Parsed> parseOptions(const Context& ctx, const std::vector<std::string>& args,
                                   const OptionSpec& spec, int& status) {
    const auto contains = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() <= 1 || a[0] != '-') {
            parsed.positional.push_back(a);
        } else if (contains(spec.flags, a)) {
            parsed.flags.insert(a);
        } else if (!contains(spec.values, a)) {
            status = usageError(
                ctx, std::string(ctx.pick("不明なオプション: ", "Unknown option: ")) + a);
            return std::nullopt;
        } else if (i + 1 >= args.size()) {
            status = usageError(
                ctx, std::string(ctx.pick("値がありません: ", "Missing value for ")) + a);
            return std::nullopt;
        } else {
            parsed.values[a] = args[i + 1];
            parsed.lists[a].push_back(args[i + 1]);
            ++i;
        }
    }
    return parsed;
}

QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

// The one input file a command takes, exactly one.
std::optional<std::string> singleInput(const Context& ctx, const Parsed& parsed, int& status) {
    if (parsed.positional.size() != 1) {
        status = usageError(
            ctx, parsed.positional.empty()
                     ? ctx.pick("入力ファイルを指定してください。", "Give the input file.")
                     : std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                           parsed.positional[1]);
        return std::nullopt;
    }
    return parsed.positional.front();
}

std::optional<std::string> requiredOutput(const Context& ctx, const Parsed& parsed, int& status) {
    const auto out = parsed.values.find("-o");
    if (out == parsed.values.end() || out->second.empty()) {
        status = usageError(ctx, ctx.pick("出力ファイルを -o で指定してください。",
                                          "Give the output file with -o."));
        return std::nullopt;
    }
    return out->second;
}

// Reads a setting file of any version with the program's own reading rules and messages.
bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image) {
    const SettingFileResult result =
        readSettingFilePath(qpath(path), image, DeviceText(ctx.locale));
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
    }
    return result.ok();
}

int cmdFactory(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{"-o"}}, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return usageError(ctx, std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                                   parsed->positional.front());
    }
    const auto out = requiredOutput(ctx, *parsed, status);
    if (!out) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    const SettingFileResult result = writeSettingFile(qpath(*out), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

int cmdConvert(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{"-o"}}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    const auto out = in ? requiredOutput(ctx, *parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    const SettingFileResult result = writeSettingFile(qpath(*out), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

// "all", or section numbers 1..9 separated by commas.
std::optional<CsvSections> parseSections(const std::string& list) {
    CsvSections sections{};
    if (list == "all") {
        sections.fill(true);
        return sections;
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > '9') {
            return std::nullopt;
        }
        sections[item[0] - '1'] = true;
        start = comma + 1;
    }
    return sections;
}

int cmdCsv(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{"-o", "--sections"}}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    const auto out = in ? requiredOutput(ctx, *parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    const auto list = parsed->values.find("--sections");
    const auto sections = parseSections(list == parsed->values.end() ? "all" : list->second);
    if (!sections) {
        return usageError(
            ctx, ctx.pick("--sections: 1 から 9 の番号をカンマで区切るか all を指定してください。",
                          "--sections: give section numbers 1 to 9 separated by commas, or all."));
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    if (!writeCsvReport(qpath(*out), buildCsvReport(image, *sections, ctx.locale))) {
        ctx.message(csvOutputFileError(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

// --- Recorder link ---------------------------------------------------------------------------

std::optional<std::array<std::int32_t, 4>> parseAddress(const std::string& text) {
    std::array<std::int32_t, 4> octets{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? text.find('.', pos) : text.size();
        if (end == std::string::npos || end == pos || end - pos > 3) {
            return std::nullopt;
        }
        int value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
        if (ec != std::errc() || ptr != text.data() + end || value < 0 || value > 255) {
            return std::nullopt;
        }
        octets[i] = value;
        pos = end + 1;
    }
    return octets;
}

// The answers the recorder link needs, from the terminal or standard input.
// The answers the recorder link needs, from the terminal or standard input. Each is asked once and
// then serves every exchange of the run, also exchanges on several threads at once.
class TerminalCallbacks : public LinkCallbacks {
public:
    TerminalCallbacks(const Context& ctx, bool passwordFromStdin, bool yes, bool showProgress)
        : m_ctx(ctx), m_passwordFromStdin(passwordFromStdin), m_yes(yes),
          m_showProgress(showProgress && ctx.io.errIsTerminal) {}
    ~TerminalCallbacks() override {
        if (m_password && *m_password) {
            (*m_password)->fill('\0');
        }
    }
    TerminalCallbacks(const TerminalCallbacks&) = delete;
    TerminalCallbacks& operator=(const TerminalCallbacks&) = delete;

    bool passwordGiven() const {
        const std::lock_guard lock(m_mutex);
        return m_password && *m_password;
    }

    std::optional<QByteArray> password() override {
        const std::lock_guard lock(m_mutex);
        if (!m_password) {
            m_password = askPassword();
        }
        return *m_password;
    }

    bool confirmWriteAll(const QString& question) override {
        const std::lock_guard lock(m_mutex);
        if (!m_confirmed) {
            m_confirmed = m_yes || askYes(question.toStdString());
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
        std::optional<std::string> line;
        if (m_passwordFromStdin) {
            std::string l;
            if (std::getline(m_ctx.io.in, l)) {
                line = std::move(l);
            }
        } else if (m_ctx.io.inIsTerminal && m_ctx.io.readSecret) {
            m_ctx.io.err << m_ctx.pick("パスワード: ", "Password: ") << std::flush;
            line = m_ctx.io.readSecret();
        }
        if (!line) {
            return std::nullopt;
        }
        if (!line->empty() && line->back() == '\r') {
            line->pop_back();
        }
        std::string local =
            LocalCodePage(m_ctx.locale)
                .fromUi(QString::fromLocal8Bit(line->data(), qsizetype(line->size())));
        QByteArray bytes(local.data(), qsizetype(local.size()));
        std::fill(line->begin(), line->end(), '\0');
        std::fill(local.begin(), local.end(), '\0');
        return bytes;
    }

    bool askYes(const std::string& question) {
        if (!m_ctx.io.inIsTerminal) {
            return false;
        }
        m_ctx.io.err << question << " [y/N] " << std::flush;
        std::string answer;
        std::getline(m_ctx.io.in, answer);
        return answer == "y" || answer == "Y" || answer == "yes";
    }

    const Context& m_ctx;
    bool m_passwordFromStdin;
    bool m_yes;
    bool m_showProgress;
    mutable std::mutex m_mutex;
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
        int value = 0;
        const std::string& t = port->second;
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || value < 1 ||
            value > 65535) {
            status = usageError(
                ctx, std::string(ctx.pick("--port: 1 から 65535 の数を指定してください: ",
                                          "--port: give a number 1 to 65535: ")) +
                         t);
            return false;
        }
        options.port = std::uint16_t(value);
    }
    return true;
}

// Runs one exchange and reports its outcome as the program does.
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
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), parsed.has("--yes"), true);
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
    std::array<std::int32_t, 4> address;
};

// Writes to several recorders at once; one line of outcome per recorder, in the order given. The
// status is that of the first recorder that failed.
int writeMany(const Context& ctx, const Parsed& parsed, LinkOperation operation,
              const LinkOptions& base, const SettingImage& image,
              const std::vector<Target>& targets) {
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), parsed.has("--yes"), false);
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

// The recorders named by --ip (each time it is given) and by the lines of --ip-file (blank lines
// and lines starting with # do not count).
std::optional<std::vector<Target>> writeTargets(const Context& ctx, const Parsed& parsed,
                                                int& status) {
    std::vector<std::string> texts;
    const auto ips = parsed.lists.find("--ip");
    if (ips != parsed.lists.end()) {
        texts = ips->second;
    }
    const auto file = parsed.values.find("--ip-file");
    if (file != parsed.values.end()) {
        QFile list(qpath(file->second));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            status = usageError(ctx, std::string(ctx.pick("アドレスの一覧を読めません: ",
                                                          "Cannot read the address list: ")) +
                                         file->second);
            return std::nullopt;
        }
        while (!list.atEnd()) {
            const QByteArray line = list.readLine().trimmed();
            if (!line.isEmpty() && !line.startsWith('#')) {
                texts.push_back(line.toStdString());
            }
        }
    }
    std::vector<Target> targets;
    for (const std::string& text : texts) {
        const auto address = parseAddress(text);
        if (!address) {
            status = usageError(
                ctx, std::string(ctx.pick("A.B.C.D の形で 0 から 255 の数を指定してください: ",
                                          "Give four numbers 0 to 255 as A.B.C.D: ")) +
                         text);
            return std::nullopt;
        }
        targets.push_back({text, *address});
    }
    return targets;
}

int cmdRead(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    OptionSpec spec = kLinkOptions;
    spec.values.push_back("-o");
    const auto parsed = parseOptions(ctx, args, spec, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return usageError(ctx, std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                                   parsed->positional.front());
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
    const SettingFileResult written = writeSettingFile(qpath(*out), *outcome.received);
    if (!written.ok()) {
        ctx.message(written.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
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
    const auto targets = in ? writeTargets(ctx, *parsed, status) : std::nullopt;
    if (!targets || !linkTarget(ctx, *parsed, false, options, status)) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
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

int remoteCommand(const Context& ctx, const std::vector<std::string>& args,
                  LinkOperation operation) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, kLinkOptions, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return usageError(ctx, std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                                   parsed->positional.front());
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

int cmdStart(const Context& ctx, const std::vector<std::string>& args) {
    return remoteCommand(ctx, args, LinkOperation::RemoteStart);
}

int cmdStop(const Context& ctx, const std::vector<std::string>& args) {
    return remoteCommand(ctx, args, LinkOperation::RemoteStop);
}

// --- Comparison --------------------------------------------------------------------------------

int cmdDiff(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{}}, status);
    if (!parsed) {
        return status;
    }
    if (parsed->positional.size() != 2) {
        return usageError(ctx, ctx.pick("比較する 2 つの設定ファイルを指定してください。",
                                        "Give the two setting files to compare."));
    }
    SettingImage images[2];
    for (int i = 0; i < 2; ++i) {
        factoryReset(images[i], DeviceText(ctx.locale));
        if (!loadSettingFile(ctx, parsed->positional[i], images[i])) {
            return kExitUsage; // neither equal nor different
        }
    }
    CsvSections all;
    all.fill(true);
    const std::vector<SettingDifference> differences = diffReports(
        csvReportLines(images[0], all, ctx.locale), csvReportLines(images[1], all, ctx.locale));

    const LocalCodePage codePage(ctx.locale);
    const auto ui = [&](const std::string& local) { return codePage.toUi(local).toStdString(); };
    const std::string none = ctx.pick("（なし）", "(none)");
    for (const SettingDifference& d : differences) {
        std::string where = ui(d.section);
        for (const std::string* part : {&d.block, &d.item, &d.label}) {
            if (!part->empty()) {
                where += " / " + ui(*part);
            }
        }
        ctx.io.out << where << ": " << (d.a ? ui(*d.a) : none) << " -> " << (d.b ? ui(*d.b) : none)
                   << '\n';
    }
    const std::size_t bytes = differingBytes(images[0], images[1]);
    if (bytes == 0) {
        ctx.io.out << ctx.pick("設定レコード: 同一です。", "Raw records: identical.") << '\n';
        return kExitOk;
    }
    const char* format =
        differences.empty()
            ? ctx.pick("設定レコード: レポートに現れない設定で %zu バイト異なります。",
                       "Raw records: %zu bytes differ in settings the report does not show.")
            : ctx.pick("設定レコード: %zu バイト異なります。", "Raw records: %zu bytes differ.");
    char line[160];
    std::snprintf(line, sizeof line, format, bytes);
    ctx.io.out << line << '\n';
    return 1;
}

// --- CF card --------------------------------------------------------------------------------

int cfFailure(const Context& ctx, CfMessage message) {
    ctx.message(cfMessageText(message, ctx.locale.uiLang));
    return kExitFailed;
}

int cmdCfCreate(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{"--dir"}, {"--yes"}}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    if (!in) {
        return status;
    }
    const auto dir = parsed->values.find("--dir");
    if (dir == parsed->values.end() || dir->second.empty()) {
        return usageError(ctx, ctx.pick("カードのフォルダを --dir で指定してください。",
                                        "Give the card's folder with --dir."));
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }

    const QString root = qpath(dir->second);
    const CfFilePaths paths = cfFilePaths(root);
    if (cfDataFileExists(paths)) {
        bool agreed = parsed->has("--yes");
        if (!agreed && ctx.io.inIsTerminal) {
            ctx.io.err << cfMessageText(CfMessage::DataFileExists, ctx.locale.uiLang) << " [y/N] "
                       << std::flush;
            std::string answer;
            std::getline(ctx.io.in, answer);
            agreed = answer == "y" || answer == "Y" || answer == "yes";
        }
        if (!agreed) {
            ctx.message(
                ctx.pick("データファイルはそのままです。", "The data file was left as it was."));
            return kExitFailed;
        }
        if (!cfRemoveDataFile(paths)) {
            return cfFailure(ctx, CfMessage::CreateError);
        }
    }

    const StorageVolume system;
    const CfPlan plan = cfPlanCreation(ctx.io.volume ? *ctx.io.volume : system, root, image);
    if (!plan.ok()) {
        return cfFailure(ctx, plan.message);
    }
    CfCreationState state;
    CfDataFileWorker worker(state);
    worker.start(plan.job);
    while (worker.isRunning()) {
        QThread::msleep(100);
        if (ctx.io.errIsTerminal) {
            ctx.io.err << '\r' << cfProgressText(state.CfProgressMb, state.CfTotalMb).toStdString()
                       << std::flush;
        }
    }
    worker.wait();
    if (ctx.io.errIsTerminal) {
        ctx.io.err << '\n';
    }
    if (state.CfStatus != kCfStatusDone) {
        return cfFailure(ctx, CfMessage::CreateError);
    }
    ctx.message(cfMessageText(CfMessage::CreateSuccessful, ctx.locale.uiLang));
    return kExitOk;
}

using Command = std::function<int(const Context&, const std::vector<std::string>&)>;

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"factory", cmdFactory}, {"convert", cmdConvert},    {"csv", cmdCsv},
        {"read", cmdRead},       {"write", cmdWrite},        {"start", cmdStart},
        {"stop", cmdStop},       {"cf-create", cmdCfCreate}, {"diff", cmdDiff},
    };
    return table;
}

} // namespace

int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId) {
    int languageId = detectedLanguageId;
    std::size_t i = 0;
    Context bootstrap{io, localeFromLanguageId(languageId)};
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            io.out << kUsage;
            return kExitOk;
        }
        if (a != "--language-id") {
            break;
        }
        int id = 0;
        const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || id <= 0) {
            return usageError(
                bootstrap, "--language-id: " +
                               std::string(bootstrap.pick("言語 ID の数値が必要です。",
                                                          "a numeric language id is required.")));
        }
        languageId = id;
        bootstrap.locale = localeFromLanguageId(languageId);
        ++i;
    }
    const Context ctx{io, localeFromLanguageId(languageId)};
    if (i >= args.size()) {
        return usageError(ctx, ctx.pick("コマンドがありません。", "No command given."));
    }
    const auto command = commands().find(args[i]);
    if (command == commands().end()) {
        return usageError(ctx,
                          std::string(ctx.pick("不明なコマンド: ", "Unknown command: ")) + args[i]);
    }
    return command->second(ctx, std::vector<std::string>(args.begin() + long(i) + 1, args.end()));
}

} // namespace queldctl
