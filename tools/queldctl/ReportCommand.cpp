// The printable report: report.

#include "RecorderLink.h"

#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace queldctl {

namespace {

// The settings as found: a setting file, or a recorder read as it holds them.
std::shared_ptr<const SettingImage> asFound(const Context& ctx, const Parsed& parsed,
                                            QString& source, int& status) {
    // A null result has two meanings: neither option was given, and status is left as the caller
    // set it, or a step failed and status was set on the way. The caller must look at status, not
    // at the pointer.
    const auto file = parsed.values.find("--as-found");
    const auto ip = parsed.values.find("--as-found-ip");
    if (file != parsed.values.end() && ip != parsed.values.end()) {
        status = usageError(ctx, ctx.pick("--as-found と --as-found-ip は一緒に使えません。",
                                          "Give --as-found or --as-found-ip, not both."));
        return nullptr;
    }
    auto image = std::make_shared<SettingImage>();
    if (file != parsed.values.end()) {
        if (!loadSettingFile(ctx, file->second, *image)) {
            status = kExitFailed;
            return nullptr;
        }
        source = QFileInfo(qpath(file->second)).fileName();
        return image;
    }
    if (ip == parsed.values.end()) {
        return nullptr;
    }
    if (!parseAddress(ip->second)) {
        status =
            usageError(ctx, std::string(ctx.pick(
                                "--as-found-ip: A.B.C.D の形で 0 から 255 の数を指定してください: ",
                                "--as-found-ip: give four numbers 0 to 255 as A.B.C.D: ")) +
                                ip->second);
        return nullptr;
    }
    // The address is read as --ip is, with the port and the time limit that go with it.
    Parsed link = parsed;
    // The copy gets the as-found address under the key linkTarget looks for, while the caller's
    // parsed options stay as they were given.
    link.values["--ip"] = ip->second;
    LinkOptions options;
    if (!linkTarget(ctx, link, true, options, status)) {
        return nullptr;
    }
    options.recordAsHeld = true;
    TerminalCallbacks callbacks(ctx, parsed.has("--password-stdin"), false,
                                TerminalCallbacks::Exchanges::One);
    const LinkOutcome outcome =
        LinkExchange(callbacks, ctx.locale.uiLang, options).run(LinkOperation::Read, *image);
    // The image is tested rather than the result code, because the line after this block
    // dereferences it. The exit status still comes from the result code.
    if (!outcome.received) {
        ctx.message(ip->second + ": " + outcomeText(ctx, outcome));
        status = exitStatusOf(outcome.result);
        return nullptr;
    }
    *image = *outcome.received;
    source = QString::fromStdString(ip->second);
    return image;
}

// An option that was not given reads as an empty text, so callers can compare or pass it on
// without a check of their own.
QString optionText(const Parsed& parsed, const char* name) {
    const auto it = parsed.values.find(name);
    return it == parsed.values.end() ? QString() : QString::fromStdString(it->second);
}

} // namespace

// The first list holds the options that carry a value, such as --sections, looked up in
// parsed.values. The second holds plain switches, tested with has().
OptionSpec reportOptionSpec() {
    return {{"-o", "--sections", "--site", "--recorder-name", "--prepared-by", "--as-found",
             "--as-found-ip", "--port", "--connect-timeout"},
            {"--password-stdin"}};
}

// The option checks come first, then the setting file, then the as-found settings, and the output
// last, so a run that fails on its input writes no report.
int cmdReport(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto in = singleInput(ctx, parsed, status);
    // The output is looked at only when the input is good. With no input, out is empty too and the
    // status set by singleInput is returned.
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
    // Standard input can be read through once, so a password and a setting file cannot share it.
    // Both places where "-" may stand for a setting file count: the input itself and --as-found.
    if (parsed.has("--password-stdin") &&
        (isStandardStream(*in) || optionText(parsed, "--as-found") == QLatin1String("-"))) {
        return usageError(ctx, ctx.pick("標準入力は設定ファイルとパスワードの両方には使えません。",
                                        "Standard input cannot give both the setting file and "
                                        "the password."));
    }
    // The second load would find the stream already at its end.
    if (isStandardStream(*in) && optionText(parsed, "--as-found") == QLatin1String("-")) {
        return usageError(ctx, ctx.pick("標準入力から読めるのは 1 つの設定ファイルだけです。",
                                        "Only one setting file can come from standard input."));
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    PdfReportOptions options;
    options.sections = *sections;
    // Standard input has no file name, so the report gets a text in the user's language. For a
    // real path the directories are dropped: plant/a.QDP70 becomes a.QDP70.
    options.fileName = isStandardStream(*in)
                           ? QString::fromUtf8(ctx.pick("標準入力", "standard input"))
                           : QFileInfo(qpath(*in)).fileName();
    options.site = optionText(parsed, "--site");
    options.recorderName = optionText(parsed, "--recorder-name");
    options.preparedBy = optionText(parsed, "--prepared-by");
    // The call also fills options.asFoundSource. A null image with kExitOk is normal and gives a
    // report without as-found settings.
    options.asFound = asFound(ctx, parsed, options.asFoundSource, status);
    if (status != kExitOk) {
        return status;
    }
    // The whole document is built in memory before the output is touched.
    const QByteArray pdf = buildPdfReport(image, ctx.locale, options);
    FileProblem problem; // the message stays the program's own, without the reason
    if (!writeOutputFile(ctx, *out, QByteArrayView(pdf), problem)) {
        ctx.message(pdfOutputFileError(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
