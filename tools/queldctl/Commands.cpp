#include "Commands.h"

#include "export/CsvReport.h"
#include "image/FactoryDefaults.h"
#include "image/SettingFile.h"
#include "platform/Locale.h"

#include <QString>

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>

namespace queldctl {

namespace {

struct Context {
    Io& io;
    platform::Locale locale;

    const char* pick(const char* japanese, const char* english) const {
        return locale.japanese() ? japanese : english;
    }
    void message(std::string_view text) const { io.err << text << '\n'; }
};

constexpr const char* kUsage =
    "usage: queldctl [--language-id N] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  factory -o OUT    write the factory settings as a setting file\n"
    "  convert IN -o OUT read a setting file of any version, write it as the current one\n"
    "  csv IN -o OUT [--sections LIST]\n"
    "                    export the settings as a CSV report; LIST: section numbers\n"
    "                    1 to 9 separated by commas, or all (the default)\n"
    "\n"
    "Options:\n"
    "  --language-id N   assume the system default language id N (1041 Japanese,\n"
    "                    1033 English, 1042 Korean, 2052 Simplified Chinese,\n"
    "                    1028 Traditional Chinese); default: detected\n"
    "  --help            show this text\n";

int usageError(const Context& ctx, const std::string& what) {
    ctx.message(what);
    ctx.io.err << ctx.pick("'queldctl --help' でコマンドの一覧を表示します。",
                           "Run 'queldctl --help' for the list of commands.")
               << '\n';
    return kExitUsage;
}

// The options of one command: the values of the named options and the plain arguments.
struct Parsed {
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
};

std::optional<Parsed> parseOptions(const Context& ctx, const std::vector<std::string>& args,
                                   const std::vector<std::string>& valueOptions, int& status) {
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            bool known = false;
            for (const std::string& o : valueOptions) {
                if (a == o) {
                    known = true;
                }
            }
            if (!known) {
                status = usageError(
                    ctx, std::string(ctx.pick("不明なオプション: ", "Unknown option: ")) + a);
                return std::nullopt;
            }
            if (i + 1 >= args.size()) {
                status = usageError(
                    ctx, std::string(ctx.pick("値がありません: ", "Missing value for ")) + a);
                return std::nullopt;
            }
            parsed.values[a] = args[++i];
        } else {
            parsed.positional.push_back(a);
        }
    }
    return parsed;
}

QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

// The one input file a command takes, exactly one.
std::optional<std::string> singleInput(const Context& ctx, const Parsed& parsed, int& status) {
    if (parsed.positional.size() != 1) {
        status = usageError(
            ctx, parsed.positional.empty()
                     ? ctx.pick("入力ファイルを指定してください。", "Give the input file.")
                     : std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                           parsed.positional[1]);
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

// Reads a setting file of any version with the program's own reading rules and messages.
bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image) {
    const SettingFileResult result =
        readSettingFilePath(qpath(path), image, DeviceText(ctx.locale));
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
    }
    return result.ok();
}

int cmdFactory(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {"-o"}, status);
    if (!parsed) {
        return status;
    }
    if (!parsed->positional.empty()) {
        return usageError(ctx, std::string(ctx.pick("余分な引数: ", "Unexpected argument: ")) +
                                   parsed->positional.front());
    }
    const auto out = requiredOutput(ctx, *parsed, status);
    if (!out) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    const SettingFileResult result = writeSettingFile(qpath(*out), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

int cmdConvert(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {"-o"}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    const auto out = in ? requiredOutput(ctx, *parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    const SettingFileResult result = writeSettingFile(qpath(*out), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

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
        if (item.size() != 1 || item[0] < '1' || item[0] > '9') {
            return std::nullopt;
        }
        sections[item[0] - '1'] = true;
        start = comma + 1;
    }
    return sections;
}

int cmdCsv(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {"-o", "--sections"}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    const auto out = in ? requiredOutput(ctx, *parsed, status) : std::nullopt;
    if (!out) {
        return status;
    }
    const auto list = parsed->values.find("--sections");
    const auto sections = parseSections(list == parsed->values.end() ? "all" : list->second);
    if (!sections) {
        return usageError(
            ctx, ctx.pick("--sections: 1 から 9 の番号をカンマで区切るか all を指定してください。",
                          "--sections: give section numbers 1 to 9 separated by commas, or all."));
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }
    if (!writeCsvReport(qpath(*out), buildCsvReport(image, *sections, ctx.locale))) {
        ctx.message(csvOutputFileError(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

using Command = std::function<int(const Context&, const std::vector<std::string>&)>;

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"factory", cmdFactory},
        {"convert", cmdConvert},
        {"csv", cmdCsv},
    };
    return table;
}

} // namespace

int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId) {
    int languageId = detectedLanguageId;
    std::size_t i = 0;
    Context bootstrap{io, platform::localeFromLanguageId(languageId)};
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            io.out << kUsage;
            return kExitOk;
        }
        if (a != "--language-id") {
            break;
        }
        int id = 0;
        const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || id <= 0) {
            return usageError(
                bootstrap, "--language-id: " +
                               std::string(bootstrap.pick("言語 ID の数値が必要です。",
                                                          "a numeric language id is required.")));
        }
        languageId = id;
        bootstrap.locale = platform::localeFromLanguageId(languageId);
        ++i;
    }
    const Context ctx{io, platform::localeFromLanguageId(languageId)};
    if (i >= args.size()) {
        return usageError(ctx, ctx.pick("コマンドがありません。", "No command given."));
    }
    const auto command = commands().find(args[i]);
    if (command == commands().end()) {
        return usageError(ctx,
                          std::string(ctx.pick("不明なコマンド: ", "Unknown command: ")) + args[i]);
    }
    return command->second(ctx, std::vector<std::string>(args.begin() + long(i) + 1, args.end()));
}

} // namespace queldctl
