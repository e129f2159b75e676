// The commands of the settings as text: export, import and apply.

#include "CommandSupport.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsText.h"
#include "draw/report/PdfReport.h"

#include <QFile>
#include <QString>

#include <iterator>
#include <memory>

namespace queldctl {

namespace {

// The whole of a text input (standard input for "-"), at most kMaxSettingsTextSize bytes.
std::optional<QByteArray> readTextInput(const Context& ctx, const std::string& path) {
    const char* unableToRead = ctx.pick("読込みできません！", "Unable to read!");
    QByteArray bytes;
    if (isStandardStream(path)) {
        bytes =
            QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(ctx.io.in), {}));
        if (ctx.io.in.bad()) {
            fileMessage(ctx, unableToRead, path, false, {});
            return std::nullopt;
        }
    } else {
        // Directories and special files are refused before opening, each with its own reason. A
        // missing path is let through so that open() fails and supplies the system's error.
        const PathKind kind = pathKind(qpath(path));
        if (kind != PathKind::Regular && kind != PathKind::Missing) {
            fileMessage(ctx, unableToRead, path, false,
                        FileProblem::of(kind == PathKind::Directory
                                            ? FileProblem::Kind::Directory
                                            : FileProblem::Kind::NotRegularFile));
            return std::nullopt;
        }
        QFile file(qpath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            fileMessage(ctx, unableToRead, path, false, FileProblem::of(file));
            return std::nullopt;
        }
        // One byte more than the limit is asked for, so that a file that is too long shows itself:
        // exactly kMaxSettingsTextSize bytes pass the size check below, one more does not.
        bytes = file.read(kMaxSettingsTextSize + 1);
        if (file.error() != QFile::NoError) {
            fileMessage(ctx, unableToRead, path, false, FileProblem::of(file));
            return std::nullopt;
        }
    }
    if (bytes.size() > kMaxSettingsTextSize || !isSettingsText(bytes)) {
        fileMessage(ctx,
                    ctx.pick("設定テキストではありません (最初のキーは queld-settings: 1 です)",
                             "Not a settings text (its first key must be queld-settings: 1)"),
                    path, false, {});
        return std::nullopt;
    }
    return bytes;
}

// Decides which format cmdApply writes. Case does not matter, so out.YML is written as text.
bool endsWithYaml(const std::string& path) {
    return qpath(path).endsWith(QString::fromLatin1(kSettingsTextExtension), Qt::CaseInsensitive) ||
           qpath(path).endsWith(QStringLiteral(".yml"), Qt::CaseInsensitive);
}

// Shared by export and apply. The text is complete before the output is opened, and the view
// passed to writeOutputFile points into it, so the string must live until that call returns.
int saveText(const Context& ctx, const std::string& path, const SettingImage& image) {
    const std::string text = exportSettingsText(image, programVersion().toStdString());
    FileProblem problem;
    if (!writeOutputFile(ctx, path, QByteArrayView(text.data(), qsizetype(text.size())), problem)) {
        fileMessage(ctx, ctx.pick("書き込みできません！", "Unable to write!"), path, true, problem);
        return kExitFailed;
    }
    return kExitOk;
}

// Handles one pair of paths and returns its exit status to runConversions.
int exportOne(const Context& ctx, const Conversion& c) {
    auto image = std::make_unique<SettingImage>();
    if (!loadSettingFile(ctx, c.in, *image, SettingRead::Exact)) {
        return kExitFailed;
    }
    return saveText(ctx, c.out, *image);
}

