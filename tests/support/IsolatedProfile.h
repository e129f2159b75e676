#pragma once

// Gives the test process a profile store of its own: the profile never touches the user's, and
// test processes that ctest runs side by side never see each other's entries.
//
// Elsewhere the store is an INI file, moved to a scratch folder. On Windows it is the registry
// under HKEY_CURRENT_USER, as for the program itself: there the process's HKEY_CURRENT_USER is
// pointed at a scratch key of its own, removed when the process ends.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <QString>

#include <windows.h>
#endif

namespace testsupport {

#ifdef Q_OS_WIN
// HKEY_CURRENT_USER\Software\QUELDBLD-tests\<process>: the test process's HKEY_CURRENT_USER.
class ScratchUserKey {
public:
    ScratchUserKey() {
        m_name = QStringLiteral("%1-%2").arg(GetCurrentProcessId()).arg(GetTickCount64());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QUELDBLD-tests", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &m_parent, nullptr) != ERROR_SUCCESS) {
            return;
        }
        RegDeleteTreeW(m_parent, name()); // one a process of the same number left behind
        if (RegCreateKeyExW(m_parent, name(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS) {
            return;
        }
        m_ok = RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
    }
    ~ScratchUserKey() {
        if (m_ok) {
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        }
        if (m_key != nullptr) {
            RegCloseKey(m_key);
            RegDeleteTreeW(m_parent, name());
            RegDeleteKeyW(m_parent, name());
        }
        if (m_parent != nullptr) {
            RegCloseKey(m_parent);
        }
    }
    ScratchUserKey(const ScratchUserKey&) = delete;
    ScratchUserKey& operator=(const ScratchUserKey&) = delete;

    bool ok() const { return m_ok; }
    // The key that stands for HKEY_CURRENT_USER, opened in the user's own registry.
    HKEY key() const { return m_key; }

private:
    const wchar_t* name() const { return reinterpret_cast<const wchar_t*>(m_name.utf16()); }

    QString m_name;
    HKEY m_parent = nullptr;
    HKEY m_key = nullptr;
    bool m_ok = false;
};

inline ScratchUserKey& scratchUserKey() {
    static ScratchUserKey key; // lives as long as the process
    return key;
}
#endif

// False when the store could not be moved away from the user's.
inline bool isolateProfile() {
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder; // lives as long as the process
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
#ifdef Q_OS_WIN
    return scratchUserKey().ok();
#else
    return folder.isValid();
#endif
}

} // namespace testsupport
