#include "Commands.h"

#include "core/platform/Locale.h"
#include "core/platform/Terminal.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    useBinaryStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    queldctl::Io io{std::cin, std::cout, std::cerr};
    io.inIsTerminal = stdinIsTerminal();
    io.errIsTerminal = stderrIsTerminal();
    io.readSecret = readSecretLine;
    return queldctl::run(args, io, systemDefaultLanguageId());
}
