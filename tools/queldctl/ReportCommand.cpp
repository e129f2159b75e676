// The printable report: report.

#include "CommandSupport.h"

#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"

#include <QFileInfo>
#include <QString>

namespace queldctl {

int cmdReport(const Context& ctx, const Parsed& parsed) {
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
    PdfReportOptions options;
    options.sections = *sections;
    options.fileName = QFileInfo(qpath(*in)).fileName();
    const QByteArray pdf = buildPdfReport(image, ctx.locale, options);
    FileProblem problem; // the message stays the program's own, without the reason
    if (!writeOutputFile(ctx, *out, QByteArrayView(pdf), problem)) {
        ctx.message(pdfOutputFileError(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