// Reading, parsing and checking all come before saving, so a text that is refused at any of these
// steps produces no setting file.
int importOne(const Context& ctx, const Parsed& parsed, const Conversion& c) {
    const auto bytes = readTextInput(ctx, c.in);
    if (!bytes) {
        return kExitFailed;
    }
    auto image = std::make_unique<SettingImage>();
    std::vector<TextProblem> problems;
    // The view refers to the bytes without copying them, so they must stay alive during the call.
    if (!importSettingsText(std::string_view(bytes->constData(), std::size_t(bytes->size())),
                            *image, ctx.locale.uiLang, problems)) {
        textProblemMessages(ctx, c.in, problems);
        return kExitFailed;
    }
    // Findings are told under the input's name, since one text makes one image. In cmdApply
    // several inputs make the image, so the output's name is used there.
    if (refusedByChecks(ctx, parsed, c.in, *image)) {
        return kExitFailed;
    }
    return saveSettingFile(ctx, c.out, *image);
}

} // namespace

int cmdExport(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    bool refused = false;
    // An empty result means there is nothing to run and status says why. The refused flag has to
    // be carried on to runConversions along with the pairs.
    const auto all =
        conversions(ctx, parsed, QString::fromLatin1(kSettingsTextExtension), refused, status);
    if (!all) {
        return status;
    }
    return runConversions(ctx, *all, refused,
                          [&](const Conversion& c) { return exportOne(ctx, c); });
}

// The mirror of cmdExport. The parsed options go along to importOne because refusedByChecks needs
// them.
int cmdImport(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    bool refused = false;
    const auto all = conversions(ctx, parsed, QStringLiteral(".QDP70"), refused, status);
    if (!all) {
        return status;
    }
    return runConversions(ctx, *all, refused,
                          [&](const Conversion& c) { return importOne(ctx, parsed, c); });
}

int cmdApply(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    // The first argument is the base and each later one is a change document, so two is the least:
    // three arguments mean a base and two changes.
    if (parsed.positional.size() < 2) {
        return usageError(ctx, ctx.pick("元の設定ファイルと変更の設定テキストを指定してください。",
                                        "Give the base setting file and the changes."));
    }
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out) {
        return status;
    }
    // "-" may stand for the base or for one of the changes, but the stream can be read through
    // only once.
    int fromStdin = 0;
    for (const std::string& in : parsed.positional) {
        fromStdin += isStandardStream(in) ? 1 : 0;
    }
    if (fromStdin > 1) {
        return usageError(ctx, ctx.pick("標準入力は一度だけ指定できます。",
                                        "Standard input can be given once only."));
    }
    auto image = std::make_unique<SettingImage>();
    if (!loadSettingFile(ctx, parsed.positional.front(), *image, SettingRead::Exact)) {
        return kExitFailed;
    }
    // Every change document in order; nothing is written when any of them has a problem.
    bool ok = true;
    // Index 0 is the base. Each document is applied to the result of the ones before it, so their
    // order matters. After a problem the loop goes on, so that one run tells the problems of all
    // documents.
    for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
        const std::string& in = parsed.positional[i];
        const auto bytes = readTextInput(ctx, in);
        if (!bytes) {
            ok = false;
            continue;
        }
        std::vector<TextProblem> problems;
        if (!applySettingsText(std::string_view(bytes->constData(), std::size_t(bytes->size())),
                               *image, ctx.locale.uiLang, problems)) {
            textProblemMessages(ctx, in, problems);
            ok = false;
        }
    }
    // The checks are skipped when a document failed, because the image may then hold only part of
    // the changes.
    if (!ok || refusedByChecks(ctx, parsed, *out, *image)) {
        return kExitFailed;
    }
    // The name of the output alone picks the format: a YAML ending gives text, and anything else
    // gives a setting file.
    return endsWithYaml(*out) ? saveText(ctx, *out, *image) : saveSettingFile(ctx, *out, *image);
}

// Needs an output but no input, as the schema does not depend on a setting file.
int cmdTextSchema(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out) {
        return status;
    }
    FileProblem problem;
    if (!writeOutputFile(ctx, *out, settingsTextSchema(), problem)) {
        fileMessage(ctx, ctx.pick("書き込みできません！", "Unable to write!"), *out, true, problem);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace queldctl
