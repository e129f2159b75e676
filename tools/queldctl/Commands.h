#pragma once

// The commands of queldctl as functions over streams, so that tests run them in-process.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class Volume;

namespace queldctl {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,    // a file could not be read or written, or nothing was done; see the message
    kExitDifferent = 1, // diff: the two differ
    kExitUsage = 2,     // a wrong command or option
    // Outcomes of the recorder link.
    kExitCommunicationError = 3,
    kExitConnectError = 4,
    kExitPasswordFailed = 5,
    kExitPasswordCancelled = 6,
    kExitRecorderRunning = 7,
    kExitInitialSetting = 8,
    kExitWriteCancelled = 9,
    kExitVerifyFailed = 10, // write --verify: the recorder does not hold what was sent
    // cf-create ended early by this signal number (128 + 2 for Ctrl-C), the files in order.
    kExitInterruptedBase = 128,
};

struct Io {
    Io(std::istream& input, std::ostream& output, std::ostream& error)
        : in(input), out(output), err(error) {}

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
    // Reads a secret from the terminal without echo into the caller's buffer; false when there is
    // none.
    std::function<bool(std::string& line)> readSecret;
    // Reads one line of standard input unbuffered into the caller's buffer (--password-stdin);
    // unset, `in` is read.
    std::function<bool(std::string& line)> readInputLine;
    // Time limit for each reply of the recorder; tests shorten it.
    int linkReceiveTimeoutMs = 5000;
    // The card's size and free space; the system's own answer unless a test stands in.
    const Volume* volume = nullptr;
};

// Whether the command the arguments name draws pages (report), so that it needs a Gui application
// for its fonts; an argument of another command that happens to read "report" does not count.
bool commandDraws(const std::vector<std::string>& args);

// args excludes the program name. detectedLanguageId is used unless --language-id is given.
int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId);

} // namespace queldctl
