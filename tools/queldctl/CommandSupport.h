#pragma once

// What the command families share: the run's context, the option parsing and the helpers for
// setting files and questions. Private to queldctl.

#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/platform/WholeFile.h"
#include "core/report/CsvReport.h"

#include <QByteArrayView>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QString;
struct SettingImage;

namespace queldctl {

class JsonReport;

struct Context {
    Io& io;
    Locale locale;
    // Set with --json: the command fills it, and its text output goes to standard error.
    JsonReport* json = nullptr;

    const char* pick(const char* japanese, const char* english) const {
        return locale.japanese() ? japanese : english;
    }
    void message(std::string_view text) const { io.err << text << '\n'; }
};

// The options of one command: the values of the named options and the plain arguments.
struct Parsed {
    std::map<std::string, std::string> values;             // the last value of each option
    std::map<std::string, std::vector<std::string>> lists; // every value, in order
    std::set<std::string> flags;
    std::vector<std::string> positional;
    bool ok = true; // false: a wrong use, named by optionProblem

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// The options a command knows: those that take a value and plain flags.
struct OptionSpec {
    std::vector<std::string> values;
    std::vector<std::string> flags = {};
    // The first plain argument (the command) ends the options: the rest are its own.
    bool stopAtFirstArgument = false;
};

// Reports a wrong use and returns its status.
int usageError(const Context& ctx, const std::string& what);
int unexpectedArgument(const Context& ctx, const std::string& argument);

// The options the standard way: --name value, --name=value, -oOUT, "--" ends them, "-" is an
// argument.
Parsed parseArguments(const std::vector<std::string>& args, const OptionSpec& spec);
// What is wrong in arguments that did not parse, as the program words it.
std::string optionProblem(const Context& ctx, const std::vector<std::string>& args,
                          const OptionSpec& spec);
std::string languageIdError(const Context& ctx);

// The one input file a command takes, exactly one.
std::optional<std::string> singleInput(const Context& ctx, const Parsed& parsed, int& status);
std::optional<std::string> requiredOutput(const Context& ctx, const Parsed& parsed, int& status);

// The value of a text that is a decimal number and nothing else.
std::optional<int> wholeNumber(std::string_view text);

QString qpath(const std::string& path);
// A path as a message shows it: what does not print escaped (shownFileName).
std::string shownPath(const std::string& path);

// The name that stands for standard input (as a setting file) or standard output (as -o).
inline constexpr char kStandardStream[] = "-";
inline bool isStandardStream(const std::string& path) {
    return path == kStandardStream;
}

// Reports a failure about a file on one line: the program's own message, then the file (as given,
// or standard input or output for "-") and, where there is one, the reason.
std::string fileMessageLine(const Context& ctx, std::string_view message, const std::string& path,
                            bool output, const FileProblem& problem);
void fileMessage(const Context& ctx, std::string_view message, const std::string& path, bool output,
                 const FileProblem& problem);

// Reads a setting file of any version or a settings text (standard input for "-") over the factory
// settings, with the program's own reading rules and messages; Exact keeps the record as it stands.
bool loadSettingFile(const Context& ctx, const std::string& path, SettingImage& image,
                     SettingRead how = SettingRead::Load);
// One line per problem of a settings text: "FILE:LINE:COLUMN: PATH: MESSAGE".
void textProblemMessages(const Context& ctx, const std::string& path,
                         const std::vector<TextProblem>& problems);

struct Conversion {
    std::string in;
    std::string out;
};
// Each input with its output: the one output -o names, or, for several inputs or an -o that is a
// folder, one output per input in that folder, named by the input's base name and `extension`.
// Inputs that cannot have one are reported, a line each, and left out (`refused`).
std::optional<std::vector<Conversion>> conversions(const Context& ctx, const Parsed& parsed,
                                                   const QString& extension, bool& refused,
                                                   int& status);
// Does every conversion, whatever became of the others; failed when any failed.
int runConversions(const Context& ctx, const std::vector<Conversion>& all, bool refused,
                   const std::function<int(const Conversion&)>& one);
// Writes the current version (to standard output for "-"); the status to exit with.
int saveSettingFile(const Context& ctx, const std::string& path, const SettingImage& image);
// Writes a whole output file (standard output for "-"); false with the reason.
bool writeOutputFile(const Context& ctx, const std::string& path, QByteArrayView bytes,
                     FileProblem& problem);

// The failures of every check that guards a write, a line each ("IN: setting: message") on
// `out`; true when the settings pass.
bool settingsPass(const Context& ctx, const std::string& path, const SettingImage& image,
                  std::ostream& out);

// The program lets nothing that fails its checks leave it: true (the failures listed on standard
// error) when the settings fail one; --no-check, for recovery work, lets them through and says so.
bool refusedByChecks(const Context& ctx, const Parsed& parsed, const std::string& path,
                     const SettingImage& image);

// Asks a yes/no question on the terminal; without one the answer is no.
bool askYes(const Context& ctx, std::string_view question);

// The commands, by family, with their options parsed.
// The report sections of --sections: "all", or section numbers 1..9 separated by commas.
std::optional<CsvSections> parseSections(const std::string& list);

int cmdFactory(const Context& ctx, const Parsed& parsed);
int cmdConvert(const Context& ctx, const Parsed& parsed);
int cmdCheck(const Context& ctx, const Parsed& parsed);
int cmdCsv(const Context& ctx, const Parsed& parsed);
int cmdReport(const Context& ctx, const Parsed& parsed);
OptionSpec reportOptionSpec();
int cmdFingerprint(const Context& ctx, const Parsed& parsed);

int cmdRead(const Context& ctx, const Parsed& parsed);
int cmdWrite(const Context& ctx, const Parsed& parsed);
int cmdStart(const Context& ctx, const Parsed& parsed);
int cmdStop(const Context& ctx, const Parsed& parsed);

int cmdDiff(const Context& ctx, const Parsed& parsed);
int cmdScan(const Context& ctx, const Parsed& parsed);

int cmdCfCreate(const Context& ctx, const Parsed& parsed);

int cmdExport(const Context& ctx, const Parsed& parsed);
int cmdImport(const Context& ctx, const Parsed& parsed);
int cmdApply(const Context& ctx, const Parsed& parsed);
int cmdTextSchema(const Context& ctx, const Parsed& parsed);

} // namespace queldctl
