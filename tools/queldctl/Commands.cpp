#include "Commands.h"

#include "CommandSupport.h"

#include <functional>
#include <map>

namespace queldctl {

namespace {

constexpr const char* kUsage =
    "usage: queldctl [--language-id N] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  factory -o OUT    write the factory settings as a setting file\n"
    "  convert IN -o OUT read a setting file of any version, write it as the current one\n"
    "  csv IN -o OUT [--sections LIST]\n"
    "                    export the settings as a CSV report; LIST: section numbers\n"
    "                    1 to 9 separated by commas, or all (the default)\n"
    "  report IN -o OUT.pdf [--sections LIST]\n"
    "                    write the printable PDF report of the settings; LIST as for csv\n"
    "  read --ip A.B.C.D [--port N] -o OUT\n"
    "                    read the recorder's settings into a setting file\n"
    "  write IN [--ip A.B.C.D]... [--ip-file FILE] [--port N] [--runtime] [--yes]\n"
    "           [--verify] [--backup DIR] [--jobs N]\n"
    "                    write a setting file to the recorder (all settings, or only the\n"
    "                    part that may change while it records); the address defaults to\n"
    "                    the one stored in IN; --yes answers the reset question; several\n"
    "                    --ip or an --ip-file (one address per line) write to several\n"
    "                    recorders at once, a line of outcome each; --verify reads the\n"
    "                    settings back and compares them with what was sent; --backup\n"
    "                    saves each recorder's settings in DIR first (nothing is written\n"
    "                    where that fails); --jobs: recorders at the same time (16)\n"
    "  start --ip A.B.C.D [--port N]   start recording\n"
    "  stop --ip A.B.C.D [--port N]    stop recording\n"
    "  diff A B          compare two setting files setting by setting (exit status 0:\n"
    "                    equal, 1: they differ, 2: wrong use or a file not read)\n"
    "  diff A --ip A.B.C.D, diff --ip A.B.C.D --ip A.B.C.D [--port N] [--jobs N]\n"
    "                    compare a setting file with a recorder, or two recorders\n"
    "  scan A.B.C.D/N [--port N]\n"
    "                    find the recorders of a range (at most /16): one line each,\n"
    "                    with its state; only the password enquiry is sent\n"
    "  cf-create IN --dir DIR [--yes]\n"
    "                    create the recorder's data files for the settings in IN in the\n"
    "                    card folder DIR; --yes answers the question about an existing\n"
    "                    data file; Ctrl-C stops filling and still writes the header and\n"
    "                    the other files\n"
    "\n"
    "A setting file IN may be - for standard input, an output OUT - for standard output.\n"
    "An output that is a FIFO or a device is written into; a file is replaced whole.\n"
    "\n"
    "A password the recorder asks for is read from the terminal without echo, or with\n"
    "--password-stdin from the first line of standard input.\n"
    "--connect-timeout MS gives every command that talks to recorders a connect limit\n"
    "other than 300 ms.\n"
    "\n"
    "Exit status: 0 success, 1 a file error or nothing done, 2 wrong use, 3 communication\n"
    "error, 4 no connection, 5 password failed, 6 password not given, 7 recorder is\n"
    "recording, 8 recorder in initial setting, 9 write cancelled, 10 verify failed,\n"
    "128+N cf-create ended by signal N (130: Ctrl-C); scan: 0 recorders found, 1 none.\n"
    "\n"
    "Options:\n"
    "  --language-id N   assume the system default language id N (1041 Japanese,\n"
    "                    1033 English, 1042 Korean, 2052 Simplified Chinese,\n"
    "                    1028 Traditional Chinese); default: detected\n"
    "  --help            show this text\n";

using Command = std::function<int(const Context&, const std::vector<std::string>&)>;

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"factory", cmdFactory},    {"convert", cmdConvert}, {"csv", cmdCsv},
        {"report", cmdReport},      {"read", cmdRead},       {"write", cmdWrite},
        {"start", cmdStart},        {"stop", cmdStop},       {"diff", cmdDiff},
        {"cf-create", cmdCfCreate}, {"scan", cmdScan},
    };
    return table;
}

} // namespace

int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId) {
    int languageId = detectedLanguageId;
    std::size_t i = 0;
    Context bootstrap{io, localeFromLanguageId(languageId)};
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            io.out << kUsage;
            return kExitOk;
        }
        if (a != "--language-id") {
            break;
        }
        const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
        const auto id = wholeNumber(value);
        if (!id || *id <= 0) {
            return usageError(
                bootstrap, "--language-id: " +
                               std::string(bootstrap.pick("言語 ID の数値が必要です。",
                                                          "a numeric language id is required.")));
        }
        languageId = *id;
        bootstrap.locale = localeFromLanguageId(languageId);
        ++i;
    }
    const Context ctx{io, localeFromLanguageId(languageId)};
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
