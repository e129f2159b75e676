// The commands that talk to recorders: read, write, start and stop.

#include "RecorderLink.h"

#include "core/files/SettingFile.h"
#include "core/link/WriteVerify.h"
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
    return exitStatusOf(outcome.result);
}

// What becomes of one recorder in a write: the backup, the write and the read-back.
struct WriteJob {
    std::string backupPath;             // the backup taken; empty without one
    std::optional<std::string> refusal; // the backup failed: why; nothing was written
    int refusalStatus = kExitOk;
    LinkOutcome write;
    std::optional<LinkOutcome> readBack;
};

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

// Backs up, writes and reads back one recorder, as far as each step succeeds.
WriteJob writeOne(const Context& ctx, LinkCallbacks& callbacks, LinkOperation operation,
                  LinkOptions options, const SettingImage& image, BackupFolder* backup,
                  bool verify) {
    WriteJob job;
    options.recordAsHeld = true; // backups and read-backs are what the recorder holds
    const auto read = [&] {
        return LinkExchange(callbacks, ctx.locale.uiLang, options).run(LinkOperation::Read, image);
    };
    if (backup != nullptr) {
        const LinkOutcome before = read();
        std::string problem;
        if (!before.received) {
            problem = outcomeText(ctx, before);
            job.refusalStatus = exitStatusOf(before.result);
        } else if (const auto path = backup->save(*options.address, *before.received, problem)) {
            job.backupPath = *path;
        } else {
            job.refusalStatus = kExitFailed;
        }
        if (job.backupPath.empty()) {
            job.refusal = problem;
            return job;
        }
    }
    job.write = LinkExchange(callbacks, ctx.locale.uiLang, options).run(operation, image);
    if (verify && job.write.result == LinkResult::Success) {
        job.readBack = read();
    }
    return job;
}

// The verdict on one recorder and its status; the differing settings go to `details`.
std::string verdict(const Context& ctx, const WriteJob& job, LinkOperation operation,
                    const SettingImage& image, int& status, std::vector<std::string>& details) {
    std::string text;
    if (job.refusal) {
        status = job.refusalStatus;
        text = ctx.pick("バックアップできません: ", "Backup failed: ") + *job.refusal +
               ctx.pick(" 書き出していません。", " Nothing written.");
    } else if (job.write.result != LinkResult::Success || !job.readBack) {
        status = exitStatusOf(job.write.result);
        text = outcomeText(ctx, job.write);
    } else {
        // The program's texts, on one line: several recorders get a line each.
        const int uiLang = ctx.locale.uiLang;
        const WriteVerification verification =
            verifyReadBack(image, *job.readBack, operation, ctx.locale);
        switch (verification.verdict) {
        case VerifyVerdict::NotReadBack:
            status = exitStatusOf(job.readBack->result);
            text = outcomeText(ctx, job.write) + ' ' +
                   notReadBackText(QString::fromStdString(outcomeText(ctx, *job.readBack)), uiLang)
                       .toStdString();
            break;
        case VerifyVerdict::Verified:
            status = kExitOk;
            text =
                outcomeText(ctx, job.write) + ' ' + verifiedText(operation, uiLang).toStdString();
            break;
        case VerifyVerdict::Differ:
            status = kExitVerifyFailed;
            text = ctx.pick("ベリファイエラー: ", "Verify failed: ") +
                   differingBytesText(verification.comparison.bytes, uiLang).toStdString();
            details = differenceLines(ctx, verification.comparison.differences);
            break;
        }
    }
    if (!job.backupPath.empty()) {
        text += ctx.pick(" （バックアップ: ", " (backup: ") + job.backupPath + ")";
    }
    return text;
}

// Writes to the recorders, `jobs` at a time. One recorder reports on standard error as the other
// commands do; several get one line each on standard output, in the order given. The status is
// that of the first recorder that failed.
int writeTo(const Context& ctx, const Parsed& parsed, LinkOperation operation,
            const LinkOptions& base, const SettingImage& image, const std::vector<Target>& targets,
            std::size_t jobs, BackupFolder* backup) {
    const bool verify = parsed.has("--verify");
    const bool one = targets.size() == 1;
    const bool oneExchange = one && backup == nullptr && !verify;
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), parsed.has("--yes"),
                                oneExchange ? TerminalCallbacks::Exchanges::One
                                            : TerminalCallbacks::Exchanges::Several);
    // Each recorder keeps only its verdict: the records of a write and its read-back go as soon
    // as they are judged, so that a long list costs little before and after its turn.
    struct Verdict {
        std::string text;
        int status = kExitOk;
        std::vector<std::string> details;
    };
    std::vector<Verdict> done(targets.size());
    runParallel(targets.size(), jobs, [&](std::size_t i) {
        LinkOptions options = base;
        options.address = targets[i].address;
        const WriteJob job = writeOne(ctx, callbacks, operation, options, image, backup, verify);
        Verdict& v = done[i];
        v.text = verdict(ctx, job, operation, image, v.status, v.details);
    });
    int status = kExitOk;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Verdict& v = done[i];
        if (one) {
            if (!v.text.empty()) {
                ctx.message(v.text);
            }
        } else {
            ctx.io.out << targets[i].text << ": " << v.text << '\n';
        }
        for (const std::string& line : v.details) {
            ctx.io.out << (one ? "" : "  ") << line << '\n';
        }
        if (status == kExitOk) {
            status = v.status;
        }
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
    std::optional<BackupFolder> backup;
    if (const auto dir = parsed.values.find("--backup"); dir != parsed.values.end()) {
        if (dir->second.empty() || pathKind(qpath(dir->second)) != PathKind::Directory) {
            return usageError(ctx, std::string(ctx.pick("--backup: フォルダではありません: ",
                                                        "--backup: not a folder: ")) +
                                       dir->second);
        }
        backup.emplace(ctx, dir->second);
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    if (refusedByChecks(ctx, parsed, *in, image)) {
        return kExitFailed;
    }
    const LinkOperation operation =
        parsed.has("--runtime") ? LinkOperation::WriteRuntime : LinkOperation::WriteAll;
    if (targets->empty()) {
        // The recorder the file names.
        Address address{};
        std::copy(std::begin(image.netIpAddress), std::end(image.netIpAddress), address.begin());
        targets->push_back({linkAddressText(address).toStdString(), address});
    }
    return writeTo(ctx, parsed, operation, options, image, *targets, *jobs,
                   backup ? &*backup : nullptr);
}

int cmdStart(const Context& ctx, const Parsed& parsed) {
    return remoteCommand(ctx, parsed, LinkOperation::RemoteStart);
}

int cmdStop(const Context& ctx, const Parsed& parsed) {
    return remoteCommand(ctx, parsed, LinkOperation::RemoteStop);
}

} // namespace queldctl
