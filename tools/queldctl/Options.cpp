/*
 * Turns a command's arguments into options and positional arguments, words the usage errors, and
 * moves setting data between memory and files or standard streams. A command describes its options
 * in an OptionSpec; parseArguments fills a Parsed from it, and when that is not ok, optionProblem
 * walks the same arguments again to name the first wrong one. Helpers such as singleInput then
 * pick values from the Parsed, print their own message on failure and leave the exit code in
 * `status`. Loading and saving choose between stream and path by isStandardStream, and both report
 * failures through fileMessage.
 */
#include "CommandSupport.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <istream>
#include <ostream>
#include <system_error>

namespace queldctl {

// Returns the exit code so that a caller can report and set its `status` in one expression, as
// singleInput does.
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

namespace {

// Arguments go through the parser as Latin-1, byte for byte, so that a file name that is not valid
// text comes back exactly as it was given.
QString rawText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Latin-1 maps the 256 byte values one to one to U+0000 to U+00FF, so this undoes rawText exactly:
// byte 0xE9 becomes U+00E9 and comes back as 0xE9. The two must change together.
std::string rawBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// "--ip" -> "ip", "-o" -> "o": the parser's name of an option.
QString bareName(const std::string& option) {
    return rawText(option.substr(option.find_first_not_of('-')));
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The option of a command's option list that an argument names ("-o", "--o" and "-oOUT" all name
// -o), or empty.
std::string optionNamed(const std::string& bare, const OptionSpec& spec) {
    // Names are compared whole and without dashes, so "--o" finds -o. A joined value is not cut
    // off here: "oOUT" finds nothing, and the caller tests for that form itself.
    for (const auto* list : {&spec.values, &spec.flags}) {
        for (const std::string& option : *list) {
            if (option.substr(option.find_first_not_of('-')) == bare) {
                return option;
            }
        }
    }
    return {};
}

} // namespace

std::string languageIdError(const Context& ctx) {
    return "--language-id: " + std::string(ctx.pick("言語 ID の数値が必要です。",
                                                    "a numeric language id is required."));
}

// Results are stored under the names in `spec`, dashes included, so a lookup uses "-o" and not
// "o". An option that was not given has no key. When one is repeated, `values` holds the last
// value and `lists` holds them all in order: -o a -o b leaves b in `values` and a, b in `lists`.
Parsed parseArguments(const std::vector<std::string>& args, const OptionSpec& spec) {
    QCommandLineParser parser;
    // Options are words with one or two dashes; -o still takes its value joined, as -oOUT.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // In this mode the first positional argument ends the options; whatever follows it, dashes or
    // not, is returned as positional.
    if (spec.stopAtFirstArgument) {
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
    }
    for (const std::string& name : spec.values) {
        QCommandLineOption option(bareName(name), QString(), QStringLiteral("value"));
        // A dash and one letter, such as -o. Without the flag the parser would read -oOUT as a
        // long option named oOUT.
        if (name.size() == 2) {
            option.setFlags(QCommandLineOption::ShortOptionStyle);
        }
        parser.addOption(option);
    }
    for (const std::string& name : spec.flags) {
        parser.addOption(QCommandLineOption(bareName(name)));
    }
    QStringList list{QString()}; // where the program's name would be
    for (const std::string& a : args) {
        list.append(rawText(a));
    }
    Parsed parsed;
    // The values found are kept even after a wrong use: --language-id chooses its message.
    parsed.ok = parser.parse(list);
    for (const std::string& name : spec.values) {
        for (const QString& value : parser.values(bareName(name))) {
            parsed.values[name] = rawBytes(value);
            parsed.lists[name].push_back(rawBytes(value));
        }
    }
    for (const std::string& name : spec.flags) {
        if (parser.isSet(bareName(name))) {
            parsed.flags.insert(name);
        }
    }
    for (const QString& a : parser.positionalArguments()) {
        parsed.positional.push_back(rawBytes(a));
    }
    return parsed;
}

// Meant for arguments that parseArguments refused, with the same `spec`: it returns a message in
// every case, the general one at the end if the scan finds nothing. The scan has to step through
// the arguments as the parser does, or it would blame a value for being an option.
std::string optionProblem(const Context& ctx, const std::vector<std::string>& args,
                          const OptionSpec& spec) {
    // The parser keeps no order among its errors; the first wrong argument is the one to name.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            break;
        }
        // A lone "-" and an empty string are positional arguments, not options.
        if (a.size() <= 1 || a[0] != '-') {
            if (spec.stopAtFirstArgument) {
                break;
            }
            continue;
        }
        const std::string spelled = a.substr(0, a.find('='));
        const std::string bare = spelled.substr(spelled.find_first_not_of('-'));
        const std::string option = optionNamed(bare, spec);
        // The form -oOUT: one dash, and the first two characters are an option that takes a value.
        // It brings its value along, so the next argument is not skipped. A plain "-o" has only
        // two characters and goes on to the checks below.
        const bool joined = a[1] != '-' && a.size() > 2 && contains(spec.values, a.substr(0, 2));
        if (joined) {
            continue;
        }
        if (option.empty()) {
            return std::string(ctx.pick("不明なオプション: ", "Unknown option: ")) + spelled;
        }
        // The lengths differ only when a '=' was cut off, so "--port=" counts as having a value,
        // though an empty one.
        const bool hasValue = spelled.size() != a.size();
        if (contains(spec.values, option)) {
            // The next argument is the value whatever it looks like, so a value can only be
            // missing at the end of the list.
            if (!hasValue && i + 1 >= args.size()) {
                return option == "--language-id"
                           ? languageIdError(ctx)
                           : std::string(ctx.pick("値がありません: ", "Missing value for ")) +
                                 spelled;
            }
            // Steps over a separate value: in "-o -x" the -x is the output name and must not be
            // looked up as an option.
            i += hasValue ? 0 : 1;
        } else if (hasValue) {
            return std::string(ctx.pick("値は取りません: ", "No value is taken by ")) + spelled;
        }
    }
    return ctx.pick("オプションが正しくありません。", "Wrong options.");
}

