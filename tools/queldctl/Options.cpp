#include "CommandSupport.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <istream>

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

bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image) {
    factoryReset(image, DeviceText(ctx.locale));
    const SettingFileResult result =
        readSettingFilePath(qpath(path), image, DeviceText(ctx.locale));
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
    }
    return result.ok();
}

int saveSettingFile(const Context& ctx, const std::string& path, const SettingImage& image) {
    const SettingFileResult result = writeSettingFile(qpath(path), image);
    if (!result.ok()) {
        ctx.message(result.text(ctx.locale.uiLang));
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
