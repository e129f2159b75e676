#include "ui/main/Application.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

// The exit status for a command line the program does not understand.
constexpr int kUsageExit = 2;

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    QApplication application(argc, argv);

    QString error;
    std::optional<Application::Options> options =
        Application::parseArguments(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "queldbld: %s\n", qPrintable(error));
        return kUsageExit;
    }
    options->started = started;

    Application app(*options);
    app.InitInstance();
    return app.ExitInstance();
}
