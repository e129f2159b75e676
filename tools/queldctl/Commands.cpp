#include "Commands.h"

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
                status = usageError(ctx, std::string(ctx.pick("不明なオプション: ", "Unknown option: ")) + a);
                return std::nullopt;
            }
            if (i + 1 >= args.size()) {
                status = usageError(ctx, std::string(ctx.pick("値がありません: ", "Missing value for ")) + a);
                return std::nullopt;
            }
            parsed.values[a] = args[++i];
        } else {
            parsed.positional.push_back(a);
        }
    }
    return parsed;
}

QString qpath(const std::string& path) { return QString::fromLocal8Bit(path.data(), qsizetype(path.size())); }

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
    const auto out = parsed->values.find("-o");
    if (out == parsed->values.end() || out->second.empty()) {
        return usageError(ctx, ctx.pick("出力ファイルを -o で指定してください。",
                                        "Give the output file with -o."));
    }
    SettingImage image;
    factoryReset(image, DeviceText(ctx.locale));
    const SettingFileResult result = writeSettingFile(qpath(out->second), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
        return kExitFailed;
    }
    return kExitOk;
}

using Command = std::function<int(const Context&, const std::vector<std::string>&)>;

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"factory", cmdFactory},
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
            return usageError(bootstrap, "--language-id: " +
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
        return usageError(ctx, std::string(ctx.pick("不明なコマンド: ", "Unknown command: ")) + args[i]);
    }
    return command->second(ctx, std::vector<std::string>(args.begin() + long(i) + 1, args.end()));
}

} // namespace queldctl
