#pragma once

// The per-user profile of the program: named string entries in its section "QUELDBLD", kept by
// QSettings (the registry on Windows, an INI file under the user's config folder elsewhere).

#include <QString>

class Profile {
public:
    static constexpr const char16_t* kKey = u"QUELDBLD";

    QString readString(const QString& entry, const QString& defaultValue = QString()) const;
    // False when the store could not be written.
    bool writeString(const QString& entry, const QString& value);
};
