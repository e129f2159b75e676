// The comparison of two configurations, from setting files or recorders, setting by setting and
// byte by byte.

#include "JsonReport.h"
#include "RecorderLink.h"

#include "core/record/Fingerprint.h"
#include "core/report/ReportDiff.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace queldctl {

namespace {

// Prints the differing settings and the verdict on the raw records; the exit status.
int printComparison(const Context& ctx, const SettingsComparison& comparison) {
    // No lines are printed when no setting differs. The raw records can still differ then, so the
    // verdict below comes from comparison.equal() and not from this list.
    for (const std::string& line : differenceLines(ctx, comparison.differences)) {
        ctx.io.out << line << '\n';
    }
    if (comparison.equal()) {
        ctx.io.out << ctx.pick("設定レコード: 同一です。", "Raw records: identical.") << '\n';
        return kExitOk;
    }
    // The last argument tells the text whether any differing setting was listed above it, so that
    // bytes which belong to no listed setting can be worded accordingly.
    ctx.io.out << ctx.pick("設定レコード: ", "Raw records: ")
               << differingBytesText(comparison.bytes, ctx.locale.uiLang,
                                     comparison.differences.empty())
                      .toStdString()
               << ctx.pick("。", ".") << '\n';
    return kExitDifferent;
}

// Reads the recorders' records as they hold them, `jobs` at a time; a failure is reported with
// its address and gives the status of the first recorder that failed.
int readRecorders(const Context& ctx, const Parsed& parsed, const LinkOptions& base,
                  const std::vector<Target>& targets, std::size_t jobs,
                  std::vector<SettingImage*> into) {
    // One object serves all the exchanges, which may run at the same time; it is told here whether
    // there is one or several.
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), false,
                                targets.size() == 1 ? TerminalCallbacks::Exchanges::One
                                                    : TerminalCallbacks::Exchanges::Several);
    // Sized before the work starts and never resized, so each parallel call writes to its own
    // element without a lock. Reporting waits until runParallel has returned, which keeps the
    // messages in the order of the targets and not in the order the replies came.
    std::vector<LinkOutcome> outcomes(targets.size());
    runParallel(targets.size(), jobs, [&](std::size_t i) {
        // Each call changes its own copy, because base is shared by all of them.
        LinkOptions options = base;
        options.address = targets[i].address;
        options.recordAsHeld = true;
        outcomes[i] = LinkExchange(callbacks, ctx.locale.uiLang, options)
                          .run(LinkOperation::Read, SettingImage{});
    });
    int status = kExitOk;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // into and targets are paired by index, so into needs a valid pointer for each target. A
        // recorder that failed leaves its image untouched, and the caller must not compare it.
        if (outcomes[i].received) {
            *into[i] = *outcomes[i].received;
            continue;
        }
        if (ctx.json != nullptr) {
            RecorderResult r{targets[i].text, outcomeWord(outcomes[i].result, LinkOperation::Read),
                             outcomeText(ctx, outcomes[i])};
            ctx.json->addRecorder(recorderJson(r, ctx.locale));
        }
        ctx.message(targets[i].text + ": " + outcomeText(ctx, outcomes[i]));
        // Only the first failure in target order sets the status, but the loop goes on: if both
        // recorders fail, both are reported and the first one's status is returned.
        if (status == kExitOk) {
            status = exitStatusOf(outcomes[i].result);
        }
    }
    return status;
}

} // namespace

