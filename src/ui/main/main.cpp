#include "ui/main/Application.h"

#include <QApplication>

#include <cstdio>

namespace {

// The exit status for a command line the program does not understand.
constexpr int kUsageExit = 2;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    QString error;
    std::optional<Application::Options> options =
        Application::parseArguments(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "queldbld: %s\n", qPrintable(error));
        return kUsageExit;
    }

    Application app(*options);
    app.initInstance();
    return app.exitInstance();
}
