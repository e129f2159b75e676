#pragma once

// Gives the test process a profile store of its own: the profile never touches the user's, and
// test processes that ctest runs side by side never see each other's entries.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

inline void isolateProfile() {
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder; // lives as long as the process
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

} // namespace testsupport