std::optional<std::string> singleInput(const Context& ctx, const Parsed& parsed, int& status) {
    // `status` is written only on failure. With two or more arguments the message names the
    // second, the first one too many.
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
    // An empty value is refused like a missing one, so a caller never gets an empty path.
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
    // The whole text must be used up: "12" gives 12, while "12x" stops at the x and "+5" does not
    // start. A number too large for int is an error, not a wrapped value. A minus sign is
    // accepted, so callers check the range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Unlike rawText, which only carries bytes through the parser, this decodes them in the system's
// encoding, for the functions that open files.
QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

std::string shownPath(const std::string& path) {
    return shownFileName(std::string_view(path));
}

// Gives "message: place", or "message: place: reason" when the problem has a text. `output`
// matters only for a standard stream, whose path does not tell the direction.
std::string fileMessageLine(const Context& ctx, std::string_view message, const std::string& path,
                            bool output, const FileProblem& problem) {
    std::string line(message);
    line += ": ";
    if (isStandardStream(path)) {
        line += output ? ctx.pick("標準出力", "standard output")
                       : ctx.pick("標準入力", "standard input");
    } else {
        line += shownPath(path);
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
SettingFileResult readSettingStream(std::istream& in, SettingImage& image, const DeviceText& codec,
                                    SettingRead how) {
    QByteArray bytes(qsizetype(kSettingImageSize), '\0');
    // gcount tells how much really arrived, so a short stream only makes `got` smaller; once the
    // end is reached, a further read adds 0.
    const auto readUpTo = [&](qsizetype at, qsizetype count) {
        in.read(bytes.data() + at, count);
        return qsizetype(in.gcount());
    };
    qsizetype got = readUpTo(0, qsizetype(kSettingFileIdSize));
    const int version = settingFileVersion(QByteArrayView(bytes.constData(), got));
    if (version != 0) {
        // The version fixes the total size, and the bytes already read count towards it. No
        // version's size may exceed the kSettingImageSize bytes of the buffer.
        got += readUpTo(got, qsizetype(settingFileSize(version)) - got);
    } else {
        // Perhaps a settings text: to its end, bounded.
        bytes.resize(kMaxSettingsTextSize + 1);
        // Goes on behind the first bytes, which resize keeps. The buffer is one byte longer than
        // the limit, so filling it proves the text too long without reading the rest.
        got += readUpTo(got, bytes.size() - got);
        if (got > kMaxSettingsTextSize) {
            return SettingFileResult{SettingFileMessage::NotSettingFile, 0};
        }
    }
    // Reaching the end early does not set badbit, so a truncated input passes here and
    // readSettingFile judges it.
    if (in.bad()) {
        return SettingFileResult{SettingFileMessage::UnableToRead, 0};
    }
    return readSettingFile(QByteArrayView(bytes.constData(), got), image, codec, how);
}

bool writeStandardOutput(const Context& ctx, QByteArrayView bytes, FileProblem& problem) {
    // Cleared first, so that a value left by an earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    ctx.io.out.write(bytes.data(), std::streamsize(bytes.size()));
    // Buffered bytes may fail only when they are flushed, so the state is tested after this.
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

void textProblemMessages(const Context& ctx, const std::string& path,
                         const std::vector<TextProblem>& problems) {
    const std::string name = isStandardStream(path) ? std::string("-") : path;
    for (const TextProblem& p : problems) {
        ctx.message(name + ':' + p.text());
    }
}

bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image,
                     SettingRead how) {
    const DeviceText codec(ctx.locale);
    // The readers get an image in its factory state, and what they leave untouched keeps it. Even
    // when loading fails, the caller's earlier contents are gone.
    factoryReset(image, codec);
    const SettingFileResult result = isStandardStream(path)
                                         ? readSettingStream(ctx.io.in, image, codec, how)
                                         : readSettingFilePath(qpath(path), image, codec, how);
    if (!result.ok()) {
        fileMessage(ctx, result.text(ctx.locale.uiLang), path, false, result.problem);
        textProblemMessages(ctx, path, result.textProblems);
    }
    return result.ok();
}

// Prints nothing; the caller words a failure from `problem`.
bool writeOutputFile(const Context& ctx, const std::string& path, QByteArrayView bytes,
                     FileProblem& problem) {
    return isStandardStream(path) ? writeStandardOutput(ctx, bytes, problem)
                                  : saveWholeFile(qpath(path), bytes, &problem);
}

int saveSettingFile(const Context& ctx, const std::string& path, const SettingImage& image) {
    // A successful stream write leaves this as constructed, so a default result must count as ok.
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
    // Without a terminal the answer is no and nothing is read from the input. At a terminal, end
    // of input leaves the answer empty, which is also no.
    if (!ctx.io.inIsTerminal) {
        return false;
    }
    ctx.io.err << question << " [y/N] " << std::flush;
    std::string answer;
    std::getline(ctx.io.in, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace queldctl
