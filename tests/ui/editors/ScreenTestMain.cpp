// The windows on screens of known sizes: the offscreen platform with two screens side by side, a
// small one of 800x600 pixels (the first, where windows open by default) and a large one of
// 1600x1200. With QT_SCALE_FACTOR=2 the large one offers 800x600 logical pixels.

#include "support/IsolatedProfile.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr char kScreens[] = R"({
  "screens": [
    {"name": "small", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
    {"name": "large", "x": 800, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96}
  ]
})";

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("screens.json")));
    if (!folder.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write(kScreens) != qint64(sizeof kScreens - 1)) {
        std::fprintf(stderr, "cannot write the screen configuration\n");
        return 1;
    }
    config.close();
    // The platform's options are separated by colons, which a Windows path holds: the file is
    // named relative to its folder while the platform reads it.
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    if (!testsupport::isolateProfile()) {
        std::fputs("the test profile could not be moved away from the user's\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QDir::setCurrent(workingFolder);
    return testsupport::runUiTests(argc, argv);
}
