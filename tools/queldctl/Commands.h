#pragma once

// The commands of queldctl as functions over streams, so that tests run them in-process.

#include <iosfwd>
#include <string>
#include <vector>

namespace queldctl {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1, // the operation was refused or failed; the message says why
    kExitUsage = 2,  // a wrong command or option
};

struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
};

// args excludes the program name. detectedLanguageId is used unless --language-id is given.
int run(const std::vector<std::string>& args, Io& io, int detectedLanguageId);

} // namespace queldctl
