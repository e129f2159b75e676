// The printable report: report.

#include "CommandSupport.h"

#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace queldctl {

namespace {

// The sections as csv reads them: "all", or section numbers 1..9 separated by commas.
std::optional<CsvSections> reportSections(const std::string& list) {
    CsvSections sections{};
    if (list == "all") {
        sections.fill(true);
        return sections;
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > char('0' + kCsvSectionCount)) {
            return std::nullopt;
        }
        sections[std::size_t(item[0] - '1')] = true;
        start = comma + 1;
    }
    return sections;
}

} // namespace

int cmdReport(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto in = singleInput(ctx, parsed, status);
    const auto out = in ? requiredOutput(ctx, parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    const auto list = parsed.values.find("--sections");
    const auto sections = reportSections(list == parsed.values.end() ? "all" : list->second);
    if (!sections) {
        return usageError(
            ctx, ctx.pick("--sections: 1 から 9 の番号をカンマで区切るか all を指定してください。",
                          "--sections: give section numbers 1 to 9 separated by commas, or all."));
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    PdfReportOptions options;
    options.sections = *sections;
    options.fileName = QFileInfo(qpath(*in)).fileName();
    const QByteArray pdf = buildPdfReport(image, ctx.locale, options);
    FileProblem problem; // the message stays the program's own, without the reason
    if (!writeOutputFile(ctx, *out, QByteArrayView(pdf), problem)) {
        ctx.message(csvOutputFileError(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
