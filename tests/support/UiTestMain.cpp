/*
 * Runs the UI tests; the platform and the test profile must be settled before QApplication is
 * built, because Qt picks its platform plugin then.
 */
#include "support/IsolatedProfile.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!testsupport::isolateProfile()) {
        std::fputs("the test profile could not be moved away from the user's\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return testsupport::runUiTests(argc, argv);
}
