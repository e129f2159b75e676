// The commands that talk to recorders: read, write, start and stop.

#include "JsonReport.h"
#include "RecorderLink.h"

#include "core/files/SettingFile.h"
#include "core/link/WriteVerify.h"
#include "core/platform/Terminal.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "core/report/ReportDiff.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <istream>
#include <mutex>
#include <set>
#include <thread>

namespace queldctl {

namespace {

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
    if (ctx.json != nullptr) {
        RecorderResult r;
        r.address = linkAddressText(linkTargetAddress(image, options)).toStdString();
        r.outcome = outcomeWord(outcome.result, operation);
        r.message = text;
        r.changed =
            outcome.result == LinkResult::Success &&
            (operation == LinkOperation::RemoteStart || operation == LinkOperation::RemoteStop);
        if (outcome.received) {
            r.fingerprint = settingsFingerprint(*outcome.received);
        }
        ctx.json->addRecorder(recorderJson(r, ctx.locale));
    }
    return exitStatusOf(outcome.result);
}

// A backup's name: the address and the local time, and a number when that name is taken.
constexpr int kMaxBackupNames = 100;

class BackupFolder {
public:
    BackupFolder(const Context& ctx, std::string dir) : m_ctx(ctx), m_dir(std::move(dir)) {}

    // Saves the record; the path, or nullopt with the message why not.
    std::optional<std::string> save(const Address& address, const SettingImage& image,
                                    std::string& problem) {
        const std::lock_guard lock(m_mutex); // one name for each of two backups in a second
        const QDir dir(qpath(m_dir));
        const QString stem =
            linkAddressText(address) + u'-' +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString path;
        for (int n = 1; n <= kMaxBackupNames && path.isEmpty(); ++n) {
            const QString name = stem + (n == 1 ? QString() : u'-' + QString::number(n));
            const QString candidate = dir.filePath(name + QStringLiteral(".QDP70"));
            if (pathKind(candidate) == PathKind::Missing) {
                path = candidate;
            }
        }
        const std::string shown = path.isEmpty() ? m_dir : path.toLocal8Bit().toStdString();
        const SettingFileResult result =
            path.isEmpty() ? SettingFileResult{SettingFileMessage::UnableToWrite, 0}
                           : writeSettingFile(path, image);
        if (!result.ok()) {
            problem = fileMessageLine(m_ctx, result.text(m_ctx.locale.uiLang), shown, true,
                                      result.problem);
            return std::nullopt;
        }
        return shown;
    }

private:
    const Context& m_ctx;
    std::string m_dir;
    std::mutex m_mutex;
};

// What a write does besides writing.
enum class WriteMode {
    Write,       // writes every recorder
    Check,       // reads each recorder and tells what a write would change; writes nothing
    OnlyChanged, // writes only the recorders that do not hold what would be sent
};

struct WritePlan {
    LinkOperation operation = LinkOperation::WriteAll;
    WriteMode mode = WriteMode::Write;
    bool verify = false;
    BackupFolder* backup = nullptr;
    // The addresses were given: each recorder is sent the address it is reached at (or the one
    // --new-address names), so that a list of recorders never ends up on one address.
    bool ownAddress = false;
    std::optional<Address> newAddress;
};

// The record one recorder is sent: the file's, with that recorder's own address.
SettingImage recordFor(const SettingImage& file, const WritePlan& plan, const Address& reached) {
    SettingImage sent = file;
    if (plan.ownAddress) {
        const Address& address = plan.newAddress ? *plan.newAddress : reached;
        std::copy(address.begin(), address.end(), std::begin(sent.netIpAddress));
    }
    return sent;
}

// What one recorder ends with: the result, the status and the differing settings as lines.
struct Verdict {
    RecorderResult result;
    int status = kExitOk;
    std::vector<std::string> details;
};

std::string checkText(const Context& ctx, const SettingsComparison& comparison) {
    if (comparison.equal()) {
        return ctx.pick("変更はありません。", "No change.");
    }
    return ctx.pick("書き出すと変わります（", "A write would change it (") +
           differingBytesText(comparison.bytes, ctx.locale.uiLang, comparison.differences.empty())
               .toStdString() +
           ctx.pick("）。", ").");
}

// Reads (for a backup or a comparison), writes and reads back one recorder, as far as each step
// succeeds.
Verdict writeOne(const Context& ctx, LinkCallbacks& callbacks, const WritePlan& plan,
                 LinkOptions options, const SettingImage& file, const Target& target) {
    Verdict v;
    RecorderResult& r = v.result;
    r.address = target.text;
    const SettingImage sent = recordFor(file, plan, target.address);
    const std::size_t length =
        plan.operation == LinkOperation::WriteRuntime ? kRuntimePartSize : kSettingImageSize;
    options.address = target.address;
    options.recordAsHeld = true; // backups, comparisons and read-backs are what the recorder holds
    const auto read = [&] {
        return LinkExchange(callbacks, ctx.locale.uiLang, options).run(LinkOperation::Read, sent);
    };
    const auto failed = [&](const LinkOutcome& outcome) {
        v.status = exitStatusOf(outcome.result);
        r.outcome = outcomeWord(outcome.result, LinkOperation::Read);
        r.message = outcomeText(ctx, outcome);
    };
    const bool backup = plan.backup != nullptr && plan.mode != WriteMode::Check;
    std::optional<SettingImage> held;
    if (backup || plan.mode != WriteMode::Write) {
        LinkOutcome before = read();
        if (!before.received) {
            failed(before);
            if (backup) {
                r.message = ctx.pick("バックアップできません: ", "Backup failed: ") + r.message +
                            ctx.pick(" 書き出していません。", " Nothing written.");
            }
            return v;
        }
        held = std::move(before.received);
        r.fingerprint = settingsFingerprint(*held);
        if (plan.mode != WriteMode::Write) {
            const SettingsComparison comparison = compareSettings(*held, sent, ctx.locale, length);
            r.differences = comparison.differences;
            if (plan.mode == WriteMode::Check) {
                r.changed = !comparison.equal();
                r.outcome = r.changed ? "would-change" : "unchanged";
                r.message = checkText(ctx, comparison);
                v.details = differenceLines(ctx, comparison.differences);
                return v;
            }
            if (comparison.equal()) {
                r.outcome = "unchanged";
                r.message = ctx.pick("変更はありません。書き出していません。",
                                     "Unchanged: nothing written.");
                return v;
            }
        }
        // Backed up only when it is written.
        if (backup) {
            std::string problem;
            const auto path = plan.backup->save(target.address, *held, problem);
            if (!path) {
                v.status = kExitFailed;
                r.outcome = "backup-failed";
                r.message = ctx.pick("バックアップできません: ", "Backup failed: ") + problem +
                            ctx.pick(" 書き出していません。", " Nothing written.");
                return v;
            }
            r.backupFile = *path;
        }
    }
    const LinkOutcome write =
        LinkExchange(callbacks, ctx.locale.uiLang, options).run(plan.operation, sent);
    // A write broken off may have left some blocks written: what the recorder holds is unknown.
    r.fingerprint.reset();
    if (write.result != LinkResult::Success) {
        failed(write);
        r.outcome = outcomeWord(write.result, plan.operation);
        return v;
    }
    r.changed = true;
    r.outcome = "written";
    r.message = outcomeText(ctx, write);
    if (plan.operation == LinkOperation::WriteAll) {
        r.fingerprint = settingsFingerprint(sent);
    } else if (held) {
        SettingImage after = *held;
        std::memcpy(&after, &sent, kRuntimePartSize);
        r.fingerprint = settingsFingerprint(after);
    }
    if (plan.verify) {
        const LinkOutcome readBack = read();
        const int uiLang = ctx.locale.uiLang;
        const WriteVerification verification =
            verifyReadBack(sent, readBack, plan.operation, ctx.locale);
        switch (verification.verdict) {
        case VerifyVerdict::NotReadBack:
            v.status = exitStatusOf(readBack.result);
            r.outcome = "not-verified";
            r.message +=
                ' ' + notReadBackText(QString::fromStdString(outcomeText(ctx, readBack)), uiLang)
                          .toStdString();
            r.fingerprint.reset();
            break;
        case VerifyVerdict::Verified:
            r.outcome = "verified";
            r.message += ' ' + verifiedText(plan.operation, uiLang).toStdString();
            r.fingerprint = settingsFingerprint(*readBack.received);
            break;
        case VerifyVerdict::Differ:
            v.status = kExitVerifyFailed;
            r.outcome = "verify-failed";
            r.message = ctx.pick("ベリファイエラー: ", "Verify failed: ") +
                        differingBytesText(verification.comparison.bytes, uiLang).toStdString();
            r.fingerprint = settingsFingerprint(*readBack.received);
            r.differences = verification.comparison.differences;
            v.details = differenceLines(ctx, verification.comparison.differences);
            break;
        }
    }
    return v;
}

// The line a recorder gets: the message and, where one was taken, the backup.
std::string verdictText(const Context& ctx, const Verdict& v) {
    std::string text = v.result.message;
    if (!v.result.backupFile.empty()) {
        text += ctx.pick(" （バックアップ: ", " (backup: ") + v.result.backupFile + ")";
    }
    return text;
}

// Writes to the recorders, `jobs` at a time. One recorder reports on standard error as the other
// commands do; several get one line each on standard output as each is done. After SIGINT or
// SIGTERM the writes begun finish and no other starts: those are "not written", and the status
// is 128 + the signal. Otherwise it is that of the first recorder (in the order given) that failed.
int writeTo(const Context& ctx, const Parsed& parsed, const WritePlan& plan,
            const LinkOptions& base, const SettingImage& image, const std::vector<Target>& targets,
            std::size_t jobs) {
    const bool one = targets.size() == 1;
    const bool oneExchange =
        one && plan.backup == nullptr && !plan.verify && plan.mode == WriteMode::Write;
    const bool yes = parsed.has("--yes");
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), yes,
                                oneExchange ? TerminalCallbacks::Exchanges::One
                                            : TerminalCallbacks::Exchanges::Several);
    if (plan.operation == LinkOperation::WriteAll && plan.mode != WriteMode::Check && !yes &&
        ctx.io.inIsTerminal) {
        // Asked before the signals are caught, so that Ctrl-C still ends the question.
        callbacks.confirmWriteAll(linkWriteAllQuestion(ctx.locale.uiLang));
    }
    const InterruptWatch interrupts;
    std::mutex printing;
    // Each recorder keeps only its verdict: the records of a write and its read-back go as soon
    // as they are judged, so that a long list costs little before and after its turn.
    std::vector<Verdict> done(targets.size());
    runParallel(targets.size(), jobs, [&](std::size_t i) {
        Verdict& v = done[i];
        if (const int signal = interrupts.caught(); signal != 0) {
            v.result.address = targets[i].text;
            v.result.outcome = "not-written";
            v.result.message = ctx.pick("書き出していません", "not written");
            v.status = kExitInterruptedBase + signal;
        } else {
            v = writeOne(ctx, callbacks, plan, base, image, targets[i]);
        }
        const std::lock_guard lock(printing);
        const std::string text = verdictText(ctx, v);
        if (one) {
            if (!text.empty()) {
                ctx.message(text);
            }
        } else {
            ctx.io.out << targets[i].text << ": " << text << '\n';
        }
        for (const std::string& line : v.details) {
            ctx.io.out << (one ? "" : "  ") << line << '\n';
        }
        ctx.io.out.flush();
        v.details.clear();
    });
    int status = kExitOk;
    for (const Verdict& v : done) {
        if (ctx.json != nullptr) {
            ctx.json->addRecorder(recorderJson(v.result, ctx.locale));
        }
        if (status == kExitOk) {
            status = v.status;
        }
    }
    if (const int signal = interrupts.caught(); signal != 0) {
        status = kExitInterruptedBase + signal;
    }
    return status;
}

inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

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

// One line of at most size - 1 bytes, its line end included, as QIODevice::readLine reads it.
qint64 streamLine(std::istream& in, char* buffer, qint64 size) {
    qint64 n = 0;
    while (n < size - 1) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        buffer[n++] = char(c);
        if (c == '\n') {
            break;
        }
    }
    return n;
}

// Opening a FIFO waits for its writer: on a terminal, say so once the wait is noticeable.
constexpr auto kFifoNoticeAfter = std::chrono::milliseconds(200);

class FifoNotice {
public:
    FifoNotice(const Context& ctx, bool wanted) {
        if (!wanted) {
            return;
        }
        m_thread = std::thread([this, &ctx] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, kFifoNoticeAfter, [this] { return m_opened; })) {
                ctx.message(ctx.pick("FIFO からアドレスの一覧を待っています…",
                                     "waiting for the address list on FIFO…"));
            }
        });
    }
    ~FifoNotice() {
        if (m_thread.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_opened = true;
            }
            m_done.notify_one();
            m_thread.join();
        }
    }
    FifoNotice(const FifoNotice&) = delete;
    FifoNotice& operator=(const FifoNotice&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_opened = false;
    std::thread m_thread;
};

// Reads the lines of an address list that name recorders (blank lines and lines starting with #
// do not count; a UTF-8 byte-order mark before the first is skipped). "-" is standard input.
bool readAddressList(const Context& ctx, const std::string& path, std::vector<Target>& targets,
                     int& status) {
    const bool fromStdin = isStandardStream(path);
    QFile list(qpath(path));
    const PathKind kind = fromStdin ? PathKind::Other : pathKind(list.fileName());
    FileProblem problem;
    if (kind == PathKind::Directory) {
        problem = FileProblem::of(FileProblem::Kind::Directory);
    } else if (!fromStdin) {
        const FifoNotice notice(ctx, kind == PathKind::Fifo && ctx.io.errIsTerminal);
        if (!list.open(QIODevice::ReadOnly)) {
            problem = FileProblem::of(list);
        }
    }
    const auto refuse = [&](const char* japanese, const char* english) {
        status = usageError(
            ctx, fileMessageLine(ctx, ctx.pick(japanese, english), path, false, problem));
        return false;
    };
    if (problem.isSet()) {
        return refuse("アドレスの一覧を読めません", "Cannot read the address list");
    }
    const auto readLine = [&](char* buffer, qint64 size) {
        return fromStdin ? streamLine(ctx.io.in, buffer, size) : list.readLine(buffer, size);
    };
    std::size_t named = 0;
    char buffer[kMaxListLine + 1];
    for (int number = 1;; ++number) {
        const qint64 n = readLine(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        const bool whole = buffer[n - 1] == '\n' || n < qint64(sizeof buffer) - 1;
        QByteArrayView raw(buffer, qsizetype(n));
        if (number == 1 && raw.startsWith(kUtf8Bom)) {
            raw = raw.sliced(qsizetype(sizeof kUtf8Bom - 1));
        }
        const QByteArray line = raw.toByteArray().trimmed();
        if (line.startsWith('#')) {
            // A long comment: the rest of it is skipped a piece at a time.
            for (bool ended = whole; !ended;) {
                const qint64 m = readLine(buffer, sizeof buffer);
                ended = m <= 0 || buffer[m - 1] == '\n';
            }
            continue;
        }
        if (line.isEmpty() && whole) {
            continue;
        }
        const auto address = whole ? parseAddress(line.toStdString()) : std::nullopt;
        if (!address) {
            const std::string where = shownPath(path) + ctx.pick(" ", ", line ") +
                                      std::to_string(number) + ctx.pick(" 行目", "");
            status = usageError(ctx, addressFormat(ctx) + where + ": " + shownLine(line));
            return false;
        }
        targets.push_back({line.toStdString(), *address});
        ++named;
    }
    if (fromStdin ? ctx.io.in.bad() : list.error() != QFileDevice::NoError) {
        problem = fromStdin ? FileProblem::of(FileProblem::Kind::System) : FileProblem::of(list);
        return refuse("アドレスの一覧を読めません", "Cannot read the address list");
    }
    if (named == 0) {
        return refuse("アドレスの一覧にレコーダのアドレスがありません",
                      "The address list names no recorder");
    }
    return true;
}

// The same recorder named again (also as 127.000.000.001 for 127.0.0.1) is written once, where it
// was first named; each repeat is reported.
void dropRepeats(const Context& ctx, std::vector<Target>& targets) {
    std::set<Address> seen;
    const auto repeat = [&](const Target& t) {
        if (seen.insert(t.address).second) {
            return false;
        }
        ctx.message(ctx.pick("同じレコーダがもう一度指定されています（書き出しは一度だけ）: ",
                             "The same recorder is named again (written once): ") +
                    t.text);
        return true;
    };
    targets.erase(std::remove_if(targets.begin(), targets.end(), repeat), targets.end());
}

// The recorders named by --ip (each time it is given), then those of --ip-file.
std::optional<std::vector<Target>> writeTargets(const Context& ctx, const Parsed& parsed,
                                                int& status) {
    auto targets = ipTargets(ctx, parsed, status);
    const auto file = parsed.values.find("--ip-file");
    if (targets && file != parsed.values.end() &&
        !readAddressList(ctx, file->second, *targets, status)) {
        return std::nullopt;
    }
    if (targets) {
        dropRepeats(ctx, *targets);
    }
    return targets;
}

int remoteCommand(const Context& ctx, const Parsed& parsed, LinkOperation operation) {
    int status = kExitOk;
    if (!parsed.positional.empty()) {
        return unexpectedArgument(ctx, parsed.positional.front());
    }
    LinkOptions options;
    if (!linkTarget(ctx, parsed, true, options, status)) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    LinkOutcome outcome;
    return runLink(ctx, parsed, operation, options, image, outcome);
}

} // namespace

