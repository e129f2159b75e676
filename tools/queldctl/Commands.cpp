/*
 * Turns a command line into one call of a command's handler, and answers help, version and usage
 * errors itself. run parses twice: first the options before the command, then what follows it
 * against that command's own options. A static table ties each command name to its handler, its
 * options and its help text, so parsing, help and dispatch work from the same entry. The handler
 * gets a Context with the streams and the locale; under --json its text goes to standard error
 * instead, and a report it fills is written to standard output once it has returned.
 */
#include "Commands.h"

#include "JsonReport.h"
#include "RecorderLink.h"

#include "draw/report/PdfReport.h"

#include <QString>

#include <map>
#include <ostream>

namespace queldctl {

namespace {

// Heads the help of the whole program only; printCommandUsage builds its own first line around the
// command's name.
constexpr const char* kUsageHead = "usage: queldctl [--language-id N] COMMAND [ARGS]\n"
                                   "\n"
                                   "Commands:\n";

constexpr const char* kFileNote =
    "A setting file IN may be - for standard input, an output OUT - for standard output.\n"
    "Wherever a setting file is read, a settings text (YAML) may stand instead.\n"
    "An output that is a FIFO or a device is written into; a file is replaced whole.\n";

constexpr const char* kLinkNote =
    "A password the recorder asks for is read from the terminal without echo, or with\n"
    "--password-stdin from the first line of standard input.\n"
    "--connect-timeout MS gives every command that talks to recorders a connect limit\n"
    "other than 300 ms.\n";

// These numbers repeat the ExitStatus enum by hand, so a status added or changed there has to be
// changed here too. Status 1 depends on the command: a failed file for check, a difference for
// diff.
constexpr const char* kExitNote =
    "Exit status: 0 success, 1 a file error or nothing done, 2 wrong use, 3 communication\n"
    "error, 4 no connection or the address 0.0.0.0, 5 password failed, 6 password not\n"
    "given, 7 recorder is recording, 8 recorder in initial setting, 9 write cancelled,\n"
    "10 verify failed, 128+N cf-create or write ended by signal N (130: Ctrl-C); scan: 0\n"
    "recorders found, 1 none.\n";

constexpr const char* kOptionsNote =
    "Options:\n"
    "  --language-id N   assume the system default language id N (1041 Japanese,\n"
    "                    1033 English, 1042 Korean, 2052 Simplified Chinese,\n"
    "                    1028 Traditional Chinese); default: detected; before or after\n"
    "                    the command\n"
    "  -h, --help        show this text; after a command, that command's help\n"
    "  --version         show the program's version\n"
    "  --json            after a command: one JSON document of its outcome on standard\n"
    "                    output, the messages on standard error\n"
    "An option takes its value as --name VALUE or --name=VALUE (-o OUT, -oOUT); -- ends\n"
    "the options, so that an argument after it may start with a dash.\n";

using Handler = int (*)(const Context&, const Parsed&);

// One row of the command table. The rows are brace lists in the order of these fields, so a new
// field belongs at the end with a default, or every row has to be rewritten. For the same reason
// text-schema spells out link as false to reach the field after it.
struct CommandEntry {
    Handler handler;
    OptionSpec spec;
    const char* help; // the command's lines of the program's help
    // Adds the note on passwords and the connect limit to the command's own help. It does not add
    // the link options themselves: those have to be in spec, as scan shows by listing its own.
    bool link = false;
    bool hidden = false; // for the build, not in the program's help
};

// The table is built on the first call and kept until the process ends, so the iterator run takes
// from it stays valid while the handler works. The map sorts by name, which is why the order of
// the help is kept apart in kHelpOrder.
const std::map<std::string, CommandEntry>& commands() {
    static const std::map<std::string, CommandEntry> table = {
        {"factory",
         {cmdFactory,
          {{"-o"}},
          "  factory -o OUT    write the factory settings as a setting file\n"}},
        {"convert",
         {cmdConvert,
          {{"-o"}},
          "  convert IN -o OUT read a setting file of any version, write it as the current one\n"
          "  convert IN... -o DIR\n"
          "                    the same for each IN, into DIR as NAME.QDP70 (NAME: IN's name\n"
          "                    without its extension); a refused IN is reported on its line\n"
          "                    and the others are still done (exit status 1 when any failed)\n"}},
        {"check",
         {cmdCheck,
          {{}},
          "  check IN...       run the checks the program makes before it writes settings:\n"
          "                    a line for each failure (file, setting as the CSV report names\n"
          "                    it, message); exit status 0 when every file passes, 1 when any\n"
          "                    fails or cannot be read\n"}},
        {"csv",
         {cmdCsv,
          {{"-o", "--sections", "--encoding"}},
          "  csv IN -o OUT [--sections LIST] [--encoding local|utf-8],\n"
          "  csv IN... -o DIR [--sections LIST] [--encoding local|utf-8]\n"
          "                    export the settings as a CSV report; LIST: section numbers\n"
          "                    1 to 9 separated by commas, or all (the default); into DIR as\n"
          "                    NAME.csv for each IN, as convert does; --encoding utf-8 writes\n"
          "                    UTF-8 with a byte-order mark, device text as its characters\n"
          "                    (default: the local code page's bytes)\n"}},
        {"report",
         {cmdReport, reportOptionSpec(),
          "  report IN -o OUT.pdf [--sections LIST] [--site TEXT] [--recorder-name TEXT]\n"
          "         [--prepared-by TEXT] [--as-found FILE | --as-found-ip A.B.C.D [--port N]]\n"
          "                    write the printable PDF report of the settings; LIST as for csv;\n"
          "                    site, recorder and author on the first page and in the PDF's\n"
          "                    document information; --as-found (a setting file) or\n"
          "                    --as-found-ip (the recorder, read as it holds its settings) adds\n"
          "                    the changes from those settings to IN's after the first page\n",
          true}},
        {"fingerprint",
         {cmdFingerprint,
          {},
          "  fingerprint IN... print each setting file's fingerprint (\"IN: "
          "XXXX-XXXX-XXXX-XXXX\",\n"
          "                    the start of the SHA-256 of its record), the one a report and\n"
          "                    read and diff show\n"}},
        {"read",
         {cmdRead, linkOptionSpec({"-o"}),
          "  read --ip A.B.C.D [--port N] -o OUT\n"
          "                    read the recorder's settings into a setting file\n",
          true}},
        {"write",
         {cmdWrite,
          linkOptionSpec(
              {"--ip-file", "--jobs", "--backup", "--new-address"},
              {"--runtime", "--yes", "--verify", "--no-check", "--check", "--only-changed"}),
          "  write IN [--ip A.B.C.D]... [--ip-file FILE] [--port N] [--runtime] [--yes]\n"
          "           [--verify] [--backup DIR] [--jobs N] [--no-check] [--check]\n"
          "           [--only-changed] [--new-address A.B.C.D]\n"
          "                    write a setting file to the recorder (all settings, or only the\n"
          "                    part that may change while it records); the address defaults to\n"
          "                    the one stored in IN; --yes answers the reset question; several\n"
          "                    --ip or an --ip-file (one address per line) write to several\n"
          "                    recorders at once, a line of outcome each; --verify reads the\n"
          "                    settings back and compares them with what was sent; --backup\n"
          "                    saves each recorder's settings in DIR first (nothing is written\n"
          "                    where that fails); --jobs: recorders at the same time (16);\n"
          "                    settings that fail the checks of check are not written, unless\n"
          "                    --no-check is given; each recorder is sent the address it is\n"
          "                    reached at, unless --new-address gives one recorder a new one;\n"
          "                    --check reads each recorder and lists what a write would change,\n"
          "                    writing nothing; --only-changed writes only the recorders that\n"
          "                    do not hold those settings already; Ctrl-C lets the writes begun\n"
          "                    finish and starts no other\n",
          true}},
        {"start",
         {cmdStart, linkOptionSpec(), "  start --ip A.B.C.D [--port N]   start recording\n", true}},
        {"stop",
         {cmdStop, linkOptionSpec(), "  stop --ip A.B.C.D [--port N]    stop recording\n", true}},
        {"diff",
         {cmdDiff, linkOptionSpec({"--jobs"}),
          "  diff A B          compare two setting files setting by setting (exit status 0:\n"
          "                    equal, 1: they differ, 2: wrong use or a file not read)\n"
          "  diff A --ip A.B.C.D, diff --ip A.B.C.D --ip A.B.C.D [--port N] [--jobs N]\n"
          "                    compare a setting file with a recorder, or two recorders\n",
          true}},
        {"scan",
         {cmdScan,
          {{"--port", "--connect-timeout", "--receive-limit"}, {"--verbose"}},
          "  scan A.B.C.D/N [--port N] [--receive-limit MS] [--verbose]\n"
          "                    find the recorders of a range (at most /16): one line each,\n"
          "                    \"no password\" or \"password asked\"; only the password\n"
          "                    enquiry is sent, and only its exact reply counts; --receive-limit:\n"
          "                    the wait for a reply (1000 ms); --verbose names each address that\n"
          "                    answered but is not a recorder\n",
          true}},
        {"export",
         {cmdExport,
          {{"-o"}},
          "  export IN -o OUT.yaml, export IN... -o DIR\n"
          "                    write the settings as text: a YAML document of every setting that\n"
          "                    import gives back byte for byte; into DIR as NAME.yaml for each "
          "IN\n"}},
        {"import",
         {cmdImport,
          {{"-o"}, {"--no-check"}},
          "  import IN.yaml -o OUT, import IN.yaml... -o DIR [--no-check]\n"
          "                    read a settings text into a setting file; each problem is told\n"
          "                    with its line, column and key, and nothing is written; a record\n"
          "                    that fails the checks is refused unless --no-check\n"}},
        {"apply",
         {cmdApply,
          {{"-o"}, {"--no-check"}},
          "  apply BASE CHANGES.yaml... -o OUT [--no-check]\n"
          "                    apply partial settings texts to BASE in the order given: what a\n"
          "                    document names replaces that setting, all else stays; OUT ending\n"
          "                    in .yaml is written as text, else as a setting file\n"}},
        {"text-schema",
         {cmdTextSchema,
          {{"-o"}},
          "  text-schema -o OUT  write the JSON Schema of the settings text\n",
          false,
          true}},
        {"cf-create",
         {cmdCfCreate,
          {{"--dir"}, {"--yes"}},
          "  cf-create IN --dir DIR [--yes]\n"
          "                    create the recorder's data files for the settings in IN in the\n"
          "                    card folder DIR; --yes answers the question about an existing\n"
          "                    data file; Ctrl-C stops filling and still writes the header and\n"
          "                    the other files\n"}},
    };
    return table;
}

// The order of the program's help.
constexpr const char* kHelpOrder[] = {
    "factory", "convert", "check", "csv",  "report",    "fingerprint", "read",   "write",
    "start",   "stop",    "diff",  "scan", "cf-create", "export",      "import", "apply"};

void printUsage(std::ostream& out) {
    out << kUsageHead;
    for (const char* name : kHelpOrder) {
        // at throws for a name the table lacks, so each name in kHelpOrder must be a key there.
        // Nothing checks the other direction: a command left out of kHelpOrder, as text-schema is,
        // still runs and still answers its own --help.
        out << commands().at(name).help;
    }
    out << '\n' << kFileNote << '\n' << kLinkNote << '\n' << kExitNote << '\n' << kOptionsNote;
}

// Prints the help of one command, from its table row and the shared notes. The exit status note is
// left to the program's help, so a command with statuses of its own has to tell them in its help
// lines, as diff does.
void printCommandUsage(std::ostream& out, const std::string& name, const CommandEntry& entry) {
    out << "usage: queldctl [--language-id N] " << name << " [ARGS]\n\n"
        << entry.help << '\n'
        << kFileNote << '\n';
    if (entry.link) {
        out << kLinkNote << '\n';
    }
    out << kOptionsNote;
}

// The options every command takes besides its own.
OptionSpec withCommonOptions(OptionSpec spec) {
    // spec is a copy, so the row in the static table keeps only the command's own options.
    // --language-id goes to values because it takes an argument; the three others are bare flags.
    spec.values.push_back("--language-id");
    spec.flags.insert(spec.flags.end(), {"--help", "-h", "--json"});
    return spec;
}

// Applies a --language-id that was given; false when it is not a language id.
bool applyLanguageId(Context& ctx, const Parsed& parsed) {
    // run calls this once for the options before the command and once for those after it, and the
    // later call overwrites the locale. With "--language-id 1033 check --language-id 1041 IN" the
    // handler therefore works with 1041. An option that was not given leaves the locale as it is
    // and counts as success.
    const auto value = parsed.values.find("--language-id");
    if (value == parsed.values.end()) {
        return true;
    }
    const auto id = wholeNumber(value->second);
    // Text that is no whole number, zero and negative numbers are refused here; any positive
    // number goes on to localeFromLanguageId.
    if (!id || *id <= 0) {
        return false;
    }
    ctx.locale = localeFromLanguageId(*id);
    return true;
}

// The options before the command.
OptionSpec globalOptions() {
    OptionSpec global{{"--language-id"}, {"--help", "-h", "--version"}};
    // Parsing has to stop at the command name, since the options after it are unknown to this
    // spec. For "--language-id 1033 csv IN -o OUT" the positional list becomes csv, IN, -o, OUT,
    // and run parses the last three again with the options of csv.
    global.stopAtFirstArgument = true;
    return global;
}

// Runs a command with --json: its document alone on standard output, everything it would have
// printed there on standard error as it comes.
int runWithJson(const Context& ctx, const std::string& name, const CommandEntry& entry,
                const Parsed& parsed) {
    // Refused before the handler runs, because the command's output and the JSON document would be
    // mixed in one stream. This return comes before the report exists, so the refusal is plain
    // text without a document.
    if (const auto out = parsed.values.find("-o");
        out != parsed.values.end() && isStandardStream(out->second)) {
        return usageError(ctx, ctx.pick("--json では標準出力に書き出せません（-o -）。",
                                        "--json takes standard output: -o - cannot be used."));
    }
    // Both text streams of the handler are the caller's error stream, so its ordinary output
    // cannot reach standard output. Io holds references and is therefore built anew, and its other
    // members are copied one by one below: a member added to Io has to be copied here too, or
    // commands would see its default under --json.
    Io textIo(ctx.io.in, ctx.io.err, ctx.io.err);
    textIo.inIsTerminal = ctx.io.inIsTerminal;
    textIo.errIsTerminal = ctx.io.errIsTerminal;
    textIo.readSecret = ctx.io.readSecret;
    textIo.readInputLine = ctx.io.readInputLine;
    textIo.linkReceiveTimeoutMs = ctx.io.linkReceiveTimeoutMs;
    textIo.volume = ctx.io.volume;
    JsonReport report(name);
    // The report pointer is what tells a handler that JSON is wanted. Handlers test ctx.json for
    // null and add their files, recorders or values to it beside their normal messages.
    const Context jsonCtx{textIo, ctx.locale, &report};
    // A handler that fails still returns here, so its document is written with the failing status
    // in it.
    const int status = entry.handler(jsonCtx, parsed);
    // Added here for every command, so that handlers need not report where they were told to
    // write. The values are the arguments as given, and they are set even when the command failed
    // and wrote nothing.
    for (const char* option : {"-o", "--dir"}) {
        if (const auto given = parsed.values.find(option); given != parsed.values.end()) {
            // The second character tells the two options apart: in "--dir" it is a dash and gives
            // the key dir, in "-o" it is the letter and gives output.
            report.set(QString::fromLatin1(option[1] == '-' ? "dir" : "output"),
                       QString::fromLocal8Bit(given->second));
        }
    }
    // Flushed first, so that the messages are out before the document when both streams end in the
    // same terminal or file.
    ctx.io.err.flush();
    const QByteArray document = report.document(status);
    // Written by length, with nothing added after it, so standard output carries exactly the bytes
    // of the document.
    ctx.io.out.write(document.constData(), std::streamsize(document.size()));
    ctx.io.out.flush();
    return status;
}

} // namespace

// Parses with the same global options as run, so both agree on which argument is the command.
// "check report" gives false because the command is check, and "--help report" gives false because
// run prints the help and stops. "report --help" still gives true, since options after the command
// are not looked at here.
bool commandDraws(const std::vector<std::string>& args) {
    const Parsed before = parseArguments(args, globalOptions());
    return before.ok && !before.has("--help") && !before.has("-h") && !before.has("--version") &&
           !before.positional.empty() && before.positional.front() == "report";
}

// Works through the command line in a fixed order: global options, command name, the command's
// options, handler. Each stage returns on its first problem, so a handler is only called with
// arguments that were parsed without error.
int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId) {
    Context ctx{io, localeFromLanguageId(detectedLanguageId)};
    const OptionSpec global = globalOptions();
    const Parsed before = parseArguments(args, global);
    // Done before before.ok is looked at, so that an error in another global option is already
    // told in the language asked for. The same order is kept for the command's options below.
    if (!applyLanguageId(ctx, before)) {
        return usageError(ctx, languageIdError(ctx));
    }
    if (!before.ok) {
        return usageError(ctx, optionProblem(ctx, args, global));
    }
    // Help and version need no command, so they are answered before the check for one. When both
    // are given, help wins.
    if (before.has("--help") || before.has("-h")) {
        printUsage(io.out);
        return kExitOk;
    }
    if (before.has("--version")) {
        io.out << "queldctl " << programVersion().toStdString() << '\n';
        return kExitOk;
    }
    if (before.positional.empty()) {
        return usageError(ctx, ctx.pick("コマンドがありません。", "No command given."));
    }
    // A reference into before, which has to outlive the handler call at the end of this function.
    const std::string& name = before.positional.front();
    const auto command = commands().find(name);
    if (command == commands().end()) {
        return usageError(ctx,
                          std::string(ctx.pick("不明なコマンド: ", "Unknown command: ")) + name);
    }
    // What follows the command name, still unparsed. It may be empty; whether that is wrong use is
    // for the handler to decide.
    const std::vector<std::string> rest(before.positional.begin() + 1, before.positional.end());
    const OptionSpec spec = withCommonOptions(command->second.spec);
    const Parsed parsed = parseArguments(rest, spec);
    if (!applyLanguageId(ctx, parsed)) {
        return usageError(ctx, languageIdError(ctx));
    }
    if (!parsed.ok) {
        return usageError(ctx, optionProblem(ctx, rest, spec));
    }
    // Answered before the handler runs, so "diff --help" works without the two things to compare.
    // A wrong option beside it is still an error, because parsed.ok was checked first.
    if (parsed.has("--help") || parsed.has("-h")) {
        printCommandUsage(io.out, name, command->second);
        return kExitOk;
    }
    // Wrong use found up to this point is told as text alone, even with --json: only runWithJson
    // creates the report.
    if (!parsed.has("--json")) {
        return command->second.handler(ctx, parsed);
    }
    return runWithJson(ctx, name, command->second, parsed);
}

} // namespace queldctl
