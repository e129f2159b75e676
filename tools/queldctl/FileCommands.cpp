// The commands that work on files alone: factory, convert and csv.

#include "CommandSupport.h"

#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"

#include <algorithm>

namespace queldctl {

namespace {

// Sections are named by one digit each.
constexpr char kFirstSection = '1';
constexpr char kLastSection = char(kFirstSection + kCsvSectionCount - 1);
static_assert(kCsvSectionCount <= 9);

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
        if (item.size() != 1 || item[0] < kFirstSection || item[0] > kLastSection) {
            return std::nullopt;
        }
        sections[item[0] - kFirstSection] = true;
        start = comma + 1;
    }
    return sections;
}

} // namespace

int cmdFactory(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    if (!parsed.positional.empty()) {
        return unexpectedArgument(ctx, parsed.positional.front());
    }
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    return saveSettingFile(ctx, *out, image);
}

int cmdConvert(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto in = singleInput(ctx, parsed, status);
    const auto out = in ? requiredOutput(ctx, parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    return saveSettingFile(ctx, *out, image);
}

int cmdCsv(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto in = singleInput(ctx, parsed, status);
    const auto out = in ? requiredOutput(ctx, parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    const auto list = parsed.values.find("--sections");
    const auto sections = parseSections(list == parsed.values.end() ? "all" : list->second);
    if (!sections) {
        return usageError(
            ctx, ctx.pick("--sections: 1 から 9 の番号をカンマで区切るか all を指定してください。",
                          "--sections: give section numbers 1 to 9 separated by commas, or all."));
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    // What writeCsvReport does, with the reason kept for the message.
    const std::string report = buildCsvReport(image, *sections, ctx.locale);
    FileProblem problem;
    if (!writeOutputFile(ctx, *out, QByteArrayView(report.data(), qsizetype(report.size())),
                         problem)) {
        fileMessage(ctx, csvOutputFileError(ctx.locale.uiLang), *out, true, problem);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
