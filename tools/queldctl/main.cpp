#include "Commands.h"

#include "platform/Locale.h"

#include <QCoreApplication>

#include <iostream>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    queldctl::Io io{std::cin, std::cout, std::cerr, isatty(0) != 0, isatty(2) != 0};
    return queldctl::run(args, io, platform::systemDefaultLanguageId());
}
