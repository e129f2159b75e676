// The comparison of two configurations, from setting files or recorders, setting by setting and
// byte by byte.

#include "RecorderLink.h"

#include "core/record/Fingerprint.h"
#include "core/report/ReportDiff.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace queldctl {

namespace {

// Prints the differing settings and the verdict on the raw records; the exit status.
int printComparison(const Context& ctx, const SettingImage& a, const SettingImage& b) {
    const SettingsComparison comparison = compareSettings(a, b, ctx.locale);
    for (const std::string& line : differenceLines(ctx, comparison.differences)) {
        ctx.io.out << line << '\n';
    }
    if (comparison.equal()) {
        ctx.io.out << ctx.pick("設定レコード: 同一です。", "Raw records: identical.") << '\n';
        return kExitOk;
    }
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
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), false,
                                targets.size() == 1 ? TerminalCallbacks::Exchanges::One
                                                    : TerminalCallbacks::Exchanges::Several);
    std::vector<LinkOutcome> outcomes(targets.size());
    runParallel(targets.size(), jobs, [&](std::size_t i) {
        LinkOptions options = base;
        options.address = targets[i].address;
        options.recordAsHeld = true;
        outcomes[i] = LinkExchange(callbacks, ctx.locale.uiLang, options)
                          .run(LinkOperation::Read, SettingImage{});
    });
    int status = kExitOk;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (outcomes[i].received) {
            *into[i] = *outcomes[i].received;
            continue;
        }
        ctx.message(targets[i].text + ": " + outcomeText(ctx, outcomes[i]));
        if (status == kExitOk) {
            status = exitStatusOf(outcomes[i].result);
        }
    }
    return status;
}

} // namespace

int cmdDiff(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto targets = ipTargets(ctx, parsed, status);
    if (!targets) {
        return status;
    }
    const std::vector<std::string>& files = parsed.positional;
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
    if (stdinFiles > 0 && parsed.has("--password-stdin")) {
        return usageError(ctx, ctx.pick("標準入力は設定ファイルとパスワードの両方には使えません。",
                                        "Standard input cannot give both the setting file and "
                                        "the password."));
    }
    LinkOptions options;
    const auto jobs = jobCount(ctx, parsed, status);
    if (!jobs || !linkTarget(ctx, parsed, false, options, status)) {
        return status;
    }
    // Files first, then recorders: a file is always side A.
    SettingImage images[2];
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!loadSettingFile(ctx, files[i], images[i])) {
            return kExitUsage; // neither equal nor different
        }
    }
    if (!targets->empty()) {
        std::vector<SettingImage*> into;
        for (std::size_t i = files.size(); i < 2; ++i) {
            into.push_back(&images[i]);
        }
        status = readRecorders(ctx, parsed, options, *targets, *jobs, into);
        if (status != kExitOk) {
            return status;
        }
    }
    // On standard error, so that the comparison on standard output stays as it was.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& name = i < files.size() ? files[i] : (*targets)[i - files.size()].text;
        ctx.message(name + ": " + settingsFingerprint(images[i]).toStdString());
    }
    return printComparison(ctx, images[0], images[1]);
}

} // namespace queldctl