// Checks the arguments, fills two images from files and recorders, compares them, and reports the
// result as text and, with --json, in the report. Everything that can be refused from the
// arguments is refused before a file is read or a recorder is contacted.
int cmdDiff(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto targets = ipTargets(ctx, parsed, status);
    if (!targets) {
        return status;
    }
    const std::vector<std::string>& files = parsed.positional;
    // Three mixes pass: two files, one file and one recorder, or two recorders. The loops below
    // rely on this sum being exactly 2 when they index images and targets.
    if (files.size() + targets->size() != 2) {
        return usageError(ctx, ctx.pick("比較する 2 つの設定ファイルかレコーダを指定してください。",
                                        "Give the two setting files or recorders to compare."));
    }
    const auto fromStdin = [](const std::string& f) { return isStandardStream(f); };
    const auto stdinFiles = std::count_if(files.begin(), files.end(), fromStdin);
    if (stdinFiles > 1) {
        return usageError(ctx, ctx.pick("標準入力から読めるのは 1 つの設定ファイルだけです。",
                                        "Only one setting file can come from standard input."));
    }
    // Both would read the same stream, and one would take the input meant for the other.
    if (stdinFiles > 0 && parsed.has("--password-stdin")) {
        return usageError(ctx, ctx.pick("標準入力は設定ファイルとパスワードの両方には使えません。",
                                        "Standard input cannot give both the setting file and "
                                        "the password."));
    }
    LinkOptions options;
    // Checked even when two files are compared and no link is used. The options filled here are
    // the base that readRecorders copies for each recorder.
    const auto jobs = jobCount(ctx, parsed, status);
    if (!jobs || !linkTarget(ctx, parsed, false, options, status)) {
        return status;
    }
    // Files first, then recorders: a file is always side A.
    SettingImage images[2];
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!loadSettingFile(ctx, files[i], images[i])) {
            // Status 1 would read as "they differ", so an unreadable file gets 2 here, while other
            // commands return kExitFailed for it.
            return kExitUsage; // neither equal nor different
        }
    }
    if (!targets->empty()) {
        std::vector<SettingImage*> into;
        // The recorders take the images the files left free, in target order: with one file the
        // only target fills images[1], with none the two targets fill images[0] and images[1].
        for (std::size_t i = files.size(); i < 2; ++i) {
            into.push_back(&images[i]);
        }
        status = readRecorders(ctx, parsed, options, *targets, *jobs, into);
        // With either side absent there is nothing to compare, so the link's status is returned
        // and no verdict is printed.
        if (status != kExitOk) {
            return status;
        }
    }
    // Taken before the address in images[0] may be overwritten below; taken later, it could differ
    // from what the fingerprint command prints for the same file.
    const QString fileFingerprint = settingsFingerprint(images[0]);
    if (files.size() == 1) {
        // A write sends the file with the address the recorder is reached at: compared on the
        // same terms, that address is no difference.
        const Address& reached = targets->front().address;
        // This happens only for a file against a recorder. Between two files or two recorders a
        // differing address is still reported as a difference.
        std::copy(reached.begin(), reached.end(), std::begin(images[0].netIpAddress));
    }
    const SettingsComparison comparison = compareSettings(images[0], images[1], ctx.locale);
    // On standard error, so that the comparison on standard output stays as it was.
    QJsonArray sides;
    for (std::size_t i = 0; i < 2; ++i) {
        const bool file = i < files.size();
        // Subtracting the number of files turns the side into a target index: with one file, side
        // 1 is target 0.
        const std::string& name = file ? files[i] : (*targets)[i - files.size()].text;
        // A file's own, as fingerprint prints it.
        const QString fingerprint =
            file && i == 0 ? fileFingerprint : settingsFingerprint(images[i]);
        ctx.message(name + ": " + fingerprint.toStdString());
        if (ctx.json == nullptr) {
            continue;
        }
        sides.append(QJsonObject{
            {QString::fromLatin1(file ? "file" : "address"), QString::fromLocal8Bit(name)},
            {QStringLiteral("fingerprint"), fingerprint}});
        // A recorder is listed among the recorders as well as among the sides. Reads that failed
        // were added by readRecorders, and this loop is not reached then, so no recorder is
        // entered twice.
        if (!file) {
            RecorderResult r{
                name,
                "read",
                outcomeText(ctx, LinkOutcome{LinkResult::Success,
                                             linkMessage(LinkResult::Success, LinkOperation::Read,
                                                         ctx.locale.uiLang),
                                             std::nullopt}),
                false,
                fingerprint,
                comparison.differences};
            ctx.json->addRecorder(recorderJson(r, ctx.locale));
        }
    }
    if (ctx.json != nullptr) {
        ctx.json->set(QStringLiteral("sides"), sides);
        ctx.json->set(QStringLiteral("equal"), comparison.equal());
        ctx.json->set(QStringLiteral("differingBytes"), qint64(comparison.bytes));
        ctx.json->set(QStringLiteral("differences"),
                      differencesJson(comparison.differences, ctx.locale));
    }
    // Comes last because its return value is the exit status of the command: 0 for equal, 1 for
    // different.
    return printComparison(ctx, comparison);
}

} // namespace queldctl