int cmdRead(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    if (!parsed.positional.empty()) {
        return unexpectedArgument(ctx, parsed.positional.front());
    }
    LinkOptions options;
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out || !linkTarget(ctx, parsed, true, options, status)) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    LinkOutcome outcome;
    status = runLink(ctx, parsed, LinkOperation::Read, options, image, outcome);
    if (status != kExitOk || !outcome.received) {
        return status;
    }
    status = saveSettingFile(ctx, *out, *outcome.received);
    if (ctx.json != nullptr && status == kExitOk) {
        ctx.json->set(QStringLiteral("output"), QString::fromLocal8Bit(*out));
    }
    // Standard output then carries the file itself.
    if (status == kExitOk && !isStandardStream(*out)) {
        ctx.io.out << *out << ": " << settingsFingerprint(*outcome.received).toStdString() << '\n';
    }
    return status;
}

int cmdWrite(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    LinkOptions options;
    const auto in = singleInput(ctx, parsed, status);
    if (in && isStandardStream(*in) && parsed.has("--password-stdin")) {
        return usageError(ctx, ctx.pick("標準入力は設定ファイルとパスワードの両方には使えません。",
                                        "Standard input cannot give both the setting file and "
                                        "the password."));
    }
    if (const auto list = parsed.values.find("--ip-file");
        in && list != parsed.values.end() && isStandardStream(list->second) &&
        (isStandardStream(*in) || parsed.has("--password-stdin"))) {
        return usageError(
            ctx, isStandardStream(*in)
                     ? ctx.pick("標準入力は設定ファイルとアドレスの一覧の両方には使えません。",
                                "Standard input cannot give both the setting file and the "
                                "address list.")
                     : ctx.pick("標準入力はアドレスの一覧とパスワードの両方には使えません。",
                                "Standard input cannot give both the address list and the "
                                "password."));
    }
    auto targets = in ? writeTargets(ctx, parsed, status) : std::nullopt;
    if (!targets || !linkTarget(ctx, parsed, false, options, status)) {
        return status;
    }
    const auto jobs = jobCount(ctx, parsed, status);
    if (!jobs) {
        return status;
    }
    WritePlan plan;
    plan.operation =
        parsed.has("--runtime") ? LinkOperation::WriteRuntime : LinkOperation::WriteAll;
    plan.mode = parsed.has("--check")          ? WriteMode::Check
                : parsed.has("--only-changed") ? WriteMode::OnlyChanged
                                               : WriteMode::Write;
    plan.verify = parsed.has("--verify");
    plan.ownAddress = !targets->empty();
    if (const auto to = parsed.values.find("--new-address"); to != parsed.values.end()) {
        plan.newAddress = parseAddress(to->second);
        if (!plan.newAddress) {
            return usageError(ctx, "--new-address: " + addressFormat(ctx) + to->second);
        }
        if (targets->size() != 1) {
            return usageError(ctx,
                              ctx.pick("--new-address は --ip で 1 台のレコーダだけに使えます。",
                                       "--new-address takes exactly one recorder, named by "
                                       "--ip."));
        }
    }
    std::optional<BackupFolder> backup;
    if (const auto dir = parsed.values.find("--backup"); dir != parsed.values.end()) {
        if (dir->second.empty() || pathKind(qpath(dir->second)) != PathKind::Directory) {
            return usageError(ctx, std::string(ctx.pick("--backup: フォルダではありません: ",
                                                        "--backup: not a folder: ")) +
                                       dir->second);
        }
        backup.emplace(ctx, dir->second);
        plan.backup = &*backup;
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    if (refusedByChecks(ctx, parsed, *in, image)) {
        return kExitFailed;
    }
    if (targets->empty()) {
        // The recorder the file names.
        Address address{};
        std::copy(std::begin(image.netIpAddress), std::end(image.netIpAddress), address.begin());
        targets->push_back({linkAddressText(address).toStdString(), address});
    }
    return writeTo(ctx, parsed, plan, options, image, *targets, *jobs);
}

int cmdStart(const Context& ctx, const Parsed& parsed) {
    return remoteCommand(ctx, parsed, LinkOperation::RemoteStart);
}

int cmdStop(const Context& ctx, const Parsed& parsed) {
    return remoteCommand(ctx, parsed, LinkOperation::RemoteStop);
}

} // namespace queldctl
