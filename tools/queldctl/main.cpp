#include "Commands.h"

#include "platform/Locale.h"
#include "platform/Terminal.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    queldctl::Io io{std::cin, std::cout, std::cerr};
    io.inIsTerminal = platform::stdinIsTerminal();
    io.errIsTerminal = platform::stderrIsTerminal();
    io.readSecret = platform::readSecretLine;
    return queldctl::run(args, io, platform::systemDefaultLanguageId());
}
