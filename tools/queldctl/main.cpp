#include "Commands.h"

#include "core/platform/Locale.h"
#include "core/platform/Terminal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include <iostream>
#include <memory>

namespace {

// The toolkit's own notes (such as "XDG_RUNTIME_DIR not set" as the report starts) are not the
// command's output: they are shown only when QT_LOGGING_RULES asks for them.
void toolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        std::cerr << text.toLocal8Bit().constData() << std::endl;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qInstallMessageHandler(toolkitMessage);
    }
    // Read first: the toolkit takes options such as -platform for itself.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the report draws (fonts need a Gui application); it never opens a window, and the other
    // commands keep their quick start without one.
    std::unique_ptr<QCoreApplication> app;
    if (queldctl::commandDraws(args)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    useBinaryStandardStreams();
    queldctl::Io io{std::cin, std::cout, std::cerr};
    io.inIsTerminal = stdinIsTerminal();
    io.errIsTerminal = stderrIsTerminal();
    io.readSecret = readSecretLine;
    io.readInputLine = [](std::string& line) { return readInputLine(line); };
    return queldctl::run(args, io, systemDefaultLanguageId());
}
