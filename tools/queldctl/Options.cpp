#include "CommandSupport.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <istream>
#include <ostream>
#include <system_error>

namespace queldctl {

int usageError(const Context& ctx, const std::string& what) {
    ctx.message(what);
    ctx.io.err << ctx.pick("'queldctl --help' でコマンドの一覧を表示します。",
                           "Run 'queldctl --help' for the list of commands.")
               << '\n';
    return kExitUsage;
}

int unexpectedArgument(const Context& ctx, const std::string& argument) {
    return usageError(ctx,
                      std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) + argument);
}

std::optional<Parsed> parseOptions(const Context& ctx, const std::vector<std::string>& args,
                                   const OptionSpec& spec, int& status) {
    const auto contains = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() <= 1 || a[0] != '-') {
            parsed.positional.push_back(a);
        } else if (contains(spec.flags, a)) {
            parsed.flags.insert(a);
        } else if (!contains(spec.values, a)) {
            status = usageError(
                ctx, std::string(ctx.pick("不明なオプション: ", "Unknown option: ")) + a);
            return std::nullopt;
        } else if (i + 1 >= args.size()) {
            status = usageError(
                ctx, std::string(ctx.pick("値がありません: ", "Missing value for ")) + a);
            return std::nullopt;
        } else {
            parsed.values[a] = args[i + 1];
            parsed.lists[a].push_back(args[i + 1]);
            ++i;
        }
    }
    return parsed;
}

std::optional<std::string> singleInput(const Context& ctx, const Parsed& parsed, int& status) {
    if (parsed.positional.size() != 1) {
        status = parsed.positional.empty()
                     ? usageError(ctx, ctx.pick("入力ファイルを指定してください。",
                                                "Give the input file."))
                     : unexpectedArgument(ctx, parsed.positional[1]);
        return std::nullopt;
    }
    return parsed.positional.front();
}

std::optional<std::string> requiredOutput(const Context& ctx, const Parsed& parsed, int& status) {
    const auto out = parsed.values.find("-o");
    if (out == parsed.values.end() || out->second.empty()) {
        status = usageError(ctx, ctx.pick("出力ファイルを -o で指定してください。",
                                          "Give the output file with -o."));
        return std::nullopt;
    }
    return out->second;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

std::string fileMessageLine(const Context& ctx, std::string_view message, const std::string& path,
                            bool output, const FileProblem& problem) {
    std::string line(message);
    line += ": ";
    if (isStandardStream(path)) {
        line += output ? ctx.pick("標準出力", "standard output")
                       : ctx.pick("標準入力", "standard input");
    } else {
        line += path;
    }
    const QString reason = problem.text(ctx.locale.uiLang);
    if (!reason.isEmpty()) {
        line += ": " + reason.toStdString();
    }
    return line;
}

void fileMessage(const Context& ctx, std::string_view message, const std::string& path, bool output,
                 const FileProblem& problem) {
    ctx.message(fileMessageLine(ctx, message, path, output, problem));
}

namespace {

// A setting file from a stream: no more than its version needs, as from a file.
SettingFileResult readSettingStream(std::istream& in, SettingImage& image,
                                    const DeviceText& codec) {
    QByteArray bytes(qsizetype(kSettingImageSize), '\0');
    const auto readUpTo = [&](qsizetype at, qsizetype count) {
        in.read(bytes.data() + at, count);
        return qsizetype(in.gcount());
    };
    qsizetype got = readUpTo(0, qsizetype(kSettingFileIdSize));
    const int version = settingFileVersion(QByteArrayView(bytes.constData(), got));
    if (version != 0) {
        got += readUpTo(got, qsizetype(settingFileSize(version)) - got);
    }
    if (in.bad()) {
        return SettingFileResult{SettingFileMessage::UnableToRead, 0};
    }
    return readSettingFile(QByteArrayView(bytes.constData(), got), image, codec);
}

bool writeStandardOutput(const Context& ctx, QByteArrayView bytes, FileProblem& problem) {
    errno = 0;
    ctx.io.out.write(bytes.data(), std::streamsize(bytes.size()));
    ctx.io.out.flush();
    if (ctx.io.out) {
        return true;
    }
    // The stream keeps no reason of its own; the system's last word is the best there is.
    if (errno != 0) {
        problem = FileProblem{FileProblem::Kind::System,
                              QString::fromStdString(std::generic_category().message(errno))};
    }
    return false;
}

} // namespace

bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image) {
    const DeviceText codec(ctx.locale);
    factoryReset(image, codec);
    const SettingFileResult result = isStandardStream(path)
                                         ? readSettingStream(ctx.io.in, image, codec)
                                         : readSettingFilePath(qpath(path), image, codec);
    if (!result.ok()) {
        fileMessage(ctx, result.text(ctx.locale.uiLang), path, false, result.problem);
    }
    return result.ok();
}

bool writeOutputFile(const Context& ctx, const std::string& path, QByteArrayView bytes,
                     FileProblem& problem) {
    return isStandardStream(path) ? writeStandardOutput(ctx, bytes, problem)
                                  : saveWholeFile(qpath(path), bytes, &problem);
}

int saveSettingFile(const Context& ctx, const std::string& path, const SettingImage& image) {
    SettingFileResult result;
    if (isStandardStream(path)) {
        const auto bytes = imageBytes(image);
        if (!writeStandardOutput(ctx,
                                 QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                qsizetype(bytes.size())),
                                 result.problem)) {
            result.message = SettingFileMessage::UnableToWrite;
        }
    } else {
        result = writeSettingFile(qpath(path), image);
    }
    if (!result.ok()) {
        fileMessage(ctx, result.text(ctx.locale.uiLang), path, true, result.problem);
        return kExitFailed;
    }
    return kExitOk;
}

bool askYes(const Context& ctx, std::string_view question) {
    if (!ctx.io.inIsTerminal) {
        return false;
    }
    ctx.io.err << question << " [y/N] " << std::flush;
    std::string answer;
    std::getline(ctx.io.in, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace queldctl
