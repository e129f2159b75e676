#include "ui/main/Application.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    QString error;
    std::optional<Application::Options> options =
        Application::parseArguments(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "queldbld: %s\n", qPrintable(error));
        return 2;
    }

    Application app(*options);
    app.InitInstance();
    return app.ExitInstance();
}
