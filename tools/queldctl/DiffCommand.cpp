// The comparison of two setting files, setting by setting and byte by byte.

#include "CommandSupport.h"

#include "core/platform/LocalCodePage.h"
#include "core/report/CsvReport.h"
#include "core/report/ReportDiff.h"

#include <QString>

#include <cstdio>

namespace queldctl {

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
    if (isStandardStream(parsed->positional[0]) && isStandardStream(parsed->positional[1])) {
        return usageError(ctx, ctx.pick("標準入力から読めるのは 1 つの設定ファイルだけです。",
                                        "Only one setting file can come from standard input."));
    }
    SettingImage images[2];
    for (int i = 0; i < 2; ++i) {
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
    return kExitDifferent;
}

} // namespace queldctl
