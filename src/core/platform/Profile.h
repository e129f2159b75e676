#pragma once

// The per-user profile of the program: named string entries in its section "QUELDBLD", kept by
// QSettings (the registry on Windows, an INI file under the user's config folder elsewhere).

#include <QString>
#include <QStringList>

// The kinds of file whose dialogs remember their folder.
enum class FileKind { Setting, Csv, Pdf };

class Profile {
public:
    static constexpr const char16_t* kKey = u"QUELDBLD";

    QString readString(const QString& entry, const QString& defaultValue = QString()) const;
    // False when the store could not be written.
    bool writeString(const QString& entry, const QString& value);

    // The folder of the last file of that kind read or written; empty when none is remembered or
    // the folder has gone since.
    QString lastFolder(FileKind kind) const;
    // Where a file dialog of that kind opens: the remembered folder; on Windows, where the
    // program's own folder is not the user's to write in, the user's documents when none is
    // remembered.
    QString dialogFolder(FileKind kind) const;
    // Remembers the folder that holds filePath.
    bool rememberFolderOf(FileKind kind, const QString& filePath);

    // The setting files and settings texts last read or written, the latest first.
    static constexpr int kRecentFiles = 8;
    QStringList recentFiles() const;
    // Puts the file (its whole path) first, once; the oldest beyond the count drop off.
    bool rememberRecentFile(const QString& filePath);
    bool forgetRecentFile(const QString& filePath);
};
